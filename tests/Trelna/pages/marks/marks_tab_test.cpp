/*
 * Drives the marks page through a simulated user and compares what the page shows with what the
 * database holds. The tests go from the choices of year, term, class and course, which decide the
 * rows and their Exists column, to showing one selected mark and then to deletion. A deletion
 * passes through a question, the delete request and a new read of the list. The later tests let
 * another user, a refusal or a stopped server step in between those stages.
 */
#include "Trelna/tables/marks/grading.h"
#include "marks_test.h"

namespace {

using MarksTabTest = MarksTest;

TEST_F(MarksTabTest, SaysWhoHasAMarkAsTheChoiceChanges)
{
    EXPECT_THAT(user.click("Refresh this page").lastMessage(),
                isMessage("Reading Marks Failed", "Please select the year"));
    EXPECT_THAT(user.choose("Year", year()).choose("Class", classID(1)).lastMessage(),
                isMessage("Reading Class Failed", "Please select the term"));

    user.choose("Term", term(1));
    EXPECT_TRUE(user.shows("3 students"));
    // Without a course there is no mark to look up, so the rows are there but their cells are
    // blank.
    EXPECT_THAT(exists(), ElementsAre("", "", ""));
    EXPECT_EQ(user.choices("Course").back(), "French (FRE)");
    EXPECT_EQ(user.click(addMarks).lastMessage().text, "Please select the Course");

    user.choose("Course", "French (FRE)");
    // The cell of ST-0002, who doesn't take the course, stays blank; "no" is kept for a student
    // who could have a mark, as the next term shows.
    EXPECT_THAT(exists(), ElementsAre("yes", "", "yes"));
    user.choose("Term", term(2));
    EXPECT_THAT(exists(), ElementsAre("no", "", "no"));

    // A new class drops the chosen course, and a year without terms empties both the list and the
    // choice of terms.
    user.choose("Class", classID(2));
    EXPECT_EQ(user.text("Course"), "");
    user.choose("Year", "1999");
    EXPECT_THAT(exists(), IsEmpty());
    EXPECT_THAT(user.choices("Term"), IsEmpty());
}

TEST_F(MarksTabTest, OffersAnInstructorOnlyHisOrHerOwn)
{
    openAs(SampleSchool::instructor);
    EXPECT_EQ(chooseClass(1, 1).choices("Course").size(), 10u);
    EXPECT_THAT(chooseClass(1, 2).choices("Course"), ElementsAre(maths));

    // What is offered hangs on the instructor ID in the user's record: with another ID, and after
    // signing in again, the year offers no class.
    server.sql("UPDATE User02 SET UserInstructorID = 'T-12' WHERE UserID = 'teacher'");
    EXPECT_THAT(openAs(SampleSchool::instructor).choose("Year", year()).choices("Class"), IsEmpty());
}

TEST_F(MarksTabTest, ShowsTheOneSelectedMarkUnderItsCoursesScheme)
{
    server.sql("UPDATE Marks06 SET PaperMark01 = 70, EffortRating = '2' WHERE Course = 'Art and Design (ART)'");
    chooseClass(1).choose("Course", "Art and Design (ART)").select("ST-0001");
    EXPECT_EQ(user.text("Student"), "Zoë O'Brien (ST-0001)");
    EXPECT_TRUE(user.shows("70.0% [Grade Merit, 4 Points]"));
    EXPECT_EQ(user.text("The student's effort rating for this Course"), "2");
    EXPECT_TRUE(user.shows("Last saved by: teacher, 15:30 Hrs, 01-Apr-" + year()));

    // Two selected rows are not a single mark to show, so the message comes and the details of
    // ST-0001 go.
    EXPECT_THAT(user.selectRows({"ST-0001", "ST-0002"}).lastMessage(),
                isMessage("Reading Marks Failed", singleStudent));
    EXPECT_FALSE(user.shows("Paper Name"));

    // With this setting a plain selection loads nothing; the mark is read on View Mark or on a
    // double click.
    state().doubleClickForSettings = true;
    EXPECT_FALSE(user.select("ST-0003").shows("Paper Name"));
    EXPECT_THAT(user.rightClick("ST-0003").menuItems(),
                ElementsAre("View Mark", "Add Mark", "Edit Mark", "Delete Mark", "View Student"));
    EXPECT_THAT(user.click("View Mark").text("Student"), HasSubstr("ST-0003"));
    EXPECT_THAT(user.doubleClick("ST-0002").text("Student"), HasSubstr("ST-0002"));
}

TEST_F(MarksTabTest, OpensTheSelectedStudentFromEitherTab)
{
    EXPECT_EQ(chooseMaths(1).rightClick("ST-0002").click("View Student").page(), "View Student");
    EXPECT_THAT(user.screen(), HasSubstr("ST-0002"));

    user.click("Go to previous page").click("Class Instructor/Head");
    EXPECT_EQ(chooseClass(1, 2).rightClick("ST-0005").click("View Student").page(), "View Student");
    EXPECT_THAT(user.screen(), HasSubstr("ST-0005"));
}

TEST_F(MarksTabTest, KeepsNothingOfTheLastStudentOrCourseAfterAFailure)
{
    chooseMaths(1).select("ST-0001");
    // Without the grading scheme the mark of ST-0002 can't be graded, so its read fails after
    // ST-0001 has been shown. The missing paper list proves that the first student's papers are
    // not left standing under the second.
    ASSERT_OK(CGrading::deleteGrading(SchemeKind::school, L"Standard", error));
    EXPECT_EQ(user.select("ST-0002").lastMessage().title, "Reading Marks Failed");
    EXPECT_FALSE(user.shows("Paper Name"));

    server.stop();
    EXPECT_EQ(user.choose("Course", "French (FRE)").lastMessage().title, "Reading Course Failed");
    // The dash stands for unknown, as opposed to "no". The page then refuses to add marks, since
    // it can't tell whether there are some already.
    EXPECT_THAT(exists(), ElementsAre("-", "-", "-"));
    EXPECT_EQ(user.click(addMarks).lastMessage().text, "The current status of the mark is undetermined");
}

TEST_F(MarksTabTest, DeletesTheSelectedMarksAndCountsThoseThatWent)
{
    // Keeps a selection from reading the marks, so that the messages seen here come from the
    // deletion alone.
    state().doubleClickForSettings = true;
    EXPECT_EQ(chooseMaths(1).click(deleteMarks).lastMessage().text,
              "Check to make sure at least one Student is selected in the list");
    EXPECT_THAT(user.select("ST-0001").click(deleteMarks).lastMessage(),
                isMessage("Delete Mark", "Are you sure you would like to delete the Mark?"));
    user.click("No");
    EXPECT_THAT(exists(), ElementsAre("yes", "yes", "yes"));

    user.click(deleteMarks).click("Yes").lastMessage();
    // ST-0001 is still selected but its mark has gone by now, so the second round finds nothing to
    // delete.
    EXPECT_THAT(user.click(deleteMarks).click("Yes").lastMessage(),
                isMessage("Deleting Marks Failed", "No marks deleted"));
    EXPECT_THAT(user.selectRows({"ST-0001", "ST-0002"}).click(deleteMarks).click("Yes").lastMessage(),
                isMessage("Mark Deleted", "The Mark has been deleted successfully!"));
    EXPECT_THAT(exists(), ElementsAre("no", "no", "yes"));
    // One row went in the first round and one in the last, where ST-0001 had none left: 57 - 2 =
    // 55.
    EXPECT_EQ(rowCount("Marks06"), 57 - 2);
}

TEST_F(MarksTabTest, DeletesOnlyTheMarksAsTheQuestionShowedThem)
{
    state().doubleClickForSettings = true;
    const std::string ofMaths = " AND Course = '" + maths + "'";
    chooseMaths(1).selectRows({"ST-0001", "ST-0002", "ST-0003"}).click(deleteMarks);
    // While the question is open, one mark is changed and another deleted; and one more is changed just before its
    // delete is sent, after every check that the client could make.
    server.sql("UPDATE Marks06 SET PaperMark01 = 12 WHERE StudentID = 'ST-0002'" + ofMaths);
    server.sql("DELETE FROM Marks06 WHERE StudentID = 'ST-0003'" + ofMaths);
    beforeTheRequestWith("DELETE FROM Marks06", [&] {
        server.sql("UPDATE Marks06 SET Comments = 'Well done' WHERE StudentID = 'ST-0001'" + ofMaths);
    });
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Deleting Marks Failed",
                          "The Mark of ST-0001 in Mathematics (MATH) was changed by another user meanwhile, and is "
                          "kept: please look at it again.\n"
                          "The Mark of ST-0002 in Mathematics (MATH) was changed by another user meanwhile, and is "
                          "kept: please look at it again.\n"
                          "The Mark has been deleted successfully!"));
    EXPECT_THAT(exists(), ElementsAre("yes", "yes", "no"));
    EXPECT_EQ(storedMaths(1, L"ST-0001").Comments, L"Well done");
    EXPECT_EQ(storedMaths(1, L"ST-0002").course.papers.at(0).mark, L"12.0");
    // The one missing row is that of ST-0003, which the test itself deleted. The message reports
    // it as deleted all the same, because the user gets what was asked for, and both changed marks
    // stay.
    EXPECT_EQ(rowCount("Marks06"), 57 - 1);
}

