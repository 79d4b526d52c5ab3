/*
 * Drives the page on which a class instructor and a head comment on a student's term, from
 * choosing a class to the stored row. Both comments share one row per student, term and class, so
 * many tests check that saving one side leaves the other as it was. Several tests slip another
 * user's change in just before a chosen request reaches the server, then look at the message, the
 * text left in the form and the table. The rest cover menus by clearance, the results pane, tab
 * order and auto-fill.
 */
#include "Trelna/pages/marks/commands.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/marks/auto_fill_comments.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/student_move.h"
#include "marks_test.h"

namespace {

class CommentsTest : public MarksTest {
protected:
    // Runs before each test body, so a test starts on the comments tab. Tests that call openAs get
    // a page of another user and find or click their tab again.
    CommentsTest() { user.click("Class Instructor/Head"); }

    // Builds the row's id from the term, the student and the first class, so it cannot find
    // comments of another class. A missing row is no error: it comes back with empty fields, which
    // is how a test sees that nothing was stored.
    CStudentTermMarkComments::termComments stored(int termNumber, const std::wstring& studentID)
    {
        CStudentTermMarkComments::termComments row;
        const auto markID = makeTermCommentsId(toWide(term(termNumber)), studentID, school.classIDs[0]);
        require(CStudentTermMarkComments::readTermComments(markID, row, error), error);
        return row;
    }

