/*
 * Exercises the store of course marks through its public calls and checks the rows, the messages,
 * the progress and often the number of requests sent. Records are built by the fixture in the form
 * in which the database returns them, so most comparisons are plain equality. Other users' changes
 * are made with direct SQL between a read and the save that follows it. Several cases depend on
 * whether the table of marks already exists, so the order of their first calls matters.
 */
#include "Trelna/core/executor.h"
#include "marks_fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class MarksTest : public MarksFixture {
protected:
    // The weights 12.5 and 87.5 make 100, so a reader returns them. The decimals are written out
    // because numbers come back that way.
    CMarks::mark music =
        markOf(L"S1", L"MUS", {{L"Teorie ř'", L"30.0", L"50.0", L"12.5"}, {L"Oral", L"7.5", L"10.0", L"87.5"}});
    CMarks::mark read;
    std::vector<CMarks::mark> marks;
    // No count can be -1, so a call that fails to set it is not mistaken for one that found 0.
    int count = -1;
};

} // namespace

TEST_F(MarksTest, AreStoredReadChangedAndDeleted)
{
    music.Comments = L"Dobře, isn't it";
    music.CreatedBy = L"ann";
    music.DateCreated = L"then";
    ASSERT_OK(CMarks::insertMarks(music, progress, error));
    EXPECT_THAT(reported, ElementsAre(33, 66, 100));
    ASSERT_OK(CMarks::readMark(music.MarkID, read, error));
    EXPECT_EQ(read, music);
    // A second insert under the same ID is refused and does not replace the first.
    EXPECT_FAILS_WITH(CMarks::insertMarks(music, {}, error), L"The mark already exists in the database");

    reported.clear();
    // Each "x" is a value that must not be written: the parents, the creation fields and the
    // course, as well as the paper's name. The total and the weight of 1 are ignored too; of a
    // paper, an update takes just the mark.
    const CMarks::mark edit{music.MarkID,
                            L"x",
                            L"x",
                            L"x",
                            L"Good",
                            L"x",
                            L"x",
                            L"bob",
                            L"now",
                            L"4",
                            {L"x", L"x", {{L"x", L"45", L"1", L"1"}}}};
    const auto requestsBefore = requestCount();
    ASSERT_OK(CMarks::updateMarks(edit, progress, error));
    EXPECT_EQ(requestCount() - requestsBefore, 2u); // the row's slots, then the one update
    // There are 21 steps in whole numbers, for example 2 * 100 / 21 = 9, although they all belong
    // to the two requests counted above.
    EXPECT_THAT(reported,
                ElementsAre(4, 9, 14, 19, 23, 28, 33, 38, 42, 47, 52, 57, 61, 66, 71, 76, 80, 85, 90, 95, 100));

    music.Comments = L"Good";
    music.ModifiedBy = L"bob";
    music.DateModified = L"now";
    music.EffortRating = L"4";
    music.course.papers[0].mark = L"45.0";
    // The edit has one paper and the row has two. The second paper stays with its name, total and
    // weight, but loses its mark.
    music.course.papers[1].mark = L"";
    ASSERT_OK(CMarks::readMarksOfStudentInClass(L"S1", east.classID, marks, error));
    EXPECT_THAT(marks, ElementsAre(music));

    ASSERT_OK(CMarks::deleteMarks(music.MarkID, error));
    ASSERT_OK(CMarks::readMark(music.MarkID, read, error));
    EXPECT_EQ(read, CMarks::mark{});
}

