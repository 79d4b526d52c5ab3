/*
 * Drives the instructor list, the profile form and the analytic page through a simulated user, and
 * compares what the window says with what the database holds. The fixture has opened the list
 * before a test body starts; a test that signs in as somebody else has to open it again. Changes
 * by other users are made with direct SQL or table calls, either between two clicks or, through
 * beforeTheRequestWith, at the moment when the client's own write is due. The tests then look for
 * three things: the message, the page that stays open with its typed text, and the stored rows.
 */
#include "Trelna/pages/common/messages.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/users.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using Texts = WindowDriver::Texts;

namespace {

// These texts name the list's tools. The analytic page and the context menus offer the same
// actions under shorter labels such as "Archive Instructor", so a test that clicks one does not
// cover the other.
constexpr const char* archiveTool = "Click to archive the selected instructor(s)";
constexpr const char* deleteTool = "Click to delete the selected instructor(s)";
const auto refused = isMessage("Reading Instructor Failed", toNarrow(noClearance));

/// T-01 to T-10 teach one course each in both classes, which T-01 and T-02 lead. T-01 and T-12 have accounts.
class InstructorListsTest : public ClientTest {
protected:
    // Four students at two per class give the two classes that the analytic tests index as
    // classIDs[0] and classIDs[1].
    InstructorListsTest() : ClientTest{{.students = 4, .studentsPerClass = 2, .termsWithMarks = 0}} { open(); }

    // Gives the driver back so that a check can follow in the same expression, as in
    // open().shows(...).
    WindowDriver& open() { return user.click("Instructors").click("Instructor Profile(s)"); }
    Texts listed() const { return user.column("Instructor ID"); }

