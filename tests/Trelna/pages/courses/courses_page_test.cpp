/*
 * Drives the Courses page, and the pages reached from it, through a window driver as a user would,
 * then compares the page on show, the last message and the rows stored in the server. The fixture
 * stores two more courses before it opens the page, so each test starts from a list of twelve.
 * Other users and a failing server are played by hooks tied to the text of a request, or by SQL
 * run on the server directly. Steps within a test build on each other, because the selection, the
 * open page and the stored rows carry over.
 */
#include "Trelna/core/executor.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/messages.h"
#include "Trelna/tables/users.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using testing::ElementsAre;
using testing::IsEmpty;
using Texts = WindowDriver::Texts;

namespace {

/// The sample school's ten courses are all listed in its two classes; Latin and Greek are in none.
class CoursesPageTest : public ClientTest {
protected:
    // Four students at two per class give the two classes that the refusal "listed in 2 Classes"
    // counts below.
    CoursesPageTest() : ClientTest{{.students = 4, .studentsPerClass = 2, .termsWithMarks = 0}}
    {
        // Latin's weights are 50 and 30, which make 80 and not 100, so the paper table leaves them
        // blank. It is in no grading scheme.
        require(
            CCourse::insertCourse({L"Latin", L"LAT", {}, false, {{L"A", L"50", L"50"}, {L"B", L"9", L"30"}}}, error),
            error);
        // Greek's one paper carries the full weight of 100, and its scheme Practical is how the
        // tests below reach it through Grading Schemes.
        require(CCourse::insertCourse({L"Greek", L"GRE", L"Practical", false, {{L"A", L"50", L"100"}}}, error), error);
        // The page reads its list as it opens, so both courses have to be stored by now; one
        // stored later shows only after a refresh.
        user.click("Courses");
    }