// Slots may have gaps while records may not, so the position of a paper in a record does not tell
// its slot. B is in the fourth slot, but comes fourth in the original, second from readMark, which
// leaves out papers without a total, and third from readMarksOfTerm, which leaves out just the
// empty slot. In each round the new mark must reach B and leave the other papers alone.
TEST_F(MarksTest, AChangedMarkStaysWithItsPaperBehindEmptyAndIncompleteSlots)
{
    const MarkedPaper noTotal{L"No total", L"9.0"};
    const auto stored = markOf(L"S1", L"M", {{}, {L"A", L"1.0", L"50.0"}, noTotal, {L"B", L"2.0", L"10.0"}});
    ASSERT_OK(CMarks::insertMarks(stored, {}, error));
    ASSERT_OK(CMarks::readMark(stored.MarkID, read, error));
    ASSERT_OK(CMarks::readMarksOfTerm(term, {east.classID}, marks, error));

    // The record with its gaps, and as each of the two readers closes them.
    for (auto [edit, mark] : {std::pair{stored, L"3.0"}, {read, L"4.0"}, {marks.at(0), L"5.0"}}) {
        // The three records were copied into the list before the first round, so reading into
        // marks again below does not disturb them.
        edit.course.papers.back().mark = mark;
        ASSERT_OK(CMarks::updateMarks(edit, {}, error));
        ASSERT_OK(CMarks::readMarksOfTerm(term, {east.classID}, marks, error));
        EXPECT_THAT(marks.at(0).course.papers,
                    ElementsAre(MarkedPaper{L"A", L"1.0", L"50.0"}, noTotal, MarkedPaper{L"B", mark, L"10.0"}));
    }
}

/// Another user writes the mark between the moment that its form read it and its Save.
TEST_F(MarksTest, AnEditWritesWhatItsUserChangedIntoTheRowAsStored)
{
    music.Comments = L"Stored";
    ASSERT_OK(CMarks::insertMarks(music, {}, error));
    // The slots as read travel with the opened record to every save, which compares the edit with
    // what its user saw.
    std::vector<MarkedPaper> slots;
    CMarks::mark opened;
    ASSERT_OK(CMarks::readMarkWithSlots(music.MarkID, opened, slots, error));
    auto edited = opened;
    edited.course.papers[1].mark = L"9";  // as typed, where "7.5" was shown
    edited.course.papers[0].mark = L"30"; // "30.0" as typed again
    edited.ModifiedBy = L"bob";
    const std::string mark = "SELECT Comments || '|' || PaperMark01 || '|' || PaperMark02 || '|' || ModifiedBy FROM "
                             "Marks06";
    // In "another value" their 31 survives, because retyping 30.0 as 30 is no change. In "the same
    // value alike" the first write finds 9 where it expects 7.5, a read shows that 9 is also what
    // the user wants, and a second write succeeds, which makes three requests. With 8 it ends
    // after the read, as does a renamed paper.
    const struct {
        const char* what;
        std::string theirs;
        std::string kept;
        std::size_t requests; ///< One write, or else a read and what it makes of the row
        std::wstring refusal;
    } cases[]{
        {"nothing", "", "Stored|30.0|9.0|bob", 1},
        {"another value", "Comments = 'Theirs', PaperMark01 = 31", "Theirs|31.0|9.0|bob", 1},
        {"the same value alike", "PaperMark02 = 9", "Stored|30.0|9.0|bob", 3},
        {"the same value", "PaperMark02 = 8", "Stored|30.0|8.0|cy", 2,
         L"The Mark of S1 in Dvořák's MUS (MUS) was changed by another user meanwhile"},
        {"the papers", "PaperName02 = 'Aural'", "Stored|30.0|7.5|cy", 2,
         L"The Mark of S1 in Dvořák's MUS (MUS) was changed by another user meanwhile"},
    };
    for (const auto& [what, theirs, kept, requests, refusal] : cases) {
        // Every column that a case touches is set back. ModifiedBy becomes "cy", so that a "bob"
        // afterwards proves that the save reached the row.
        server.sql("UPDATE Marks06 SET Comments = 'Stored', PaperMark01 = 30, PaperMark02 = 7.5, PaperName02 = 'Oral', "
                   "ModifiedBy = 'cy'");
        // With nothing to set, the statement would not be valid SQL.
        if (!theirs.empty())
            server.sql("UPDATE Marks06 SET " + theirs);
        const auto requestsBefore = requestCount();
        error.clear();
        EXPECT_EQ(CMarks::saveMarkChanges(opened, edited, slots, {}, error), refusal.empty()) << what;
        // The message may go on after the part given here. An empty refusal matches every text, so
        // success is judged by the returned value above.
        EXPECT_THAT(error, testing::StartsWith(refusal)) << what;
        EXPECT_EQ(scalar(mark), kept) << what;
        EXPECT_EQ(requestCount() - requestsBefore, requests) << what;
    }

    server.sql("DELETE FROM Marks06");
    EXPECT_FAILS_WITH(CMarks::saveMarkChanges(opened, edited, slots, {}, error),
                      L"The Mark of S1 in Dvořák's MUS (MUS) no longer exists");
    // A save must not bring back a mark that was deleted meanwhile.
    EXPECT_EQ(rowCount("Marks06"), 0);
}

