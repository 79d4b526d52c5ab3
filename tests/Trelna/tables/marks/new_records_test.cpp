// A new mark, journal mark or comment of a student is stored under a class only while the class lists the student, and
// one whose key another user stored meanwhile is told as such. Another client acts between this client's check and
// its write.

#include "Trelna/core/executor.h"
#include "Trelna/tables/marks/journal_marks.h"
#include "Trelna/tables/marks/journal_tests.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/student_move.h"
#include "marks_fixture.h"
#include "platform/system/text.h"

#include <thread>

using testing::ElementsAre;

namespace {

using Comments = CStudentTermMarkComments;
using JournalMarks = CMarkJournalMarks;

class NewRecordsTest : public MarksFixture {
protected:
    void SetUp() override
    {
        MarksFixture::SetUp();
        ASSERT_OK(CClass::insertClass(west, error));
        ASSERT_OK(CMarkJournalTests::insertMarkJournalTest(
            {.TermID = term, .ClassID = east.classID, .CourseID = L"MUS"}, {}, L"Q", error));
    }

    JournalMarks::journalMark journalMarkOf(const std::wstring& studentID) const
    {
        return {.MarkID = makeMarkJournalMarkId(term, courseTextOf(L"MUS"), studentID, east.classID, L"Q"),
                .Term = term,
                .StudentID = studentID,
                .ClassID = east.classID,
                .Course = L"MUS",
                .test = {L"Q", {{L"Oral", L"4.0", L"5.0", L"100.0"}}}};
    }

    Comments::termComments commentsOf(const std::wstring& studentID) const
    {
        return {makeTermCommentsId(term, studentID, east.classID), term, studentID, east.classID};
    }

    /// What the table holds of the student under the class.
    int rowsOf(const std::string& table, const std::string& studentID, const std::wstring& classID)
    {
        return std::stoi(scalar("SELECT count(*) FROM " + table + " WHERE StudentID = '" + studentID +
                                "' AND ClassID = " + sqlLiteral(toNarrow(classID))));
    }

    CClass::classInfo west{L"2026 Form 1 West", L"2026", L"Form 1", L"West", L"Junior (J)"};
    CMarks::mark music = markOf(L"S1", L"MUS", {{L"Oral", L"7.5", L"10.0", L"100.0"}});
};

} // namespace

TEST_F(NewRecordsTest, AreStoredUnderAClassOnlyWhileItListsTheStudent)
{
    const std::wstring moved = L"The Student S1 is no longer listed in the Class 2026 Form 1 East: another user moved "
                               L"or removed the student meanwhile";
    std::vector<CMarks::mark> left;
    Comments::termComments saved;
    const struct {
        const char* what;
        std::string table;
        std::function<bool(std::wstring&)> store;
    } cases[]{
        {"a mark", "Marks06",
         [&](auto& error) { return CMarks::insertMarksOfClass(music, CClass::detailsOf(east), {}, error); }},
        {"marks of the class", "Marks06",
         [&](auto& error) {
             return CMarks::insertAllMarks({markOf(L"S2", L"MUS", {}), music}, error);
         }},
        {"missing marks of the class", "Marks06",
         [&](auto& error) {
             return CMarks::insertMissingMarks({markOf(L"S2", L"MUS", {}), music}, left, error);
         }},
        {"a journal mark", "MarkJournalMarks01",
         [&](auto& error) { return JournalMarks::insertMarkJournalMark(journalMarkOf(L"S1"), {}, error); }},
        {"a first comment", "StudentTermMarkComments02",
         [&](auto& error) {
             return Comments::saveComment(commentsOf(L"S1"), false, Comments::Writer::classInstructor, L"Good", L"me",
                                          saved, {}, error);
         }},
        {"a head's comment of a new row", "StudentTermMarkComments02",
         [&](auto& error) {
             auto added = commentsOf(L"S1");
             Comments::writeComment(added, Comments::Writer::schoolHead, L"Fine", L"me", L"now");
             return Comments::storeSchoolHeadComments({}, {added}, error);
         }},
    };
    for (const auto& [what, table, store] : cases) {
        // Between the form's read of the class and its Save, another user moves the student to the other class.
        beforeTheRequestWith("INSERT INTO " + table, [&] {
            require(moveStudent({L"S1", east.classID, west.classID}, {}, error), error);
        });
        error.clear();
        EXPECT_FALSE(store(error)) << what;
        EXPECT_EQ(error, moved) << what;
        setBeforeSending({});
        for (const auto* student : {"S1", "S2"})
            EXPECT_EQ(rowsOf(table, student, east.classID), 0) << what << " " << student;

        // Back in the class, the student's records are stored as before.
        ASSERT_OK(moveStudent({L"S1", west.classID, east.classID}, {}, error));
        EXPECT_TRUE(store(error)) << what << ": " << error;
        EXPECT_EQ(rowsOf(table, "S1", east.classID), 1) << what;
        server.sql("DELETE FROM " + table);
    }
}

