/*
 * Tests moving a student from one class to another, first as a pure change to two class records
 * and then with marks and term comments on a test server. The server tests build two classes, add
 * results through the fixture's helpers, run moveStudent and check two things: which class lists
 * the student, and under which class the results now lie. Other clients' writes are placed in the
 * middle of a move with beforeTheRequestWith, and failures at single writes with refuse. In each
 * outcome the results must be found under the class that lists the student.
 */
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/student_move.h"
#include "parents_fixture.h"
#include "platform/system/text.h"
#include "support/server/server_test.h"

using namespace testing;

namespace {

using Comments = CStudentTermMarkComments;

const std::wstring east = L"2026 Form 1 East";
// The apostrophe makes every statement that names this class depend on correct quoting.
const std::wstring west = L"2026 Form 1 O'West";
// Built from the two constants above it, which therefore have to be defined first.
const StudentMove annGoesWest{L"ANN", east, west};

CClass::course course(const std::wstring& text, const std::wstring& instructorID = L"T1")
{
    return {text, {.instructorID = instructorID}};
}

// What counts is the course's full text. Maths and Drama are taken by the whole new class, so
// nothing is added for them. Art is there for some, so ANN joins CY and gets that class's
// instructor T2. Latin and French are not there and are added for ANN alone. "Old name (R)" is
// added too, although "New name (R)" has the same ID.
TEST(TransferStudent, KeepsEveryCourseThatTheStudentTook)
{
    CClass::classInfo from{
        .students = {{L"ANN"}, {L"BOB"}},
        .courses = {course(L"Maths (M)"), course(L"Art (A)"), course(L"Latin (L)"), course(L"Old name (R)")},
        .studentCourses = {{course(L"French (F)"), {{L"ANN"}, {L"BOB"}}},
                           {course(L"Drama (D)"), {{L"ANN"}}},
                           {course(L"Greek (G)"), {{L"BOB"}}}}};
    CClass::classInfo to{.students = {{L"CY"}},
                         .courses = {course(L"Maths (M)"), course(L"Drama (D)"), course(L"New name (R)")},
                         .studentCourses = {{course(L"Art (A)", L"T2"), {{L"CY"}}}}};
    transferStudent(L"ANN", from, to);

    using Course = CClass::studentCourse;
    EXPECT_THAT(studentIdsOf(to.students), ElementsAre(L"CY", L"ANN"));
    EXPECT_THAT(to.studentCourses,
                ElementsAre(Course{course(L"Art (A)", L"T2"), {{L"CY"}, {L"ANN"}}},
                            Course{course(L"Latin (L)"), {{L"ANN"}}}, Course{course(L"Old name (R)"), {{L"ANN"}}},
                            Course{course(L"French (F)"), {{L"ANN"}}}));
    // ANN is taken off the courses for some as well. French keeps BOB, Drama disappears because
    // ANN was its one student, and Greek was not ANN's.
    EXPECT_THAT(studentIdsOf(from.students), ElementsAre(L"BOB"));
    EXPECT_THAT(from.studentCourses,
                ElementsAre(Course{course(L"French (F)"), {{L"BOB"}}}, Course{course(L"Greek (G)"), {{L"BOB"}}}));
}

class StudentMoveTest : public ServerTest {
protected:
    // The students are stored before the classes that list them, since a class may newly name just
    // those who exist. GONE is stored as a student but is in neither class.
    StudentMoveTest()
    {
        storeParents({L"T1", L"T2"}, {}, {L"M"}, {L"ANN", L"BOB", L"CY", L"GONE"});
        require(CClass::insertClass({east, L"2026", L"Form 1", L"East", L"OL", {}, {{L"ANN"}, {L"BOB"}}}, error),
                error);
        require(CClass::insertClass({west, L"2026", L"Form 1", L"O'West", L"OL", {}, {{L"CY"}}}, error), error);
    }