TEST_F(MarksTest, HaveTheirStoredForm)
{
    // The first paper has numbers but no name, the second has a name and no weight.
    ASSERT_OK(CMarks::insertMarks(markOf(L"S1", L"M", {{L"", L"1", L"2", L"3"}, {L"B", L"4", L"5"}}), {}, error));
    EXPECT_THAT(
        createTextOf("Marks06"),
        testing::MatchesRegex(
            "CREATE TABLE Marks06\\(MarkID text primary key not null, Term text not null, Course text not null, "
            "StudentID text not null, StudentProgramme text not null, ClassID text not null, "
            "ClassYear text not null, ClassStream text not null, ClassName text not null, "
            "Comments text not null, CreatedBy text not null, DateCreated text not null, "
            "ModifiedBy text not null, DateModified text not null, EffortRating text not null, "
            "Other1 text not null, Other2 text not null, Other3 text not null"
            "(, PaperName.. text, PaperMark.. real, PaperTotal.. real, PaperPerc.. real){16}\\)"));
    EXPECT_EQ(scalar("SELECT MarkID FROM Marks06"), "2026 Term 1 <Dvořák's M (M)> S1 <2026 Form 1 East>");
    // The unnamed paper's mark of 1 is not stored, and B stays in the second slot instead of
    // moving up. Joining with a NULL would make the whole result NULL, so "B4.0" also shows that
    // unused slots hold empty text. The 4 comes back as 4.0 because its column is real.
    EXPECT_EQ(scalar("SELECT PaperMark01 || PaperName02 || PaperMark02 || PaperPerc16 FROM Marks06"), "B4.0");
    EXPECT_EQ(classDetailsIn("Marks06"), "Junior (J)|2026|Form 1|East");
}

TEST_F(MarksTest, OnlyReadingOneMarkNeedsTheTable)
{
    // Nothing has been stored yet. Asking for one mark is an error, while the checks, counts and
    // lists below treat the absent table as one without rows.
    EXPECT_FAILS_WITH(CMarks::readMark(music.MarkID, read, error), L"No such table");
    ASSERT_OK(CMarks::checkMarkExists(music.MarkID, presence, error));
    EXPECT_EQ(presence, Presence::absent);
    ASSERT_OK(CMarks::countMarksOfTerm(term, count, error));
    EXPECT_EQ(count, 0);
    ASSERT_OK(CMarks::readMarksOfStudentInClass(L"S1", east.classID, marks, error));
    ASSERT_OK(CMarks::readMarksOfTerm(term, {east.classID}, marks, error));
    EXPECT_THAT(marks, IsEmpty());
}