// The marks of a student who has left the class stay there as history, and take the edits of those who can see them.
TEST_F(NewRecordsTest, AMarkStoredBeforeTheStudentLeftStaysAndTakesEdits)
{
    ASSERT_OK(CMarks::insertMarks(music, {}, error));
    server.sql("UPDATE Class06 SET Students = 'S2' WHERE ClassID = " + sqlLiteral(toNarrow(east.classID)));
    CMarks::mark opened;
    std::vector<MarkedPaper> slots;
    ASSERT_OK(CMarks::readMarkWithSlots(music.MarkID, opened, slots, error));
    auto edited = opened;
    edited.course.papers[0].mark = L"9";
    ASSERT_OK(CMarks::saveMarkChanges(opened, edited, slots, {}, error));
    EXPECT_EQ(scalar("SELECT PaperMark01 FROM Marks06"), "9.0");
}

TEST_F(NewRecordsTest, AMarkThatAnotherUserStoredMeanwhileIsToldAndLeftAsTheyStoredIt)
{
    auto theirs = music;
    theirs.Comments = L"Theirs";
    const auto storeTheirs = [&](const CMarks::mark& mark) {
        return [&, mark] { require(CMarks::insertMarks(mark, {}, error), error); };
    };

    // A form that found no mark as it opened.
    beforeTheRequestWith("INSERT INTO Marks06", storeTheirs(theirs));
    bool storedMeanwhile = false;
    EXPECT_FALSE(CMarks::insertMarksOfClass(music, CClass::detailsOf(east), {}, error, &storedMeanwhile));
    EXPECT_TRUE(storedMeanwhile);
    EXPECT_EQ(error, L"The Mark of S1 in Dvořák's MUS (MUS) was stored by another user meanwhile");
    EXPECT_EQ(scalar("SELECT group_concat(Comments) FROM Marks06"), "Theirs");

    // A class's marks from a file: those of the others are stored, and theirs are left as they are.
    auto second = markOf(L"S2", L"MUS", {}), third = markOf(L"S3", L"MUS", {});
    auto theirSecond = second;
    theirSecond.Comments = L"Theirs too";
    beforeTheRequestWith("INSERT INTO Marks06", storeTheirs(theirSecond));
    std::vector<CMarks::mark> left;
    ASSERT_OK(CMarks::insertMissingMarks({music, second, third}, left, error));
    EXPECT_THAT(left, ElementsAre(music, second));
    EXPECT_EQ(scalar("SELECT group_concat(StudentID || ':' || Comments) FROM Marks06"), "S1:Theirs,S2:Theirs too,S3:");

    // The same for a journal mark.
    auto journalTheirs = journalMarkOf(L"S1");
    journalTheirs.Comments = L"Theirs";
    beforeTheRequestWith("INSERT INTO MarkJournalMarks01",
                         [&] { require(JournalMarks::insertMarkJournalMark(journalTheirs, {}, error), error); });
    storedMeanwhile = false;
    EXPECT_FALSE(JournalMarks::insertMarkJournalMark(journalMarkOf(L"S1"), {}, error, &storedMeanwhile));
    EXPECT_TRUE(storedMeanwhile);
    EXPECT_EQ(error, L"The Mark of S1 in the Test Q was stored by another user meanwhile");
    EXPECT_EQ(scalar("SELECT group_concat(Comments) FROM MarkJournalMarks01"), "Theirs");
    setBeforeSending({});
    EXPECT_FAILS_WITH(JournalMarks::insertMarkJournalMark(journalMarkOf(L"S1"), {}, error),
                      L"The mark already exists in the database");
}

