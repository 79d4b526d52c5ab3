/*
 * Works out students' term figures from a small set of marks and has the head's comments filled in
 * from them. The fixture stores courses, grading schemes and marks; the figures choose a band of
 * the entry, and its text goes into the student's row for the term. Request counts guard against
 * reading student by student. The later tests change the data beforehand or just before the write,
 * to see which rows are then written and which error is told.
 */
#include "Trelna/tables/courses.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/marks/term_figures.h"
#include "marks_fixture.h"
#include "platform/system/text.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using TermComments = CStudentTermMarkComments;

/// Everybody takes A, B and C, which are passed above 50. S1 also takes X, which has its own scheme and pass mark 90.
class TermFiguresTest : public MarksFixture {
protected:
    void SetUp() override
    {
        MarksFixture::SetUp();
        for (const auto* id : {L"A", L"B", L"C"}) {
            ASSERT_OK(CCourse::insertCourse({L"Common", id}, error));
            // Alters this object, not the stored class; the functions under test are handed the
            // object.
            east.courses.push_back({courseTextOf(id)});
        }
        ASSERT_OK(CCourse::insertCourse({L"Extra", L"X", L"Strict"}, error));
        east.studentCourses = {{{courseTextOf(L"X")}, {{L"S1"}}}};
        ASSERT_OK(CGrading::insertGrading(SchemeKind::school, {L"Usual", L"50"}, error));
        ASSERT_OK(CGrading::insertGrading(SchemeKind::course, {L"Strict", L"90"}, error));

        // S2's weight is unsound, and so is not applied.
        ASSERT_OK(CMarks::insertAllMarks(
            {markOf(L"S1", L"A", {{L"P", L"70", L"100"}}), markOf(L"S1", L"B", {{L"P", L"50", L"100"}}),
             markOf(L"S1", L"X", {{L"P", L"80", L"100"}}), markOf(L"S2", L"A", {{L"P", L"60", L"100", L"10"}}),
             markOf(L"S2", L"X", {{L"P", L"99", L"100"}})},
            error));
    }

    bool autoFill(const std::vector<std::wstring>& studentIDs)
    {
        return autoFillHeadComments(studentIDs, east, L"head", entry, term, {L"Usual"}, progress, error);
    }

    TermComments::termComments commentsOf(const std::wstring& studentID)
    {
        TermComments::termComments read;
        // An EXPECT, since a fatal assertion cannot be used in a function that returns a value. A
        // missing row reads as a record with an empty MarkID, which the tests take as the sign
        // that nothing was stored.
        EXPECT_TRUE(TermComments::readTermComments(makeTermCommentsId(term, studentID, east.classID), read, error));
        return read;
    }

    // By average, S1 has 40 and gets 'Good', S2 has 20 and gets 'Weak'. S3 has 0 and falls in the
    // band with the blank text, for which no row is added.
    CStreamAutoFillComments::entry entry{{{10, L""}, {35, L"Weak"}, {100, L"Good"}}};
};

} // namespace

TEST_F(TermFiguresTest, CountACourseWithoutMarksOnlyInTheAverage)
{
    ClassTermRecords records;
    const auto requestsBefore = requestCount();
    ASSERT_OK(readClassTermRecords(east, term, records, error));

    // S1 has marks in A (70), B (50) and X (80), and none in C. The average is (70 + 50 + 0) / 3 =
    // 40, or with X (70 + 50 + 0 + 80) / 4 = 50. Of the three marked courses A alone is passed, as
    // X needs more than 90. S2 has 60 / 3 = 20; with the weight of 10 applied it would be 2.
    const std::tuple<std::wstring, TermFigureRules, CMarks::termSummary> cases[] = {
        {L"S1", {L"Usual"}, {3, 1, 40}},       // exactly the pass mark does not pass, and X is not averaged
        {L"S1", {L"Usual", true}, {3, 1, 50}}, // now it is
        {L"S1", {L""}, {3, 2, 40}},            // without a scheme the pass mark is 0
        {L"S2", {L"Usual", true}, {1, 1, 20}}, // does not take X
        {L"S3", {L"Unknown"}, {0, 0, 0}},
    };
    for (const auto& [studentID, rules, expected] : cases) {
        CMarks::termSummary summary;
        ASSERT_OK(computeStudentTermSummary(studentID, records, rules, summary, error));
        EXPECT_EQ(summary, expected) << studentID << L" " << rules.gradingSchemeID;
    }
    // The records are read once for the class, so the five summaries must not add requests of
    // their own.
    EXPECT_EQ(requestCount() - requestsBefore, 4u);
}