    std::string archivedIds()
    {
        // An archived instructor has InstrInfo2 = '1'. With nobody archived, group_concat gives
        // NULL, which the tests expect to arrive here as an empty text.
        return scalar("SELECT group_concat(InstructorID) FROM Instructors01 WHERE InstrInfo2 = '1'");
    }
};

TEST_F(InstructorListsTest, ShowsTheOneSelectedInstructor)
{
    // Two places refuse with this same text but under different titles: the selection of several
    // rows says "Reading Instructors Failed", the analytic tool "Reading Instructor Failed".
    const std::string notSingle = "Check to make sure a single Instructor is selected in the list";
    EXPECT_FALSE(user.click("Click to edit the selected instructor").messageOpen());
    EXPECT_TRUE(user.select("T-03").shows("View Analytics"));
    EXPECT_THAT(user.selectRows({"T-03", "T-04"}).lastMessage(), isMessage("Reading Instructors Failed", notSingle));
    EXPECT_FALSE(user.shows("View Analytics"));
    EXPECT_THAT(user.click("Click to analytic info for the selected instructor").lastMessage(),
                isMessage("Reading Instructor Failed", notSingle));

    // From here a plain selection no longer brings up the profile; a double click does, and a
    // refresh takes it away again.
    state().doubleClickForSettings = true;
    EXPECT_FALSE(user.select("T-05").shows("View Analytics"));
    EXPECT_TRUE(user.doubleClick("T-05").shows("View Analytics"));
    EXPECT_FALSE(user.click("Refresh this page").shows("View Analytics"));

    server.stop();
    EXPECT_EQ(user.click("Refresh this page").lastMessage().title, "Fetching Instructors Information Failed");
    // A refresh that fails leaves the rows of the last successful read on the page, so the count
    // is still 12.
    EXPECT_TRUE(user.shows("12 instructors"));
}

// Another user deletes the instructor that the list shows: each way to the profile names him as gone.
TEST_F(InstructorListsTest, AnInstructorThatAnotherUserDeletedIsNamedAsGone)
{
    user.select("T-11");
    // The row goes behind the client's back, so the list still offers T-11 and the client can
    // notice his absence no sooner than when it reads him for the profile.
    server.sql("DELETE FROM Instructors01 WHERE InstructorID = 'T-11'");
    const auto gone = isMessage("Reading Instructor Failed", "The Instructor T-11 no longer exists");
    EXPECT_THAT(user.click("Click to edit the selected instructor").lastMessage(), gone);
    EXPECT_THAT(user.click("Click to analytic info for the selected instructor").lastMessage(), gone);
    EXPECT_EQ(user.page(), "Instructor Profile(s)");
}

TEST_F(InstructorListsTest, ArchivesAndRestores)
{
    // With the setting off, selecting two rows raises a message of its own, as
    // ShowsTheOneSelectedInstructor shows. Turning it on keeps that message out of the ones
    // checked here.
    state().doubleClickForSettings = true;
    EXPECT_THAT(
        user.click(archiveTool).lastMessage(),
        isMessage("Archiving Instructor Failed", "Check to make sure at least one Instructor is selected in the list"));
    user.selectRows({"T-01", "T-02"}).click(archiveTool).click("No");
    EXPECT_EQ(archivedIds(), "");
    // The tool is clicked without a new selection: answering "No" has to leave both rows selected
    // as well as unarchived.
    EXPECT_THAT(user.click(archiveTool).click("Yes").lastMessage(),
                isMessage("Instructors Archived", "The Instructors have been archived successfully!"));
    // 12 instructors less the 2 archived.
    EXPECT_TRUE(user.shows("10 instructors"));

    user.click("Archived").rightClick("T-01").click("Edit Instructor").click("Save");
    // Saving the profile of an archived instructor must not restore him, so both IDs are still
    // there after the Save.
    EXPECT_EQ(archivedIds(), "T-01,T-02");
    EXPECT_THAT(user.rightClick("T-02").click("Unarchive Instructor").lastMessage(),
                isMessage("Unarchive Instructor", "Are you sure you would like to unarchive the Instructor?"));
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Instructor Unarchived", "The Instructor has been restored successfully!"));
    EXPECT_THAT(listed(), ElementsAre("T-01"));
}

TEST_F(InstructorListsTest, DeletesOnlyInstructorsWhoAreNotInUse)
{
    state().doubleClickForSettings = true;
    // Each row has a different kind of use: T-01 has all three, T-10 just a course and T-12 just
    // an account. Between them they also cover the singular and plural wording, such as "1 User"
    // and "0 Users".
    const std::pair<const char*, std::string> uses[]{
        {"T-01", "1 User. This Instructor teaches 1 Course and is a Class Instructor in 1 Class"},
        {"T-10", "0 Users. This Instructor teaches 1 Course and is a Class Instructor in 0 Classes"},
        {"T-12", "1 User. This Instructor teaches 0 Courses and is a Class Instructor in 0 Classes"}};
    for (const auto& [instructorID, use] : uses)
        EXPECT_THAT(
            user.select(instructorID).click(deleteTool).click("Yes").lastMessage(),
            isMessage("Deleting Instructor Failed", "The Instructor's credentials are currently used by " + use));
    // With several selected and all of them in use, no message is left open. That neither was
    // deleted follows from the row count at the end.
    EXPECT_FALSE(user.selectRows({"T-01", "T-12"}).click(deleteTool).click("Yes").messageOpen());

    user.selectRows({"T-11", "T-12"}).click(archiveTool).click("Yes").lastMessage();
    // A mixed selection: T-11 has no use and goes, T-12 has an account and stays. The message is
    // in the singular because it counts the one deleted, not the two selected.
    user.click("Archived").selectRows({"T-11", "T-12"}).click(deleteTool).click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Instructor Deleted", "The Instructor has been deleted successfully!"));
    EXPECT_THAT(listed(), ElementsAre("T-12"));
    // 12 rows less T-11, which also proves that the refused deletes above removed nothing.
    EXPECT_EQ(rowCount("Instructors01"), 11);
}

/// Another client gives T-11 a use after this one counted none: he stays, and the refusal counts what he has by then.
TEST_F(InstructorListsTest, AnInstructorWhoIsGivenAUseJustBeforeHisDeleteStays)
{
    CClass::classInfo stored;
    ASSERT_OK(CClass::readClass(school.classIDs[0], stored, error));
    const auto changeClass = [&](auto edit) {
        // The inner function runs long after changeClass has returned, so it holds its own copy of
        // edit; a reference to the parameter would dangle. It edits a copy of stored, so the cases
        // do not build on one another.
        return [&, edit] {
            auto record = stored;
            edit(record);
            require(CClass::updateClass(record, {}, error), error);
        };
    };
    const struct {
        const char* use;
        std::function<void()> give;
        std::string counted;
    } uses[]{
        {"an account", [&] { require(CUser::insertUser(L"t11", password, L"Teacher", L"T-11", error), error); },
         "1 User. This Instructor teaches 0 Courses and is a Class Instructor in 0 Classes"},
        {"a class", changeClass([](auto& record) { record.classInstructor.instructorID = L"T-11"; }),
         "0 Users. This Instructor teaches 0 Courses and is a Class Instructor in 1 Class"},
        {"a course for some", changeClass([](auto& record) {
             // Teaching some of a class counts as a course and not as leading the class, hence 1
             // Course and 0 Classes below.
             record.studentCourses.push_back({{L"French (FRE)", {.instructorID = L"T-11"}}, {record.students.front()}});
         }),
         "0 Users. This Instructor teaches 1 Course and is a Class Instructor in 0 Classes"},
    };
    state().doubleClickForSettings = true;
    for (const auto& [use, give, counted] : uses) {
        SCOPED_TRACE(use);
        // The use appears when the delete request is due, so a count made earlier cannot catch it:
        // the condition has to hold in the delete itself.
        beforeTheRequestWith("DELETE FROM Instructors01", give);
        EXPECT_THAT(
            user.select("T-11").click(deleteTool).click("Yes").lastMessage(),
            isMessage("Deleting Instructor Failed", "The Instructor's credentials are currently used by " + counted));
        EXPECT_EQ(rowCount("Instructors01 WHERE InstructorID = 'T-11'"), 1);
        // Both kinds of use are undone after each round, whichever was given. In the second and
        // third rounds there is no account t11, and deleteUser still has to report success.
        ASSERT_OK(CUser::deleteUser(L"t11", error));
        ASSERT_OK(CClass::updateClass(stored, {}, error));
    }
    // With the uses gone the same clicks succeed, so the refusals above came from the uses and not
    // from T-11 himself.
    user.select("T-11").click(deleteTool).click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Instructor Deleted", "The Instructor has been deleted successfully!"));
}

TEST_F(InstructorListsTest, TheCommandsTestThePositionThemselves)
{
    user.select("T-11").click("View Analytics");
    // The position changes without a new sign-in, so the page is not built again. What is tested
    // is the check inside each command, not the hiding of its button.
    state().userPositionName = positionName(userPosition::instructor); // The buttons are there already.
    EXPECT_FALSE(user.click("Archive Instructor").messageOpen());
    user.click("Go to previous page");
    for (const char* tool : {archiveTool, deleteTool, "Click to add a new instructor"}) {
        EXPECT_FALSE(user.click(tool).messageOpen()) << tool;
        EXPECT_EQ(user.page(), "Instructor Profile(s)");
    }
}

TEST_F(InstructorListsTest, AnInstructorSeesHisColleaguesAndEditsOnlyHimself)
{
    // T-10 teaches a course and T-11 teaches none, so that the archived list below can tell the
    // two apart.
    ASSERT_OK(CInstructor::setInstructorArchived(L"T-10", true, error));
    ASSERT_OK(CInstructor::setInstructorArchived(L"T-11", true, error));
    signIn(SampleSchool::instructor);
    // 12 less the archived T-10 and T-11 and less T-12, who neither teaches nor leads a class.
    // T-11 is missing from the archived list further down for the same reason.
    EXPECT_TRUE(open().shows("9 instructors"));
    EXPECT_THAT(listed(), Not(Contains("T-12")));
    EXPECT_FALSE(user.shows("Click to add a new instructor"));
    EXPECT_THAT(user.rightClick("T-02").menuItems(), ElementsAre("Edit Instructor", "View Analytic info"));
    // The menu offers the edit for a colleague too; the refusal comes when it is chosen. His own
    // row, T-01, opens the form.
    EXPECT_THAT(user.click("Edit Instructor").lastMessage(), refused);
    EXPECT_EQ(user.rightClick("T-01").click("Edit Instructor").page(), "Edit Instructor");

    EXPECT_EQ(user.click("Save").click("View Analytics").page(), "Instructor Analytic Info");
    EXPECT_FALSE(user.shows("Archive Instructor"));
    user.click("Go to previous page").click("Archived");
    EXPECT_THAT(listed(), ElementsAre("T-10"));
    EXPECT_EQ(user.select("T-10").click("View Analytics").text("Availability"), "Archived");
    EXPECT_FALSE(user.shows("Unarchive Instructor"));

    // The search is another way to a colleague's profile and has to end in the same refusal as the
    // list.
    EXPECT_THAT(user.type("Search", "T-02").press("Enter").doubleClick("Instructor").lastMessage(), refused);
}

// The Administrator gives the Instructor's account to another instructor as he saves his own profile.
TEST_F(InstructorListsTest, AnInstructorSavesHisProfileOnlyWhileHisAccountIsStillHis)
{
    signIn(SampleSchool::instructor);
    open().rightClick("T-01").click("Edit Instructor").type("Surname", "Moved");
    ASSERT_EQ(user.page(), "Edit Instructor") << user.lastMessage().text;
    // The form opened while the account was still his, so the refusal has to come from the update
    // itself.
    beforeTheRequestWith("UPDATE Instructors01", [&] {
        server.sql("UPDATE User02 SET UserInstructorID = 'T-02' WHERE UserID = '" + toNarrow(SampleSchool::instructor) +
                   "'");
    });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating Instructor Failed",
                          "Another user gave your account to another instructor meanwhile, and your clearance level "
                          "does not permit you to change the profile of the Instructor T-01 any more. Nothing is "
                          "saved."));
    EXPECT_EQ(user.page(), "Edit Instructor");
    EXPECT_EQ(user.text("Surname"), "Moved");
    EXPECT_NE(scalar("SELECT Surname FROM Instructors01 WHERE InstructorID = 'T-01'"), "Moved");

    // Once the account is his again, the same open form saves what was typed before: a refusal
    // must not use up the form or its text.
    server.sql("UPDATE User02 SET UserInstructorID = 'T-01' WHERE UserID = '" + toNarrow(SampleSchool::instructor) +
               "'");
    user.click("Save");
    EXPECT_EQ(scalar("SELECT Surname FROM Instructors01 WHERE InstructorID = 'T-01'"), "Moved");
}