TEST_F(MarksTest, AreStoredOnlyWhileTheirTermAndTheirClassExist)
{
    auto stray = markOf(L"S2", L"MUS", {});
    stray.ClassID = L"Gone";
    // The first mark is valid, but the whole call is refused with the second: the count that
    // follows is 0.
    EXPECT_FAILS_WITH(CMarks::insertAllMarks({music, stray}, error), L"The Class Gone no longer exists");
    ASSERT_OK(CMarks::countMarksOfClass(east.classID, count, error));
    EXPECT_EQ(count, 0);

    // Gone since the caller read the class, or the term: all of them are refused, whoever goes first.
    auto otherTerm = markOf(L"S3", L"MUS", {});
    // The term still existed when the fixture was set up and is removed just before the insert.
    otherTerm.TermID = L"2026 Term 2";
    server.sql("DELETE FROM Term03 WHERE TermID = '2026 Term 2'");
    EXPECT_FAILS_WITH(CMarks::insertAllMarks({music, otherTerm}, error),
                      L"The Term/Semester 2026 Term 2 no longer exists");
    server.sql("DELETE FROM Class06");
    // The class details handed over by the caller do not replace the check that the class still
    // exists when the mark is written.
    EXPECT_FAILS_WITH(CMarks::insertMarksOfClass(music, CClass::detailsOf(east), {}, error),
                      L"The Class 2026 Form 1 East no longer exists");
    // Without the table of classes the message is the same as for a class that is not in it.
    server.sql("DROP TABLE Class06");
    EXPECT_FAILS_WITH(CMarks::insertMarks(stray, {}, error), L"The Class Gone no longer exists");
    EXPECT_EQ(rowCount("Marks06"), 0);
}

/// A class's marks in one call count their parents once, however many rows they are: the request of a larger class
/// grows with its rows, not with its rows times its students.
TEST_F(MarksTest, OfAWholeClassCountTheirParentsOnce)
{
    const auto parentCountsSent = [&](const std::vector<std::wstring>& students,
                                      const std::vector<std::wstring>& courses) {
        std::vector<CMarks::mark> records;
        for (const auto& student : students)
            for (const auto& course : courses)
                records.push_back(markOf(student, course, {{L"Paper", L"1.0", L"2.0"}}));
        // Of each request: the first makes the table and sends the statements again.
        std::size_t counts = 0;
        // Statements of one request are counted together, and the largest request decides. Adding
        // up the requests would count statements twice when they are sent again.
        setBeforeSending([&](const std::vector<std::string>& statements) {
            std::size_t inRequest = 0;
            for (const auto& sql : statements)
                for (auto at = sql.find("count(*)"); at != std::string::npos; at = sql.find("count(*)", at + 1))
                    ++inRequest;
            counts = std::max(counts, inRequest);
        });
        // A fatal assertion returns from its function without a value, which this lambda cannot
        // do, so failures are reported without leaving.
        EXPECT_TRUE(CMarks::insertAllMarks(records, error)) << error;
        // The hook refers to a local counter of this lambda and must be removed before that goes.
        // It also keeps the deletion below out of the count.
        setBeforeSending({});
        std::vector<std::wstring> markIDs;
        for (const auto& record : records)
            markIDs.push_back(record.MarkID);
        // Both calls include S1 with MUS, and a mark that exists would be refused the second time.
        EXPECT_TRUE(CMarks::deleteAllMarks(markIDs, error)) << error;
        return counts;
    };
    const auto one = parentCountsSent({L"S1"}, {L"MUS"});
    EXPECT_EQ(one, 5u); // the term, the class, the course, the student, and the student's place in the class
    // Nine students in three courses make 27 rows and still need five counts.
    EXPECT_EQ(parentCountsSent({L"S1", L"S2", L"S3", L"S4", L"S5", L"S6", L"S7", L"S8", L"S9"}, {L"MUS", L"ART", L"M"}),
              one);
}