TEST_F(NewRecordsTest, AJournalMarkIsStoredOnlyWhileItsTestExists)
{
    beforeTheRequestWith("INSERT INTO MarkJournalMarks01", [&] { server.sql("DELETE FROM MarkJournalTests01"); });
    EXPECT_FAILS_WITH(JournalMarks::insertMarkJournalMark(journalMarkOf(L"S1"), {}, error),
                      L"The Test Q no longer exists");
    EXPECT_EQ(rowCount("MarkJournalMarks01"), 0);
}

// A form that found the student taking the course stores the mark only while the class's courses are as it read them.
TEST_F(NewRecordsTest, AMarkIsStoredOnlyWhileTheCoursesAreAsTheFormFoundThem)
{
    Parent courses;
    ASSERT_OK(CClass::readCoursesAsParent(east.classID, courses, error));
    auto changed = east;
    changed.studentCourses = {{{courseTextOf(L"MUS")}, {{L"S2"}}}};
    beforeTheRequestWith("INSERT INTO Marks06", [&] { require(CClass::updateClass(changed, {}, error), error); });
    EXPECT_FAILS_WITH(CMarks::insertMarksOfClass(music, CClass::detailsOf(east), {}, error, nullptr, {courses}),
                      L"The Courses of the Class 2026 Form 1 East were changed by another user meanwhile");
    EXPECT_EQ(rowCount("Marks06"), 0);

    ASSERT_OK(CClass::readCoursesAsParent(east.classID, courses, error));
    ASSERT_OK(CMarks::insertMarksOfClass(music, CClass::detailsOf(east), {}, error, nullptr, {courses}));
    EXPECT_EQ(rowCount("Marks06"), 1);
}

/// Where the student is back in the class by the time that the refusal looks for what has gone, it names nothing as
/// gone: the term, the class and the student are all there.
TEST_F(NewRecordsTest, ARefusalWhoseParentsAreAllThereAgainNamesNoneAsGone)
{
    const auto mainThread = std::this_thread::get_id();
    bool stored = false, read = false;
    setBeforeSending([&](const std::vector<std::string>& statements) {
        if (std::this_thread::get_id() != mainThread || read)
            return;
        const auto move = [&](const std::wstring& from, const std::wstring& to) {
            asAnotherClient([&] { require(moveStudent({L"S1", from, to}, {}, error), error); });
        };
        if (!stored && std::ranges::any_of(
                           statements, [](const auto& sql) { return sql.find("INSERT INTO") != std::string::npos; })) {
            stored = true;
            move(east.classID, west.classID);
        } else if (stored) {
            read = true;
            move(west.classID, east.classID);
        }
    });
    EXPECT_FAILS_WITH(CMarks::insertMarksOfClass(music, CClass::detailsOf(east), {}, error),
                      L"Another user changed what it belongs to while it was being saved. Nothing is saved: please "
                      L"try again.");
    setBeforeSending({});
    EXPECT_TRUE(read);
    EXPECT_EQ(rowsOf("Marks06", "S1", east.classID), 0);
}