TEST_F(TermFiguresTest, AutoFillWritesTheHeadsCommentAndKeepsTheRest)
{
    TermComments::termComments earlier{makeTermCommentsId(term, L"S1", east.classID),
                                       term,
                                       L"S1",
                                       east.classID,
                                       L"Tries",
                                       L"a",
                                       L"b",
                                       L"c",
                                       L"d",
                                       L"Old",
                                       L"first",
                                       L"long ago"};
    ASSERT_OK(TermComments::insertTermComments(earlier, error));
    ASSERT_OK(autoFill({L"S1", L"S2", L"S3"}));
    // S3 counts towards the progress although nothing is written for that student.
    EXPECT_THAT(reported, ElementsAre(33, 66, 100));

    const auto updated = commentsOf(L"S1");
    EXPECT_THAT(updated.SchoolHeadDateModified, testing::HasSubstr(L" Hrs, "));
    earlier.SchoolHeadComments = L"Good";
    earlier.SchoolHeadModifiedBy = L"head [autofill]";
    // The time comes from the clock, so it is taken over from the row that was read; the check
    // above covers its form.
    earlier.SchoolHeadDateModified = updated.SchoolHeadDateModified;
    EXPECT_EQ(updated, earlier);

    const auto added = commentsOf(L"S2");
    const auto& stamp = added.SchoolHeadDateModified;
    EXPECT_EQ(added, (TermComments::termComments{added.MarkID, term, L"S2", east.classID, L"", L"", L"", L"", L"",
                                                 L"Weak", L"head [autofill]", stamp, L"head [autofill]", stamp}));
    EXPECT_THAT(commentsOf(L"S3").MarkID, IsEmpty());

    entry.useRawAverage = false; // S1 passed one course of three, S2 the only one
    const auto requestsBefore = requestCount();
    ASSERT_OK(autoFill({L"S1", L"S2"}));
    EXPECT_EQ(requestCount() - requestsBefore, 6u); // five reads, and one update for both
    // Now the share of passed courses decides: 1 of 3 is 33.3, below 35, and 1 of 1 is 100.
    EXPECT_EQ(commentsOf(L"S1").SchoolHeadComments, L"Weak");
    EXPECT_EQ(commentsOf(L"S2").SchoolHeadComments, L"Good");
}

/// A student deleted meanwhile keeps the new row from being stored, and the changed rows from being changed.
TEST_F(TermFiguresTest, AutoFillStoresAllItsCommentsOrNone)
{
    TermComments::termComments earlier{makeTermCommentsId(term, L"S1", east.classID), term, L"S1", east.classID};
    earlier.SchoolHeadComments = L"Old";
    ASSERT_OK(TermComments::insertTermComments(earlier, error));
    server.sql("DELETE FROM Students03 WHERE StudentID = 'S2'");

    EXPECT_FAILS_WITH(autoFill({L"S1", L"S2"}), L"The Student S2 no longer exists");
    EXPECT_EQ(commentsOf(L"S1"), earlier);
    EXPECT_THAT(commentsOf(L"S2").MarkID, IsEmpty());
}