TEST_F(InstructorListsTest, TheAnalyticInfoListsClassesCoursesAndAccountsAndArchives)
{
    user.rightClick("T-01").click("View Analytic info");
    // T-01 leads the first class and teaches in both, so the first row names both roles and the
    // second just one.
    EXPECT_THAT(user.rows("Class ID"),
                ElementsAre(Texts{"1", toNarrow(school.classIDs[0]), "Class and Course Instructor"},
                            Texts{"2", toNarrow(school.classIDs[1]), "Course Instructor"}));
    EXPECT_THAT(user.rows("User Account"), ElementsAre(Texts{"1", "teacher", "Instructor"}));
    EXPECT_THAT(user.column("Course", "Course"), Contains("Mathematics (MATH)"));
    EXPECT_EQ(user.doubleClick("Course Instructor").page(), "View Class");
    user.click("Go to previous page");

    // The database now rejects the update. The page must go on showing the stored state, not the
    // one asked for.
    refuse("UPDATE ON Instructors01");
    EXPECT_EQ(user.click("Archive Instructor").click("Yes").lastMessage().title, "Archiving Instructor Failed");
    EXPECT_EQ(user.text("Availability"), "Readily available");
    stopRefusing();
    EXPECT_EQ(user.click("Archive Instructor").click("Yes").lastMessage().title, "Instructor Archived");
    // Having come from the list, the page returns there after the change: 12 less T-01.
    EXPECT_TRUE(user.shows("11 instructors"));

    // Reached from elsewhere, the page stays and shows the change.
    user.type("Search", "T-01").press("Enter").doubleClick("Instructor").click("View Analytics");
    user.click("Unarchive Instructor").click("Yes").lastMessage();
    EXPECT_EQ(user.text("Availability"), "Readily available");
    EXPECT_EQ(archivedIds(), "");
}

TEST_F(InstructorListsTest, ACoursesAnalyticInfoLeadsToItsInstructors)
{
    signIn(SampleSchool::registrar).click("Courses").select("MATH").click("View Analytics");
    EXPECT_EQ(user.click("Click to view Instructor Info").page(), "View Instructor");
    EXPECT_EQ(user.text("Instructor ID"), "T-01");

    // Two steps back, over the instructor's page and the course's analytic page, lead to the
    // course list again.
    user.click("Go to previous page").click("Go to previous page").select("BIO").click("View Analytics");
    const std::string teacher = user.column("Instructor").front();
    user.rightClick(toNarrow(school.classIDs[0])).click("View Instructor");
    // The column's text ends with the surname and the ID in brackets, so both are compared with
    // the page that the row leads to.
    EXPECT_THAT(teacher, testing::EndsWith(user.text("Surname") + " (" + user.text("Instructor ID") + ")"));
}

} // namespace