TEST_F(MarksTest, OnceTheirTableStandsAreStoredInTwoRequestsUnlessAValueNamesAColumn)
{
    ASSERT_OK(CMarks::insertMarks(music, {}, error));
    // Gives the number of requests that an insert took, or -1 if it failed.
    const auto requestsToInsert = [&](CMarks::mark mark) {
        const auto before = requestCount();
        return CMarks::insertMarks(mark, {}, error) ? static_cast<int>(requestCount() - before) : -1;
    };
    auto art = markOf(L"S2", L"ART", {});
    EXPECT_EQ(requestsToInsert(art), 2);
    EXPECT_EQ(classDetailsIn("Marks06 WHERE StudentID = 'S2'"), "Junior (J)|2026|Form 1|East");

    // A caller that has just read the class spares the second request.
    const auto before = requestCount();
    ASSERT_OK(CMarks::insertMarksOfClass(markOf(L"S4", L"ART", {}), CClass::detailsOf(east), progress, error));
    EXPECT_EQ(requestCount() - before, 1u);
    EXPECT_THAT(reported, ElementsAre(33, 66, 100));
    EXPECT_EQ(classDetailsIn("Marks06 WHERE StudentID = 'S4'"), "Junior (J)|2026|Form 1|East");

    auto named = markOf(L"S3", L"ART", {});
    // The comparison with column names ignores case: "classname" conflicts with ClassName.
    named.Comments = L"classname";
    EXPECT_EQ(requestsToInsert(named), -1);
    EXPECT_EQ(error, L"Value conflict with column ClassName");

    // An empty table names no columns, as the server gives names only with a row.
    server.sql("DELETE FROM Marks06");
    // With no row there is no conflict to see, so the same mark is stored, at the cost of a third
    // request, and its class details are still right.
    EXPECT_EQ(requestsToInsert(named), 3);
    EXPECT_EQ(classDetailsIn("Marks06"), "Junior (J)|2026|Form 1|East");
}

TEST_F(MarksTest, OfWholeClassesComeInOneRequestWithTheirPapersAsStored)
{
    music.Comments = L"Fine";
    music.EffortRating = L"3";
    const auto odd = markOf(L"S2", L"ART", {{L"No total", L"1.0", L"", L"25.0"}, {L"B", L"absent", L"9.0", L"30.0"}});
    // One paper more than there are slots. The insert accepts the record and drops the last one,
    // hence the pop_back before the comparison.
    auto full = markOf(L"S3", L"ART", std::vector<MarkedPaper>(CMarks::maxPapers + 1, {L"P", L"1.0", L"2.0"}));
    auto otherTerm = markOf(L"S4", L"ART", {}), otherClass = markOf(L"S5", L"ART", {});
    // This mark and the next must stay out of the list, one for its term and the other for its
    // empty class, which the insert accepts.
    otherTerm.TermID = L"2026 Term 2";
    otherClass.ClassID.clear();
    ASSERT_OK(CMarks::insertAllMarks({music, odd, full, otherTerm, otherClass}, error));
    full.course.papers.pop_back();
    // A weight that is NULL must read like one that is empty.
    server.sql("UPDATE Marks06 SET PaperPerc01 = NULL WHERE StudentID = 'S3'");

    const auto requestsBefore = requestCount();
    // A class without marks, or unknown, does no harm to the others asked for. The papers come as
    // stored, including one without a total and weights that do not make 100.
    ASSERT_OK(CMarks::readMarksOfTerm(term, {east.classID, L"Another"}, marks, error));
    EXPECT_EQ(requestCount() - requestsBefore, 1u);
    EXPECT_THAT(marks, ElementsAre(music, odd, full));
    ASSERT_OK(CMarks::readMarksOfTerm(term, {east.classID}, marks, error, courseTextOf(L"MUS")));
    EXPECT_THAT(marks, ElementsAre(music));

    ASSERT_OK(CMarks::readMark(odd.MarkID, read, error));
    // Reading the single mark is stricter: the paper without a total is left out, and the
    // remaining weight of 30 is cleared.
    EXPECT_THAT(read.course.papers, ElementsAre(MarkedPaper{L"B", L"absent", L"9.0"}));
    ASSERT_OK(CMarks::countMarksOfTerm(term, count, error));
    // The term's four are the three listed and the one without a class. That one is not found by
    // the empty class ID below, which counts nothing.
    EXPECT_EQ(count, 4);
    ASSERT_OK(CMarks::countMarksOfClass(L"", count, error));
    EXPECT_EQ(count, 0);
}