    /// A mark and a comment that say `text`, stored while the class listed the student, who has been taken off it
    /// since.
    void addResultsLeftBehind(const std::wstring& term, const std::wstring& studentID, const std::wstring& classID,
                              const std::wstring& text)
    {
        const std::string ofClass = " WHERE ClassID = " + sqlLiteral(toNarrow(classID));
        // Kept as raw text so that the list can be put back exactly as it was, whatever its order.
        const std::string listed = scalar("SELECT Students FROM Class06" + ofClass);
        // The list is one ID to a line, so a line feed and the ID add a student at its end.
        server.sql("UPDATE Class06 SET Students = Students || char(10) || " + sqlLiteral(toNarrow(studentID)) +
                   ofClass);
        addResults(term, studentID, classID, text);
        server.sql("UPDATE Class06 SET Students = " + sqlLiteral(listed) + ofClass);
    }

    /// A mark and a comment that both say `text`.
    void addResults(const std::wstring& term, const std::wstring& studentID, const std::wstring& classID,
                    const std::wstring& text)
    {
        // The one text serves as the paper's mark out of 100, the mark's comment and the term
        // comment, so a test can tell by the text which results it has found. The term comment is
        // tried only if the mark was stored.
        require(CMarks::insertAllMarks({{.MarkID = makeMarkId(term, L"Maths (M)", studentID, classID),
                                         .TermID = term,
                                         .StudentID = studentID,
                                         .ClassID = classID,
                                         .Comments = text,
                                         .CreatedBy = L"teacher of " + classID,
                                         .course = {L"Maths", L"M", {{L"Paper", text, L"100"}}}}},
                                       error) &&
                    Comments::insertTermComments(
                        {makeTermCommentsId(term, studentID, classID), term, studentID, classID, text}, error),
                error);
    }

    /// The marks, then the comments.
    std::vector<std::wstring> resultsOf(const std::wstring& studentID, const std::wstring& classID)
    {
        std::vector<CMarks::mark> marks;
        std::vector<Comments::termComments> comments;
        require(CMarks::readMarksOfStudentInClass(studentID, classID, marks, error) &&
                    Comments::readTermCommentsOfStudentInClass(studentID, classID, comments, error),
                error);
        std::vector<std::wstring> results;
        for (const auto& mark : marks) {
            // Term, course, student and class all go into the ID, so a mark that moved must carry
            // the new class in its ID too. A row that changed its class but kept its old ID fails
            // here.
            EXPECT_EQ(mark.MarkID, makeMarkId(mark.TermID, L"Maths (M)", studentID, classID));
            // Marks come back with a decimal and comments as typed: results added as 61 are read
            // as 61.0 and then 61.
            results.push_back(mark.course.papers.at(0).mark);
        }
        for (const auto& row : comments) {
            EXPECT_EQ(row.MarkID, makeTermCommentsId(row.TermID, studentID, classID));
            results.push_back(row.ClassInstructorComments);
        }
        return results;
    }