    // The IDs in the order of the list, for whichever list is open: after a click on Archived
    // these are the archived courses.
    Texts listed() const { return user.column("Course ID", "Course ID"); }
};

TEST_F(CoursesPageTest, ShowsTheOneSelectedCourse)
{
    // Ten courses of the sample school, and Latin and Greek.
    EXPECT_TRUE(user.shows("12 courses"));
    user.select("LAT");
    EXPECT_THAT(user.rows("Paper Name"), ElementsAre(Texts{"A", "50.0", ""}, Texts{"B", "9.0", ""})); // 80 per cent

    // Two rows leave no single course to show, so the selection itself is answered with a message
    // and the details close.
    EXPECT_THAT(user.selectRows({"LAT", "GRE"}).lastMessage(),
                isMessage("Reading Course Failed", "Check to make sure a single Course is selected in the list"));
    EXPECT_FALSE(user.shows("View Analytics"));
    // Both rows are still selected, and the edit button refuses them in words of its own.
    EXPECT_EQ(user.click("Click to edit the selected Course").lastMessage().text,
              "Check to make sure only one Course is selected in the list");

    // With this setting a single click just selects; the details open on a double click, and a
    // refresh closes them again.
    state().doubleClickForSettings = true;
    EXPECT_FALSE(user.select("BIO").shows("View Analytics"));
    EXPECT_TRUE(user.doubleClick("BIO").shows("View Analytics"));
    EXPECT_FALSE(user.click("Refresh this page").shows("View Analytics"));
}

TEST_F(CoursesPageTest, DeletesOnlyCoursesThatNoClassLists)
{
    // A single click opens no details now, so selecting rows here does not bring up the course's
    // papers.
    state().doubleClickForSettings = true;
    user.select("MATH").click("Click to delete the selected Course(s)").click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting Course Failed", "The Course is currently listed in 2 Classes"));

    // One course that both classes list and one that none does, to see that they are judged one by
    // one. Answering No leaves all twelve rows.
    user.selectRows({"MATH", "LAT"}).click("Click to delete the selected Course(s)").click("No");
    EXPECT_EQ(rowCount("Course02"), 12);
    // The selection outlived the No, so the button can be pressed again at once. MATH stays and
    // LAT goes: 12 - 1 = 11.
    user.click("Click to delete the selected Course(s)").click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Course Deleted", "The Course has been deleted successfully!"));
    EXPECT_TRUE(user.shows("11 courses"));
    EXPECT_FALSE(user.shows("LAT"));
}

/// The delete is stored, whatever comes after it: a reply that is lost, or a list that cannot be read again.
TEST_F(CoursesPageTest, ADeleteThatWasStoredIsToldSo)
{
    user.select("LAT");
    // The server carries out the delete but the page hears nothing, so the title can say no more
    // than that there was no reply.
    loseTheReplyTo("DELETE ON Course02", [&] {
        user.click("Click to delete the selected Course(s)").click("Yes");
        EXPECT_EQ(user.lastMessage().title, "Deleting Course: No Reply from the Server");
    });
    EXPECT_FALSE(user.shows("LAT")); // The list, read again, shows that it went.

    user.select("GRE").click("Click to delete the selected Course(s)");
    // Armed once the question is open, so that the read it meets is the one of the list after the
    // delete: GRE is gone by then, and the message joins the success to the reason why the list
    // could not be read.
    beforeTheRequestWith("SELECT * from Course02", [&] { server.stop(); });
    user.click("Yes");
    EXPECT_THAT(
        user.lastMessage(),
        isMessage("Course Deleted", testing::AllOf(testing::StartsWith("The Course has been deleted successfully!"),
                                                   testing::HasSubstr("Trelna cannot reach the server at"))));
    // Counting rows needs the server back. Twelve less LAT and GRE are 10.
    server.start();
    EXPECT_EQ(rowCount("Course02"), 10);
}

/// Another user deletes the course that this list shows.
TEST_F(CoursesPageTest, ACourseThatAnotherUserDeletedIsNamedAsGone)
{
    // The page is not refreshed, so LAT is still in its list; the selection and the edit button
    // each find out when they ask the server for the course.
    server.sql("DELETE FROM Course02 WHERE CourseID = 'LAT'");
    EXPECT_THAT(user.select("LAT").lastMessage(),
                isMessage("Reading Course Failed", "The Course LAT no longer exists"));
    EXPECT_THAT(user.click("Click to edit the selected Course").lastMessage(),
                isMessage("Reading Course Failed", "The Course LAT no longer exists"));
}

/// Another client changes a class after this one found none that lists the course: the course stays where the class
/// lists it by then, for all its students or for some, and goes where it does not.
TEST_F(CoursesPageTest, ACourseThatAClassListsJustBeforeItsDeleteStays)
{
    // A class names a course by its name with the ID in parentheses, so this text has to match the
    // stored Latin exactly.
    const CClass::course latin{L"Latin (LAT)", {.instructorID = L"T-01"}};
    // What the other client does to the class, and what the user is then told. The case that lets
    // the delete through comes last, since it uses up Latin.
    const struct {
        const char* change;
        std::function<void(CClass::classInfo&)> edit;
        std::string message;
    } changes[]{
        {"for all", [&](auto& record) { record.courses.push_back(latin); },
         "The Course is currently listed in 1 Class"},
        {"for some",
         [&](auto& record) {
             // Here the course is paired with the students who take it; a single student is enough
             // for the class to count as listing it.
             record.studentCourses.push_back({latin, {record.students.front()}});
         },
         "The Course is currently listed in 1 Class"},
        {"of another course", [&](auto& record) { record.courses.pop_back(); },
         "The Course has been deleted successfully!"},
    };
    // The class as it was before any case, kept unchanged: the hook edits a copy of it.
    CClass::classInfo stored;
    ASSERT_OK(CClass::readClass(school.classIDs[0], stored, error));
    state().doubleClickForSettings = true;
    for (const auto& [change, edit, message] : changes) {
        SCOPED_TRACE(change);
        // Puts the class back, so that at first no class lists Latin. Otherwise the course would
        // be refused before the delete went out, and the hook would never run.
        ASSERT_OK(CClass::updateClass(stored, {}, error));
        // Runs after the page has looked at the classes and before its delete reaches the server,
        // which is the gap under test.
        beforeTheRequestWith("DELETE FROM Course02", [&] {
            auto record = stored;
            edit(record);
            require(CClass::updateClass(record, {}, error), error);
        });
        EXPECT_EQ(user.select("LAT").click("Click to delete the selected Course(s)").click("Yes").lastMessage().text,
                  message);
        // The two refusals start with "The Course is" and leave the row; "The Course has been
        // deleted" leaves none.
        EXPECT_EQ(rowCount("Course02 WHERE CourseID = 'LAT'"), message.starts_with("The Course is") ? 1 : 0);
    }
}

/// Where other clients change the classes before each delete goes out, the course stays, and the user may try again.
TEST_F(CoursesPageTest, ACourseWhoseClassesKeepChangingIsKeptAndTheUserIsAskedToTryAgain)
{
    int added = 0;
    // Runs before each request, so it looks for the delete among the statements. The new class
    // does not list Latin: that the classes changed at all is enough to hold the delete back. The
    // counter gives each class an ID of its own.
    setBeforeSending([&](const std::vector<std::string>& statements) {
        if (std::ranges::any_of(statements,
                                [](const auto& sql) { return sql.find("DELETE FROM Course02") != std::string::npos; }))
            server.sql("INSERT INTO Class06 (ClassID, ClassYear, Stream, ClassName, Programme, ClassInstructor) "
                       "VALUES ('2030 Form 1 " +
                       std::to_string(++added) + "', '2030', 'Form 1', 'A', 'OL', '')");
    });
    state().doubleClickForSettings = true;
    EXPECT_THAT(user.select("LAT").click("Click to delete the selected Course(s)").click("Yes").lastMessage(),
                isMessage("Deleting Course Failed",
                          "Other users changed what uses it while it was being deleted. Please try again."));
    // One class was added per delete sent, so the page tried three times before it gave up.
    EXPECT_EQ(added, 3);
    EXPECT_EQ(rowCount("Course02 WHERE CourseID = 'LAT'"), 1);

    // With the classes left alone the same clicks succeed, although the three added classes are
    // still there.
    setBeforeSending({});
    user.select("LAT").click("Click to delete the selected Course(s)").click("Yes");
    EXPECT_EQ(rowCount("Course02 WHERE CourseID = 'LAT'"), 0);
}

TEST_F(CoursesPageTest, ArchivesAndRestores)
{
    state().doubleClickForSettings = true;
    // Two selected courses turn the question and the answer into the plural; the single one
    // restored below gets the singular.
    user.selectRows({"LAT", "GRE"}).click("Click to archive the selected Course(s)");
    EXPECT_THAT(user.lastMessage(), isMessage("Archive Course", "Are you sure you would like to archive the Courses?"));
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Courses Archived", "The Courses have been archived successfully!"));
    // Both left the list of current courses: 12 - 2 = 10.
    EXPECT_TRUE(user.shows("10 courses"));

    user.click("Archived").rightClick("GRE").click("Unarchive Course");
    EXPECT_EQ(user.lastMessage().text, "Are you sure you would like to restore the Course?");
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Course Unarchived", "The Course has been restored successfully!"));
    // Just GRE was restored, so LAT is what remains in the archive.
    EXPECT_THAT(listed(), ElementsAre("LAT"));

    // From here the server refuses updates of the table, and its reason has to reach the message.
    refuse("UPDATE ON Course02");
    user.select("LAT").click("Click to unarchive the selected Course(s)").click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Unarchiving Course Failed", testing::HasSubstr("Refused")));
}

TEST_F(CoursesPageTest, KeepsItsListsWhenTheServerIsGone)
{
    server.stop();
    EXPECT_EQ(user.click("Refresh this page").lastMessage().title, "Fetching Course Information Failed");
    // A failed refresh must not empty the list: the twelve rows read earlier stay.
    EXPECT_EQ(listed().size(), 12u);
}

TEST_F(CoursesPageTest, ViewCourseShowsWhatItsEditFormSaved)
{
    user.click("Grading Schemes").select("Practical").doubleClick("Greek (GRE)");
    // Saving returns to View Course, which has to show the new name and not the copy it held
    // before the edit.
    user.click("Edit").type("Paper 1 name", "Homer").click("Save");
    EXPECT_EQ(user.page(), "View Course");
    EXPECT_THAT(user.rows(), ElementsAre(Texts{"Homer", "50.0", "100.0"}));
    EXPECT_EQ(user.click("View Analytics").text("Course"), "Greek (GRE)");
    // The first step back leads from the analytics to View Course, the second from there to
    // Courses.
    EXPECT_EQ(user.click("Go to previous page").click("Go to previous page").page(), "Courses");
}

/// The edit is stored; the server is gone as the Courses page reads the scheme on show again, or as View Course, which
/// shows the course again after it, reads the course.
TEST_F(CoursesPageTest, AnEditFromViewCourseStoredBeforeTheServerWentIsToldSaved)
{
    // The text of the request after which the server stops, and the name typed in that round. The
    // names differ, so the second round cannot pass on what the first one stored.
    for (const auto& [read, paper] : {std::pair{"(CourseGradingScheme = 'Practical') AND (Other1", "Homer"},
                                      std::pair{"SELECT * from CoursesGrading01", "Sappho"}}) {
        SCOPED_TRACE(read);
        user.click("Grading Schemes").select("Practical").doubleClick("Greek (GRE)");
        user.click("Edit").type("Paper 1 name", paper);
        // Armed after the form is open and filled, because opening it reads from the server too.
        stopTheServerAfterTheRequestWith(read);
        EXPECT_THAT(
            user.click("Save").lastMessage(),
            isMessage("Update Successful",
                      testing::AllOf(testing::StartsWith("The Course Greek (GRE) has been updated successfully!"),
                                     testing::HasSubstr("Trelna cannot reach the server at"))));
        EXPECT_EQ(user.page(), "View Course");
        EXPECT_FALSE(user.shows("50.0")); // The course as it was before the edit is not on show.
        // The stored course can be read only with the server back, and the next round needs it as
        // well.
        server.start();
        CCourse::course stored;
        ASSERT_OK(CCourse::readCourse(L"GRE", stored, error));
        EXPECT_EQ(stored.papers.at(0).name, toWide(paper));
        // Back to the Courses page, where the next round looks for Grading Schemes.
        user.click("Go to previous page");
    }
}

TEST_F(CoursesPageTest, ShowsTotalsAndWeightsAsStored)
{
    // Weights of 60 and 40 make 100, so they are shown, unlike Latin's; the total of 12.5 has to
    // keep its half.
    require(CCourse::insertCourse(
                {L"Welsh", L"WEL", L"Practical", false, {{L"A", L"50", L"60"}, {L"B", L"12.5", L"40"}}}, error),
            error);
    // Welsh was stored after the page had read its list, hence the refresh.
    user.click("Refresh this page").select("WEL");
    const std::vector<Texts> stored{{"A", "50.0", "60.0"}, {"B", "12.5", "40.0"}}; // The columns are real.
    EXPECT_EQ(user.rows("Paper Name"), stored);
    user.click("Grading Schemes").select("Practical").doubleClick("Welsh (WEL)");
    EXPECT_EQ(user.page(), "View Course");
    EXPECT_EQ(user.rows(), stored);
}

TEST_F(CoursesPageTest, F5RefreshesAndAltLeftOrTheMouseGoesBack)
{
    // Stored behind the page's back, so that its appearance proves that F5 read the list again.
    require(CCourse::insertCourse({L"Welsh", L"WEL", {}, false, {{L"A", L"50", L"100"}}}, error), error);
    EXPECT_FALSE(user.shows("WEL"));
    EXPECT_TRUE(user.press("F5").shows("WEL"));
    EXPECT_EQ(user.press("Alt+Left").page(), "Tarnwick Trelna");
    EXPECT_EQ(user.click("Courses").pressMouseBack().page(), "Tarnwick Trelna");
}

TEST_F(CoursesPageTest, AnalysesACourseAndArchivesIt)
{
    // In no class, so there is nobody who teaches it either.
    user.select("LAT").click("View Analytics");
    EXPECT_TRUE(user.shows("Course listed in 0 Classes; taken by 0 instructors"));
    EXPECT_FALSE(user.click("None").messageOpen());

    // Both classes give French to some of their students and not to the class as a whole, which
    // makes it exclusively a Student Course.
    user.click("Go to previous page").rightClick("FRE").click("View Course analytic info");
    EXPECT_TRUE(user.shows("Course listed in 2 Classes; taken by 1 instructor"));
    EXPECT_EQ(user.text("Type"), "Exclusively a Student Course");
    EXPECT_THAT(user.column("Course Type"), ElementsAre("Student Course", "Student Course"));

    EXPECT_EQ(user.click("Archive Course").lastMessage().text,
              "Are you sure you would like to archive 'French (FRE)'?");
    EXPECT_EQ(user.click("Yes").lastMessage().title, "Course Archived");
    user.click("Archived").select("FRE").click("View Analytics");
    EXPECT_EQ(user.text("Availability"), "Archived");
    // An archived course offers Unarchive Course in place of this button.
    EXPECT_FALSE(user.shows("Archive Course"));
    EXPECT_EQ(user.click("Unarchive Course").click("Yes").lastMessage().title, "Course Unarchived");
    // Restoring leads back to the archive, which held nothing but FRE.
    EXPECT_THAT(listed(), IsEmpty());
}

/// The course is archived; the Courses page, read again after it, finds the server gone.
TEST_F(CoursesPageTest, AnArchiveFromAnalyticInfoStoredBeforeTheServerWentIsToldSo)
{
    user.select("LAT").click("View Analytics").click("Archive Course");
    // The server goes only after the update, so the archiving is stored and what fails is the
    // reading of the list.
    stopTheServerAfterTheRequestWith("UPDATE Course02");
    EXPECT_THAT(
        user.click("Yes").lastMessage(),
        isMessage("Course Archived", testing::AllOf(testing::StartsWith("The Course has been archived successfully!"),
                                                    testing::HasSubstr("Trelna cannot reach the server at"))));
    server.start();
    // Other1 holds 1 for an archived course.
    EXPECT_EQ(scalar("SELECT Other1 FROM Course02 WHERE CourseID = 'LAT'"), "1");
}

TEST_F(CoursesPageTest, ArchivingFromTheCoursePickerReturnsThere)
{
    // Reaches the same analytics page through the course picker of a new class, to see that
    // archiving returns to where the user came from and not to Courses.
    user.click("Go to previous page").click("Classes").click("Manage Classes").click("Click to add a new class");
    user.click("Click to add a Course to the Class").click("Click to select a Course");
    user.select("LAT").click("View Analytics").click("Archive Course");
    EXPECT_EQ(user.click("Yes").lastMessage().title, "Course Archived");
    EXPECT_EQ(user.page(), "Select Course");
}

TEST_F(CoursesPageTest, AnInstructorSeesOnlyOwnCoursesAndMayEditThem)
{
    // Archived before the instructor signs in: MATH is a course of his and LAT is not, which tells
    // the two apart in the archive below.
    ASSERT_OK(CCourse::setCourseArchived(L"MATH", true, error) && CCourse::setCourseArchived(L"LAT", true, error));
    signIn(SampleSchool::instructor).click("Courses");
    // The ten sample courses without the archived MATH; Latin and Greek are in none of his
    // classes.
    EXPECT_TRUE(user.shows("9 courses"));
    EXPECT_FALSE(user.shows("Click to add a new Course"));
    EXPECT_FALSE(user.select("BIO").click("View Analytics").shows("Archive Course"));

    // The scheme lists Greek to him, but opening it is refused, since the course is not his.
    user.click("Go to previous page").click("Grading Schemes").select("Practical").doubleClick("Greek (GRE)");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Reading Course Failed", "Your clearance level does not permit access to this feature"));

    user.click("Archived");
    EXPECT_THAT(listed(), ElementsAre("MATH"));
    EXPECT_THAT(user.rightClick("MATH").menuItems(), ElementsAre("Edit Course"));
    user.click("Edit Course").type("Paper 1 name", "Algebra").click("Save");
    // Name and archive mark are read as one text: "Algebra" and "1", so the edit was stored and
    // the course stayed archived.
    EXPECT_EQ(scalar("SELECT PaperName01 || Other1 FROM Course02 WHERE CourseID = 'MATH'"), "Algebra1");
}

/// An Instructor's edit of a course is stored only while a class still gives him the course, as it is written.
TEST_F(CoursesPageTest, AnInstructorWhoseClassesAnotherUserTookMeanwhileCannotEditTheirCourse)
{
    ASSERT_OK(CCourse::setCourseArchived(L"BIO", true, error));
    signIn(SampleSchool::instructor).click("Courses").click("Archived");
    user.rightClick("BIO").click("Edit Course").type("Paper 1 name", "Cells");
    // Takes the classes and their courses away after the form was opened and as the update goes
    // out, so the check made on opening no longer holds.
    beforeTheRequestWith("UPDATE Course02",
                         [&] { server.sql("UPDATE Class06 SET ClassInstructor = 'T999', Courses = ''"); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Course Failed",
                          testing::AllOf(testing::StartsWith("Another user gave the Class "),
                                         testing::HasSubstr(" or its Course Biology (BIO) to another instructor "
                                                            "meanwhile, and your clearance level does not permit you "
                                                            "to change the Course any more. Nothing is saved."))));
    EXPECT_EQ(user.page(), "Edit Course");
    EXPECT_NE(scalar("SELECT PaperName01 FROM Course02 WHERE CourseID = 'BIO'"), "Cells");

    // Now that no class gives him the course, the save is refused as it starts.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Course Failed", "Your clearance level does not permit access to this feature"));
}

TEST_F(CoursesPageTest, AnInstructorIsClearedOnlyForOwnRecords)
{
    CClass::classInfo taught;
    ASSERT_OK(CClass::readClass(school.classIDs[0], taught, error));
    // Asks again on each call, for whoever is signed in then: the class, one of its students, and
    // its instructor.
    const auto isCleared = [&] {
        return std::vector{checkClassClearance(state(), taught.classID, error),
                           checkStudentClearance(state(), taught.students[0].studentID, error),
                           checkInstructorClearance(state(), taught.classInstructor.instructorID, error)};
    };
    EXPECT_THAT(isCleared(), testing::Each(true));
    signIn(SampleSchool::instructor);
    EXPECT_THAT(isCleared(), testing::Each(true));

    // An instructor whose ID T999 belongs to no class here, so none of the three records is his.
    ASSERT_OK(CUser::insertUser(L"newcomer", password, positionName(userPosition::instructor), L"T999", error));
    signIn(L"newcomer");
    EXPECT_THAT(isCleared(), testing::Each(false));
    // The checks in the braces run from left to right, so this is the reason left by the last of
    // them.
    EXPECT_EQ(error, noClearance);
}

} // namespace