    const std::string instructorsComment = "Class Instructor's comment";
    const std::string autoFill = "Auto-fill Head's comment";
};

TEST_F(CommentsTest, ShowsEachClearanceItsTabClassesAndMenu)
{
    const Texts shortMenu{"View Student's Overall Marks", instructorsComment, "View Student"};

    EXPECT_TRUE(openAs(SampleSchool::head).isOn("Head"));
    // The head gets two entries more than the short menu, both placed before the instructor's
    // entry.
    EXPECT_THAT(chooseClass(1).rightClick("ST-0001").menuItems(),
                ElementsAre(shortMenu[0], "Head's comment", autoFill, shortMenu[1], shortMenu[2]));

    EXPECT_TRUE(openAs(SampleSchool::registrar).isOn("Instructor"));
    user.click("Class Instructor/Head");
    // The first argument of chooseClass is the term and the second the class, which is the first
    // class where it is left out.
    EXPECT_EQ(chooseClass(1, 2).rightClick("ST-0004").menuItems(), shortMenu);

    openAs(SampleSchool::instructor).click("Class Instructor").choose("Year", "1999");
    EXPECT_THAT(lastNotification(), isMessage("No Classes Found", "There is no Class in the year 1999 within which "
                                                                  "you're a Class Instructor"));
    EXPECT_THAT(chooseClass(1).choices("Class"), ElementsAre(classID(1)));
    EXPECT_EQ(user.rightClick("ST-0001").menuItems(), shortMenu);
}

TEST_F(CommentsTest, CountsTheMarksAndShowsOneStudentsResults)
{
    // Leaves the second student one marked course out of nine, with 80 as its mark, so that the
    // count and the averages below can be worked out by hand.
    server.sql("DELETE FROM Marks06 WHERE StudentID = 'ST-0002' AND Course <> 'History (HIST)'");
    server.sql("UPDATE Marks06 SET PaperMark01 = 80, EffortRating = '3' WHERE StudentID = 'ST-0002'");
    // The term is still unchosen here, so picking the class brings a message instead of a list.
    // Choosing the term afterwards is enough to load it.
    EXPECT_THAT(user.choose("Year", year()).choose("Class", classID(1)).lastMessage(),
                isMessage("Reading Class Failed", "Please select the term"));
    user.choose("Term", term(1)).select("ST-0002");

    EXPECT_THAT(exists(), ElementsAre("10 of 10", "1 of 9", "10 of 10"));
    const auto courses = user.rows("Points");
    ASSERT_EQ(courses.size(), 9u);
    EXPECT_THAT(courses[0], ElementsAre("1", maths, "", "", ""));
    EXPECT_THAT(courses[6], ElementsAre("7", "History (HIST)", "80.0", "A", "5"));
    // Unmarked courses count as nought: 80 / 8 = 10.0, with Art left out of the nine courses.
    EXPECT_TRUE(user.shows("10.0% [Grade F, 0 Points]")); // Art has a scheme of its own.
    // One course alone has a rating, so the average is that rating, 3, and is not pulled down by
    // the unrated ones.
    EXPECT_EQ(user.text("The student's average effort rating for this set of marks (uses only rated marks)"), "3");
    EXPECT_TRUE(user.shows(toNarrow(stored(1, L"ST-0002").SchoolHeadComments)));

    // Forced averaging takes Art in as well: 80 / 9 = 8.9. The setting takes effect when the page
    // is refreshed.
    state().forceAveraging = true;
    EXPECT_TRUE(user.click("Refresh this page").shows("8.9%"));
    // With two students selected there is no single result to show, so the pane must drop the
    // student it showed before.
    EXPECT_EQ(user.selectRows({"ST-0001", "ST-0002"}).lastMessage().text, singleStudent);
    EXPECT_FALSE(user.shows("Student"));
}

TEST_F(CommentsTest, ShowsNothingThatCouldNotBeReadInFull)
{
    // Matches a screen with neither an average nor a "last saved" line. Its negation below is met
    // as soon as one of the two is there.
    const auto emptyPane = testing::Not(testing::AnyOf(HasSubstr("[Grade"), HasSubstr("last saved")));
    // Fills the pane first, so that an empty one after the failure proves that the old student's
    // results were cleared.
    chooseClass(1).select("ST-0002");
    // The first student takes French and the second does not, so the missing course stops the
    // reading of the first while the second can still be shown.
    ASSERT_OK(CCourse::deleteCourse(L"FRE", error));
    EXPECT_EQ(user.select("ST-0001").lastMessage().title, "Reading Marks Failed");
    EXPECT_THAT(user.screen(), emptyPane);

    EXPECT_THAT(user.select("ST-0002").screen(), testing::Not(emptyPane));
    // The marks can still be read here and the comments cannot. The pane must not show the half
    // that was read.
    breakTable("StudentTermMarkComments02");
    EXPECT_EQ(user.click("Refresh this page").lastMessage().title, "Reading Marks Failed");
    EXPECT_THAT(user.screen(), emptyPane);

    server.stop();
    EXPECT_EQ(user.choose("Class", classID(2)).lastMessage().title, "Reading Class Failed");
    EXPECT_THAT(exists(), IsEmpty());
}

TEST_F(CommentsTest, ShowsNoAverageAndOpensNoCommentThatCannotBeGraded)
{
    // With this setting the tests fill the pane by a double click, so selecting a row and showing
    // its student are separate steps.
    state().doubleClickForSettings = true;
    chooseClass(1).doubleClick("ST-0001");
    // Without the school's scheme no average can be graded. The pane is emptied, and the comment
    // form does not open: the page is still the list.
    ASSERT_OK(CGrading::deleteGrading(SchemeKind::school, L"Standard", error));
    EXPECT_EQ(user.doubleClick("ST-0002").lastMessage().title, "Reading Marks Failed");
    EXPECT_THAT(user.screen(), testing::Not(testing::AnyOf(HasSubstr("[Grade"), HasSubstr("last saved"))));
    EXPECT_EQ(user.rightClick("ST-0003").click(instructorsComment).lastMessage().title, "Reading Student Failed");
    EXPECT_EQ(user.page(), "Manage Marks");
}

TEST_F(CommentsTest, WritesEachCommentWithoutTouchingTheOther)
{
    // The comment holds 60 characters, so the 61st is dropped: the counter shows 0 left and 60
    // letters are stored.
    chooseClass(2).rightClick("ST-0001").click(instructorsComment).type("Comment", std::string(61, 'a'));
    EXPECT_TRUE(user.shows("0 left"));
    // A failed save must leave the form open with its text, as the same form is saved again once
    // the server is back.
    server.stop();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Capturing Comments Failed");
    server.start();
    EXPECT_EQ(user.click("Save").page(), "Manage Marks");
    EXPECT_THAT(lastNotification(), isMessage("Comments Saved", "The comments have been saved successfully!"));
    const auto first = stored(2, L"ST-0001");
    EXPECT_EQ(first.ClassInstructorComments, std::wstring(60, L'a'));
    EXPECT_EQ(first.ClassInstructorCreatedBy, L"admin");
    // Each side has its own created and modified fields, so the head's date stays empty after the
    // instructor's save.
    EXPECT_EQ(first.SchoolHeadDateCreated, L"");

    user.rightClick("ST-0001").click("Head's comment").toggle("Preset comment", true);
    user.choose("Comment", "An excellent result").click("Save");
    const auto second = stored(2, L"ST-0001");
    EXPECT_EQ(second.ClassInstructorComments, first.ClassInstructorComments);
    EXPECT_TRUE(user.shows("An excellent result"));
    EXPECT_TRUE(user.shows("School Head's Comments last saved by: admin, " + toNarrow(second.SchoolHeadDateModified)));
    // A stored preset comment reopens as plain text: the switch is off and the field holds the
    // words.
    EXPECT_FALSE(user.rightClick("ST-0001").click("Head's comment").isOn("Preset comment"));
    EXPECT_EQ(user.text("Comment"), "An excellent result");

    openAs(SampleSchool::instructor).click("Class Instructor");
    // An empty comment is a change like any other. It clears the text and sets the modifier, while
    // the first writer stays as the creator.
    chooseClass(2).rightClick("ST-0001").click(instructorsComment).type("Comment", "").click("Save");
    const auto third = stored(2, L"ST-0001");
    EXPECT_EQ(third.ClassInstructorComments, L"");
    EXPECT_EQ(third.ClassInstructorCreatedBy, L"admin");
    EXPECT_EQ(third.ClassInstructorModifiedBy, L"Mrs. Grace Moyo (T-01)");
    EXPECT_EQ(third.SchoolHeadComments, L"An excellent result");
}

/// The class instructor saves while the head saves hers: each comment stays.
TEST_F(CommentsTest, ACommentSavedBesideTheOthersKeepsIt)
{
    const std::string row = "WHERE StudentID = 'ST-0001' AND TermID = '" + term(2) + "'";
    const auto headComment = [&] { return scalar("SELECT SchoolHeadComments FROM StudentTermMarkComments02 " + row); };
    chooseClass(2).rightClick("ST-0001").click(instructorsComment).type("Comment", "Mine");
    // The head stores the student's first comment just before this one.
    beforeTheRequestWith("INSERT INTO StudentTermMarkComments02", [&] {
        // The row has the very id that the pending save would insert. The save must therefore add
        // its comment to this row and neither fail nor replace it.
        server.sql("INSERT INTO StudentTermMarkComments02 VALUES ('" +
                   toNarrow(makeTermCommentsId(toWide(term(2)), L"ST-0001", school.classIDs[0])) + "', '" + term(2) +
                   "', 'ST-0001', '" + classID(1) +
                   "', '', '', '', '', '', '', 'Hers', 'head', 'then', 'head', 'then', '', '', '', '')");
    });
    EXPECT_EQ(user.click("Save").page(), "Manage Marks") << user.lastMessage().text;
    EXPECT_EQ(stored(2, L"ST-0001").ClassInstructorComments, L"Mine");
    EXPECT_EQ(headComment(), "Hers");

    // She saves hers between this save's read of the row and its write.
    user.rightClick("ST-0001").click(instructorsComment).type("Comment", "Mine again");
    // The hook waits for the UPDATE, so the head's new text arrives after the save has read the
    // row. Writing back the whole row as read would bring "Hers" back.
    beforeTheRequestWith("UPDATE StudentTermMarkComments02", [&] {
        server.sql("UPDATE StudentTermMarkComments02 SET SchoolHeadComments = 'Hers again' " + row);
    });
    EXPECT_EQ(user.click("Save").page(), "Manage Marks") << user.lastMessage().text;
    EXPECT_EQ(stored(2, L"ST-0001").ClassInstructorComments, L"Mine again");
    EXPECT_EQ(headComment(), "Hers again");

    // Another head changes the same comment while this form is open.
    user.rightClick("ST-0001").click("Head's comment").type("Comment", "Mine");
    // This time both changed the same comment, so one must give way. The refusal names the stored
    // text, and the next Save is measured against that text, or it would be refused again.
    server.sql("UPDATE StudentTermMarkComments02 SET SchoolHeadComments = 'Theirs' " + row);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Comments Failed", "The Head's comment of ST-0001 was changed by another user "
                                                       "meanwhile to \"Theirs\". Nothing is saved: Save again to store "
                                                       "what you typed."));
    EXPECT_EQ(user.text("Comment"), "Mine");
    EXPECT_EQ(headComment(), "Theirs");
    // The refusal is long and quotes a user's text, so the layout is checked while its outcome is
    // on the page.
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    EXPECT_EQ(user.click("Save").page(), "Manage Marks") << user.lastMessage().text;
    EXPECT_EQ(headComment(), "Mine");
}