    bool lists(const std::wstring& classID, const std::wstring& studentID)
    {
        CClass::classInfo record;
        require(CClass::readClass(classID, record, error), error);
        return hasStudent(record.students, studentID);
    }
};

TEST_F(StudentMoveTest, MovesAStudentBeforeTheSchoolHasAnyMark)
{
    std::vector<int> percentages;
    ASSERT_OK(moveStudent(
        annGoesWest, [&](int percent) { percentages.push_back(percent); }, error));
    EXPECT_EQ(scalar("SELECT Students FROM Class06 WHERE ClassName = 'East'"), "BOB");
    // The student is added at the end of the new class's list. The class is picked as the one that
    // is not East, which avoids quoting O'West.
    EXPECT_EQ(scalar("SELECT Students FROM Class06 WHERE ClassName <> 'East'"), "CY\nANN");
    // Fifteen steps, rounded down: the first is 100 / 15 = 6.67, given as 6, and the fourth 26.67,
    // given as 26. All of them are reported even when there are no marks to move.
    EXPECT_THAT(percentages, ElementsAre(6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93, 100));
}

TEST_F(StudentMoveTest, RefusesWithoutWritingUnlessOnlyTheCurrentClassListsTheStudent)
{
    addResults(L"T1", L"ANN", east, L"61");
    // East is both origin and destination here. ANN is listed there, so the destination's list is
    // what stops the move; GONE, who is not, gets the other refusal below.
    EXPECT_FAILS_WITH(moveStudent({L"ANN", east, east}, {}, error), L"already listed in the destination Class");
    EXPECT_THAT(resultsOf(L"ANN", east), SizeIs(2));

    // Students who were taken off the class's list have left their marks there.
    addResultsLeftBehind(L"T1", L"GONE", east, L"40");
    EXPECT_FAILS_WITH(moveStudent({L"GONE", east, east}, {}, error), L"not listed in the current Class");
    EXPECT_FAILS_WITH(moveStudent({L"GONE", east, west}, {}, error), L"not listed in the current Class");
    EXPECT_THAT(resultsOf(L"GONE", east), SizeIs(2));

    addResultsLeftBehind(L"T1", L"CY", east, L"30");
    addResults(L"T1", L"CY", west, L"90");
    // CY is missing from East and listed in West, so both refusals would fit, and the one about
    // the destination is given. The results left in East must not be mixed with those in West.
    EXPECT_FAILS_WITH(moveStudent({L"CY", east, west}, {}, error), L"already listed in the destination Class");
    EXPECT_THAT(resultsOf(L"CY", east), ElementsAre(L"30.0", L"30"));
    EXPECT_THAT(resultsOf(L"CY", west), ElementsAre(L"90.0", L"90"));
}

TEST_F(StudentMoveTest, GoesNowhereWhoseClassIsDeletedMeanwhileAndTakesMarksLeftUnderWhatHasGone)
{
    // The class to go to is deleted as the move writes the classes: the student stays where the student was.
    beforeTheRequestWith("UPDATE Class06", [&] { server.sql("DELETE FROM Class06 WHERE ClassName = 'O''West'"); });
    EXPECT_FAILS_WITH(moveStudent(annGoesWest, {}, error), L"The Class 2026 Form 1 O'West no longer exists");
    EXPECT_TRUE(lists(east, L"ANN"));
    // Puts the class back for the next part, which needs both classes stored again.
    require(CClass::insertClass({west, L"2026", L"Form 1", L"O'West", L"OL", {}, {{L"CY"}}}, error), error);

    // The class to leave, which comments do not keep from being deleted, goes as the move writes: nothing comes.
    require(
        Comments::insertTermComments({makeTermCommentsId(L"T1", L"ANN", east), L"T1", L"ANN", east, L"kind"}, error),
        error);
    beforeTheRequestWith("UPDATE Class06", [&] { server.sql("DELETE FROM Class06 WHERE ClassName = 'East'"); });
    EXPECT_FAILS_WITH(moveStudent(annGoesWest, {}, error), L"The Class 2026 Form 1 East no longer exists");
    EXPECT_FALSE(lists(west, L"ANN"));
    EXPECT_THAT(resultsOf(L"ANN", west), IsEmpty());
    require(CClass::insertClass({east, L"2026", L"Form 1", L"East", L"OL", {}, {{L"ANN"}, {L"BOB"}}}, error), error);
    // Clears the comment that the failed move left in East. Without this, the last part would
    // count three results where it expects two.
    server.sql("DELETE FROM StudentTermMarkComments02");

    // Marks and comments under a term and a course that have gone since go with the student.
    addResults(L"T1", L"ANN", east, L"61");
    // The term and the course are deleted after the results were added, because a new mark could
    // not be stored under a missing parent. Moving has to work without them.
    server.sql("DELETE FROM Term03 WHERE TermID = 'T1'");
    server.sql("DELETE FROM Course02 WHERE CourseID = 'M'");
    ASSERT_OK(moveStudent(annGoesWest, {}, error));
    EXPECT_TRUE(lists(west, L"ANN"));
    EXPECT_THAT(resultsOf(L"ANN", west), SizeIs(2));
    EXPECT_THAT(resultsOf(L"ANN", east), IsEmpty());
}

TEST_F(StudentMoveTest, OfTwoStudentsOutOfOneClassAtOnceMovesEachOnceWithAllTheirResults)
{
    addResults(L"T1", L"ANN", east, L"61");
    addResults(L"T1", L"BOB", east, L"50");
    // Another registrar moves Bob between this move's reads and its writes.
    beforeTheRequestWith("UPDATE Class06", [&] { require(moveStudent({L"BOB", east, west}, {}, error), error); });
    ASSERT_OK(moveStudent(annGoesWest, {}, error));
    EXPECT_EQ(scalar("SELECT Students FROM Class06 WHERE ClassName = 'East'"), "");
    // BOB comes before ANN because his whole move finished inside hers. Had she written the lists
    // as she first read them, BOB would be back in East and missing from West.
    EXPECT_EQ(scalar("SELECT Students FROM Class06 WHERE ClassName <> 'East'"), "CY\nBOB\nANN");
    for (const wchar_t* studentID : {L"ANN", L"BOB"}) {
        EXPECT_THAT(resultsOf(studentID, west), SizeIs(2)) << studentID;
        EXPECT_THAT(resultsOf(studentID, east), IsEmpty()) << studentID;
    }
}

TEST_F(StudentMoveTest, TakesAMarkThatAnInstructorEntersMeanwhile)
{
    addResults(L"T1", L"ANN", east, L"61");
    // These results arrive after the move has done its reads and before it writes the classes, so
    // a move that took just what it had read would leave them behind in East.
    beforeTheRequestWith("UPDATE Class06", [&] { addResults(L"T2", L"ANN", east, L"72"); });
    ASSERT_OK(moveStudent(annGoesWest, {}, error));
    EXPECT_THAT(resultsOf(L"ANN", west), UnorderedElementsAre(L"61.0", L"72.0", L"61", L"72"));
    EXPECT_THAT(resultsOf(L"ANN", east), IsEmpty());
}

// The parameter names the write that the server is to refuse, by its kind, its table and, for
// some, the class of the row.
class CutOffMoveTest : public StudentMoveTest, public WithParamInterface<const char*> {};

TEST_P(CutOffMoveTest, LosesNothingAndCanBeRepeated)
{
    addResults(L"T1", L"ANN", east, L"61");
    addResults(L"T2", L"ANN", east, L"72");
    // Has the same term, student and class as the T2 results will have once moved, and so the same
    // IDs. The move has to replace it: 5 does not occur among the expected results.
    addResultsLeftBehind(L"T2", L"ANN", west, L"5"); // from an earlier stay there
    addResults(L"T1", L"BOB", east, L"50");
    const auto annsResults = UnorderedElementsAre(L"61.0", L"72.0", L"61", L"72");

    refuse(GetParam());
    EXPECT_FAILS_WITH(moveStudent(annGoesWest, {}, error), L"Refused by the test");
    // Exactly one class lists ANN after the failure, not both and not neither. Which one is left
    // open; the results must be complete under that one.
    EXPECT_NE(lists(east, L"ANN"), lists(west, L"ANN"));
    EXPECT_THAT(resultsOf(L"ANN", lists(east, L"ANN") ? east : west), annsResults);

    stopRefusing();
    // The same call is made again with nothing tidied up in between, as a user would do after an
    // error.
    ASSERT_OK(moveStudent(annGoesWest, {}, error));
    EXPECT_FALSE(lists(east, L"ANN"));
    EXPECT_EQ(scalar("SELECT Students FROM Class06 WHERE ClassName <> 'East'"), "CY\nANN");
    EXPECT_THAT(resultsOf(L"ANN", west), annsResults);
    EXPECT_THAT(resultsOf(L"ANN", east), IsEmpty());
    // BOB's mark and comment stay in East, so the deletes there have to pick out the student and
    // not just the class.
    EXPECT_THAT(resultsOf(L"BOB", east), SizeIs(2));
}

// Covers the inserts and deletes of marks and of comments and the update of either class. The two
// deletes outside East happen because the test leaves old results in West; without those rows
// nothing would be refused and the test would fail.
INSTANTIATE_TEST_SUITE_P(AtEachWrite, CutOffMoveTest,
                         Values("INSERT ON Marks06", "DELETE ON Marks06 WHEN old.ClassName <> 'East'",
                                "INSERT ON StudentTermMarkComments02",
                                "DELETE ON StudentTermMarkComments02 WHEN old.ClassID <> '2026 Form 1 East'",
                                "UPDATE ON Class06 WHEN old.ClassName = 'East'",
                                "UPDATE ON Class06 WHEN old.ClassName <> 'East'",
                                "DELETE ON Marks06 WHEN old.ClassName = 'East'",
                                "DELETE ON StudentTermMarkComments02 WHEN old.ClassID = '2026 Form 1 East'"));

} // namespace