TEST_F(MarksTabTest, ReportsAFailedDeletionAboveAListThatIsUpToDate)
{
    state().doubleClickForSettings = true;
    // The refusal is for one row and the other two deletions stand, so a deletion of several marks
    // is not all or nothing.
    refuse("DELETE ON Marks06 WHEN old.StudentID = 'ST-0002'");
    chooseMaths(1).selectRows({"ST-0001", "ST-0002", "ST-0003"}).click(deleteMarks).click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting Marks Failed", HasSubstr("Refused by the test")));
    EXPECT_THAT(exists(), ElementsAre("no", "yes", "no"));

    user.click(deleteMarks);
    // The table breaks while the question is open, so the failure meets the deletion and not the
    // choices made before it.
    breakTable("Marks06");
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Deleting Marks Failed", "The server could not do it: the database refused the request."));
}

// The server goes right after the delete, before the list is read again: the marks are deleted, and the user is told
// so, and that the list could not be read again.
TEST_F(MarksTabTest, MarksDeletedJustBeforeTheServerWentAreToldDeleted)
{
    state().doubleClickForSettings = true;
    chooseMaths(1).select("ST-0002").click(deleteMarks);
    // Armed after the question has opened, so that the server is still there for everything up to
    // the delete.
    stopTheServerAfterTheRequestWith("DELETE FROM Marks06");
    const auto told = user.click("Yes").lastMessage();
    EXPECT_EQ(told.title, "Mark Deleted");
    EXPECT_THAT(told.text, StartsWith("The Mark has been deleted successfully!\n\nThe page could not read it back"));
    server.start();
    // Counted once the server runs again: 56 of the 57 rows show that the delete was carried out
    // before it went.
    EXPECT_EQ(rowCount("Marks06"), 57 - 1);
}

} // namespace