// An Administrator gives the class to another instructor while its class instructor's form is open, as he stores the
// student's first comment and as he changes it.
TEST_F(CommentsTest, AnInstructorsCommentIsStoredOnlyWhileHeStillLeadsTheClass)
{
    const std::string inClass = " WHERE ClassID = '" + classID(1) + "'";
    // Keeps the real instructor, so that the class can be given back between the two halves of the
    // test.
    const std::string own = scalar("SELECT ClassInstructor FROM Class06" + inClass);
    const auto giveAway = [&] { server.sql("UPDATE Class06 SET ClassInstructor = 'T-99'" + inClass); };
    const auto refused = isMessage("Capturing Comments Failed",
                                   "Another user gave the Class " + classID(1) +
                                       " to another instructor meanwhile, and your clearance level does not permit "
                                       "you to change it any more. Nothing is saved.");
    // Joins the comments of all the student's rows for the term: no row reads as empty text, and a
    // second row would show as "Mine,Mine". It does not filter by class.
    const auto comments = [&] {
        return scalar("SELECT group_concat(ClassInstructorComments) FROM StudentTermMarkComments02 WHERE StudentID "
                      "= 'ST-0001' AND TermID = '" +
                      term(2) + "'");
    };

    openAs(SampleSchool::instructor).click("Class Instructor");
    chooseClass(2).rightClick("ST-0001").click(instructorsComment).type("Comment", "Mine");
    // The class changes hands when the write is already on its way, so a check made on opening the
    // form would come too early. The write itself has to depend on who leads the class.
    beforeTheRequestWith("INSERT INTO StudentTermMarkComments02", giveAway);
    EXPECT_THAT(user.click("Save").lastMessage(), refused);
    EXPECT_EQ(user.text("Comment"), "Mine");
    EXPECT_EQ(comments(), "");
    server.sql("UPDATE Class06 SET ClassInstructor = '" + own + "'" + inClass);
    EXPECT_EQ(user.click("Save").page(), "Manage Marks") << user.lastMessage().text;
    EXPECT_EQ(comments(), "Mine");

    // The row now exists, so this save goes out as an UPDATE. The same rule has to hold on this
    // second path, and the comment stored before must survive the refusal.
    user.rightClick("ST-0001").click(instructorsComment).type("Comment", "Changed");
    beforeTheRequestWith("UPDATE StudentTermMarkComments02", giveAway);
    EXPECT_THAT(user.click("Save").lastMessage(), refused);
    EXPECT_EQ(user.text("Comment"), "Changed");
    EXPECT_EQ(comments(), "Mine");
}