/// Between the auto-fill's read of the rows and its write, another user stores a row that it was to add, or deletes one
/// that it was to change.
TEST_F(TermFiguresTest, AutoFillWritesTheHeadsCommentIntoTheRowsAsStored)
{
    ASSERT_OK(TermComments::insertTermComments(
        {makeTermCommentsId(term, L"S1", east.classID), term, L"S1", east.classID, L"Tries"}, error));
    const auto beforeTheWrite = [&](const std::string& theirs) {
        // The text is copied into the hook, which runs after this lambda has returned; a reference
        // to the parameter would dangle by then.
        beforeTheRequestWith("INSERT INTO StudentTermMarkComments02", [this, theirs] { server.sql(theirs); });
    };
    beforeTheWrite("INSERT INTO StudentTermMarkComments02 VALUES ('" +
                   toNarrow(makeTermCommentsId(term, L"S2", east.classID)) + "', '" + toNarrow(term) + "', 'S2', '" +
                   toNarrow(east.classID) +
                   "', 'Theirs', 'cy', 'then', 'cy', 'then', '', 'Hers', 'her', 'long ago', 'her', 'long ago', '', '', "
                   "'', '')");
    // S2's row was to be added but is there by now, so the head's half is written into it. Unlike
    // a save from the form, the auto-fill replaces a comment that the head's side stored
    // meanwhile, keeping who created it and when.
    ASSERT_OK(autoFill({L"S1", L"S2"}));
    const auto theirs = commentsOf(L"S2");
    EXPECT_EQ(theirs.ClassInstructorComments, L"Theirs");
    EXPECT_EQ(theirs.SchoolHeadComments, L"Weak");
    EXPECT_EQ(theirs.SchoolHeadModifiedBy, L"head [autofill]");
    EXPECT_EQ(theirs.SchoolHeadCreatedBy + L", " + theirs.SchoolHeadDateCreated, L"her, long ago");
    EXPECT_EQ(commentsOf(L"S1").SchoolHeadComments, L"Good");

    // S2 must lack a row again, or there would be no INSERT for the hook to wait for.
    server.sql("DELETE FROM StudentTermMarkComments02 WHERE StudentID = 'S2'");
    beforeTheWrite("DELETE FROM StudentTermMarkComments02 WHERE StudentID = 'S1'");
    EXPECT_FAILS_WITH(autoFill({L"S1", L"S2"}), L"The Comments of S1 no longer exists");
    // S2's new row is not stored either, because S1's row could not be changed.
    EXPECT_EQ(rowCount("StudentTermMarkComments02"), 0);
}

TEST_F(TermFiguresTest, NoCommentIsWrittenFromFiguresThatCannotBeWorkedOut)
{
    // S1 takes X, whose pass mark is now nowhere to be found. S2 does not take it, so that comment
    // is still written although the call reports a failure.
    ASSERT_OK(CGrading::deleteGrading(SchemeKind::course, L"Strict", error));
    EXPECT_FAILS_WITH(autoFill({L"S1", L"S2"}), unexpectedResults);
    EXPECT_THAT(commentsOf(L"S1").MarkID, IsEmpty());
    EXPECT_EQ(commentsOf(L"S2").SchoolHeadComments, L"Weak");

    // One band up to 100 would give S2 'Any', so a 'Weak' that is still there at the end proves
    // that nothing was written.
    entry = {{{100, L"Any"}}};
    ASSERT_OK(CCourse::deleteCourse(L"C", error));
    EXPECT_FAILS_WITH(autoFill({L"S2"}), unexpectedResults);

    // Takes the deleted course C off the class, so that the next failure comes from the marks
    // table and not from the course.
    east.courses.pop_back();
    server.sql("DROP TABLE Marks06");
    server.sql("CREATE TABLE Marks06(Damaged)");
    EXPECT_FAILS_WITH(autoFill({L"S2"}), L"No such column");
    EXPECT_EQ(commentsOf(L"S2").SchoolHeadComments, L"Weak");
}