// Another user moves the student, with his comments, to another class while the head's form is open on him.
TEST_F(CommentsTest, ACommentOfAStudentMovedMeanwhileIsNotStoredUnderTheClassHeLeft)
{
    chooseClass(2).rightClick("ST-0001").click("Head's comment").type("Comment", "Mine");
    // The move takes place after the form was opened under the first class. An insert under the
    // old id would leave a comment in a class that no longer lists the student.
    beforeTheRequestWith("INSERT INTO StudentTermMarkComments02", [&] {
        require(moveStudent({L"ST-0001", school.classIDs[0], school.classIDs[1]}, {}, error), error);
    });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Comments Failed", "The Student ST-0001 is no longer listed in the Class " +
                                                           classID(1) +
                                                           ": another user moved or removed the student meanwhile"));
    EXPECT_EQ(user.text("Comment"), "Mine");
    EXPECT_EQ(scalar("SELECT count(*) FROM StudentTermMarkComments02 WHERE StudentID = 'ST-0001' AND ClassID = '" +
                     classID(1) + "'"),
              "0");
}

TEST_F(CommentsTest, OpensOnTheSelectedStudentWhoeverThePaneShows)
{
    state().doubleClickForSettings = true;
    const auto secondsCourses = chooseClass(1).doubleClick("ST-0002").rows("Points");
    // The double click shows the first student and the right click then selects the second without
    // showing her or him. The form must follow the selection, which its list of courses proves, as
    // the two students take different courses.
    user.doubleClick("ST-0001").rightClick("ST-0002").click(instructorsComment);
    EXPECT_EQ(user.rows(), secondsCourses);
    user.type("Comment", "Much improved").click("Save");
    EXPECT_EQ(user.text("Student"), "Łukasz Dvořák (ST-0002)");
    EXPECT_TRUE(user.shows("Much improved"));
}

TEST_F(CommentsTest, TabsThroughOneSideBeforeTheOther)
{
    EXPECT_TRUE(chooseClass(1).select("ST-0001").press("Shift+Tab").focused(byId(marksId::commentsClass)));
    user.rightClick("ST-0001").click(instructorsComment);
    for (const std::string& field : Texts{"Comment", "Preset comment", "Save"}) {
        EXPECT_TRUE(user.focused(field)) << field;
        user.press("Tab");
    }
}

TEST_F(CommentsTest, AutoFillsTheHeadsCommentsOfTheSelectedStudents)
{
    state().doubleClickForSettings = true;
    // The right click falls on a row that is already selected and keeps the selection, so the
    // question speaks of two students.
    chooseClass(2).selectRows({"ST-0001", "ST-0003"}).rightClick("ST-0003").click(autoFill);
    EXPECT_EQ(user.lastMessage().text,
              "Are you sure you would like to auto-fill the Head's comments for the selected 2 students?");
    user.click("Yes");
    EXPECT_THAT(lastNotification(), isMessage("Comments Auto-filled", StartsWith("Head comments for 2 students have")));
    // The second student was not selected and must have no row at all, which an empty MarkID
    // shows.
    EXPECT_EQ(stored(2, L"ST-0002").MarkID, L"");
    EXPECT_TRUE(user.doubleClick("ST-0003").shows("Please arrange to meet the class instructor"));
    EXPECT_THAT(user.screen(), HasSubstr("Head Comments last saved by: admin [autofill], "));

    // The third student's row exists by now, so auto-filling again is an update, and that is what
    // the server is told to refuse.
    refuse("UPDATE ON StudentTermMarkComments02");
    EXPECT_THAT(user.rightClick("ST-0003").click(autoFill).lastMessage().text, testing::EndsWith("selected student?"));
    EXPECT_THAT(user.click("Yes").lastMessage(), isMessage("Auto-Filling Comments Failed", HasSubstr("Refused")));

    // Without comments set for the stream there is nothing to fill in, so this message comes in
    // place of the question.
    ASSERT_OK(CStreamAutoFillComments::deleteStreamAutoFillComments(L"Form 1", error));
    EXPECT_EQ(user.rightClick("ST-0003").click(autoFill).lastMessage().text,
              "Head auto-fill comments have not been set for Form 1");
}

} // namespace
