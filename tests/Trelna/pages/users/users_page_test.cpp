/*
 * Drives the Users page of a client through creating accounts, changing passwords and deleting
 * accounts. A test fills the form through the window driver, presses a button and reads the
 * message that opens; signsIn() then checks, past the page, which password the server holds. Many
 * tests slip another client's change, a lost reply or a stopping server in between the click and
 * its answer, so these hooks are set up before the click or wrapped around it. The sample accounts
 * are admin, who is signed in at first, principal, office and teacher.
 */
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/users.h"
#include "platform/Keyrate/keyrate.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The three passwords fall into different classes: this one is accepted for all four positions,
// the fair one only for an Instructor and after a warning, and the weak one is refused even there.
const std::string strong = "quiet-heron-atlas";
const std::string fair = "heron42";
const std::string weak = "password";

constexpr const char* addTool = "Click to add a new user";
constexpr const char* deleteTool = "Click to delete the selected user(s)";
constexpr const char* linkToggle = "Select whether this user is also an instructor";
constexpr const char* instructorBox = "Instructor Credentials:";

class UsersPageTest : public ClientTest {
protected:
    UsersPageTest()
    {
        // The instructor whom the link tests choose; the box offers her as title, names and ID,
        // "Ms. Ada Banda (T1)".
        CInstructor::insertInstructor({L"T1", L"Ms.", L"Ada", L"Banda"}, {}, error);
        user.click("Admin").click("Users");
    }

    // Types the password into both boxes and presses the button; the other fields have to be
    // filled before. Tests that press "Create Account" directly rely on the form still holding the
    // passwords of an earlier try.
    WindowDriver& create(const std::string& password)
    {
        return user.type("Password:", password).type("Confirm Password:", password).click("Create Account");
    }

    // Works on the account that the page shows. For the signed-in one, "Current Password:" has to
    // be typed first.
    WindowDriver& changeTo(const std::string& password)
    {
        return user.type("New Password:", password).type("Confirm New Password:", password).click("Change Password");
    }

    // Asks the server's table instead of the page, so tests that stop the server start it again
    // before they call this.
    bool signsIn(const std::wstring& name, const std::string& password)
    {
        return CUser::checkCredentials(name, toWide(password), error);
    }
};

TEST_F(UsersPageTest, AddsAUserOfEachClearanceWhoThenSeesWhatIsTheirs)
{
    // The literals become strings here, so that the comparisons with position below compare text
    // and not pointers.
    for (const std::string position : {"Administrator", "Head", "Registrar", "Instructor"}) {
        SCOPED_TRACE(position);
        const bool teaches = position == "Instructor";
        const std::string name = "new " + position;
        // The round before ended signed in as the account it made, so each round goes back to the
        // administrator.
        signIn(SampleSchool::administrator).click("Admin").click("Users").click(addTool);
        // The "?" is typed but does not arrive: "new Head?" is listed, and signs in, as "new
        // Head".
        user.type("Username:", name + "?").choose("Position:", position);
        if (teaches)
            user.choose(instructorBox, "Ms. Ada Banda (T1)");
        EXPECT_THAT(create(strong).lastMessage(),
                    isMessage("User Added", "The User Account has been created successfully!"));
        EXPECT_THAT(user.rows(), Contains(ElementsAre(testing::_, name, position, teaches ? "T1" : "")));

        client.signIn(toWide(name), toWide(strong)).click("Click to access your user profile");
        EXPECT_EQ(user.text("Position"), position);
        EXPECT_EQ(user.shows("Ms. Ada Banda (T1)"), teaches);
        // Besides the two tools, the name of another account stands for the list of users, which
        // the other three positions do not see.
        for (const char* forAdministrators : {addTool, deleteTool, "principal"})
            EXPECT_EQ(user.shows(forAdministrators), position == "Administrator") << forAdministrators;
    }
}

TEST_F(UsersPageTest, AnInstructorsAccountAlwaysBelongsToAnInstructor)
{
    EXPECT_FALSE(user.click(addTool).enabled(instructorBox));
    user.type("Username:", "ada").choose("Position:", "Instructor");
    // An Instructor's account needs its link, so the toggle is locked while that position is
    // chosen.
    EXPECT_FALSE(user.enabled(linkToggle));
    EXPECT_EQ(create(strong).lastMessage().text, "Please select the User's Instructor Credentials");

    // With the position Head the link stays on but may be switched off; the instructor chosen
    // before is then not stored, and the last column stays empty.
    user.choose(instructorBox, "Ms. Ada Banda (T1)").choose("Position:", "Head");
    EXPECT_TRUE(user.isOn(linkToggle));
    user.toggle(linkToggle, false).click("Create Account").lastMessage();
    EXPECT_THAT(user.rows(), Contains(ElementsAre(testing::_, "ada", "Head", "")));

    user.click(addTool);
    // The three texts are joined, so one comparison shows that the form opens empty after the last
    // creation.
    EXPECT_EQ(user.text("Username:") + user.text("Position:") + user.text("Password:"), "");
    EXPECT_FALSE(user.enabled("Create Account"));
}

TEST_F(UsersPageTest, AFailedCreationKeepsTheFormForAnotherTry)
{
    user.click(addTool);
    // The form names one problem at a time: first the missing name, then the position, then a name
    // that is taken. The passwords are typed only here and serve for all the later tries.
    EXPECT_THAT(create(strong).lastMessage(), isMessage("Failed to Create Account", "Please enter a username"));
    user.type("Username:", "office");
    EXPECT_EQ(user.click("Create Account").lastMessage().text, "Please select the User's position");
    user.choose("Position:", "Head");
    EXPECT_EQ(user.click("Create Account").lastMessage().text, "The user name office is taken");

    user.type("Username:", "deputy");
    server.stop();
    EXPECT_THAT(user.click("Create Account").lastMessage(),
                isMessage("Failed to Create Account", HasSubstr("Please check that Trelna Server is running")));
    server.start();
    // Nothing is typed again after the restart: the entries outlived the failed request.
    EXPECT_EQ(user.click("Create Account").lastMessage().title, "User Added");
    EXPECT_TRUE(signsIn(L"deputy", strong));
}

TEST_F(UsersPageTest, AnAccountStoredJustBeforeTheServerWentIsToldCreated)
{
    user.click(addTool).type("Username:", "deputy").choose("Position:", "Head");
    // The INSERT is still served and the server stops after it, so the account is stored while the
    // page's next request, to read it back, fails.
    stopTheServerAfterTheRequestWith("INSERT");
    const auto told = create(strong).lastMessage();
    EXPECT_EQ(told.title, "User Added");
    EXPECT_THAT(told.text, HasSubstr("The User Account has been created successfully!"));
    EXPECT_THAT(told.text, HasSubstr("could not read it back"));
    EXPECT_EQ(user.page(), "Users");
    server.start();
    EXPECT_TRUE(signsIn(L"deputy", strong));

    // Not shown it, the user creates it again: it is the one stored, not another's of the same name.
    user.click(addTool).type("Username:", "deputy").choose("Position:", "Head");
    EXPECT_EQ(create(strong).lastMessage().title, "User Added");
    EXPECT_THAT(user.column("Username"), Contains("deputy"));
}

TEST_F(UsersPageTest, AnotherUsersPasswordSetAgainAfterALostReplyIsToldChanged)
{
    user.select("principal");
    WindowDriver::Message lost;
    // The button is pressed while the reply is being lost; the message is kept outside the
    // callback for the checks that follow.
    loseTheReplyTo("UPDATE ON User02", [&] { lost = changeTo(strong).lastMessage(); });
    EXPECT_EQ(lost.title, "Change Password: No Reply from the Server");
    EXPECT_THAT(lost.text, HasSubstr("press the same button again, and it is stored only once"));
    // Pressed again with the boxes as they were: the repeat of a change that was already stored
    // counts as success.
    EXPECT_THAT(user.click("Change Password").lastMessage(),
                isMessage("Password Changed", "The password has been updated successfully!"));
    EXPECT_TRUE(signsIn(L"principal", strong));
}

TEST_F(UsersPageTest, AnAccountThatAnotherUserStoredMeanwhileIsToldAndListed)
{
    user.click(addTool).type("Username:", "deputy").choose("Position:", "Head");
    // This account differs from the form's in password and position, so it cannot pass for the
    // form's own earlier try, which would be told as created.
    ASSERT_OK(CUser::insertUser(L"deputy", L"theirs", L"Registrar", L"", error));
    EXPECT_THAT(
        create(strong).lastMessage(),
        isMessage("Failed to Create Account", HasSubstr("The User deputy was stored by another user meanwhile")));
    EXPECT_EQ(user.text("Username:"), "deputy");
    // The other user's password still holds, so the refused creation overwrote nothing.
    EXPECT_TRUE(signsIn(L"deputy", "theirs"));
    user.click("Go to previous page");
    EXPECT_THAT(user.rows(), Contains(ElementsAre(testing::_, "deputy", "Registrar", "")));

    // A Create whose reply was lost, though the server stored its account, is told that it was made when pressed again.
    user.click(addTool).type("Username:", "second").choose("Position:", "Head");
    loseTheReplyTo("INSERT ON User02",
                   [&] { EXPECT_EQ(create(strong).lastMessage().title, "Create Account: No Reply from the Server"); });
    EXPECT_EQ(user.click("Create Account").lastMessage().title, "User Added");
    EXPECT_TRUE(signsIn(L"second", strong));
}

/// Another user deletes the instructor while the form offers him: no account is left linked to nobody.
TEST_F(UsersPageTest, AnAccountIsNotLinkedToAnInstructorDeletedMeanwhile)
{
    user.click(addTool).type("Username:", "ada").choose("Position:", "Instructor");
    user.choose(instructorBox, "Ms. Ada Banda (T1)");
    // The instructor goes just before the INSERT, when the form has already accepted her as
    // chosen. The refusal therefore has to come with the storing itself.
    beforeTheRequestWith("INSERT INTO User02", [&] { ASSERT_OK(CInstructor::deleteInstructor(L"T1", error)); });
    EXPECT_THAT(create(strong).lastMessage(),
                isMessage("Failed to Create Account", "The Instructor T1 no longer exists"));
    // One joined text checks that both the name and the chosen instructor are kept.
    EXPECT_EQ(user.text("Username:") + " " + user.text(instructorBox), "ada Ms. Ada Banda (T1)");
    EXPECT_FALSE(signsIn(L"ada", strong));
}

/// Another user archives the instructor while the form offers him: the account is not made, and the form keeps what
/// was typed, so that another instructor may be chosen.
TEST_F(UsersPageTest, AnAccountIsNotLinkedToAnInstructorArchivedMeanwhile)
{
    // Stored before the form opens, so that there is a second instructor to turn to after the
    // refusal.
    ASSERT_OK(CInstructor::insertInstructor({L"T2", L"Mr.", L"Ben", L"Phiri"}, {}, error) == Inserted::all);
    user.click(addTool).type("Username:", "ada").choose("Position:", "Instructor");
    user.choose(instructorBox, "Ms. Ada Banda (T1)");
    beforeTheRequestWith("INSERT INTO User02",
                         [&] { ASSERT_OK(CInstructor::setInstructorArchived(L"T1", true, error)); });
    EXPECT_THAT(create(strong).lastMessage(),
                isMessage("Failed to Create Account",
                          "The Instructor T1 was archived by another user meanwhile, and an account belongs only to an "
                          "instructor who is not archived. Nothing is saved: please choose another one."));
    EXPECT_EQ(user.text("Username:") + " " + user.text(instructorBox), "ada Ms. Ada Banda (T1)");
    EXPECT_FALSE(signsIn(L"ada", strong));

    // Only the instructor is chosen anew; name, position and passwords come from the first try.
    // The link read back below must be T2, not the archived T1.
    user.choose(instructorBox, "Mr. Ben Phiri (T2)");
    EXPECT_EQ(user.click("Create Account").lastMessage().title, "User Added");
    std::wstring linked;
    ASSERT_OK(CUser::readUserInstructorId(L"ada", linked, error));
    EXPECT_EQ(linked, L"T2");
}

TEST_F(UsersPageTest, ThePasswordMustSuitTheAccountsPosition)
{
    // Guards the test's own data: the expectations below hold for a strength from 30 up to, but
    // not including, 50. A change in how strength is reckoned fails here first, and not in the
    // messages.
    ASSERT_THAT(CKeyrate::PasswordStrength(L"teacher", toWide(fair)), testing::AllOf(testing::Ge(30), testing::Lt(50)));
    // This box belongs to the signed-in account, so it is filled before another row is selected.
    user.type("Current Password:", toNarrow(password));
    // Each row holds the account, the password tried and the end of the message. The first row
    // spells out its type so that the others can be plain braces. For example, "heron42" for
    // office must end in " for a Registrar account", while "password" is too weak for teacher with
    // no position named.
    for (const auto& [name, tried, ending] : {std::tuple<const char*, std::string, std::string>{"teacher", weak, ""},
                                              {"admin", fair, " for an Administrator account"},
                                              {"principal", fair, " for a Head account"},
                                              {"office", fair, " for a Registrar account"}}) {
        user.select(name);
        EXPECT_THAT(changeTo(tried).lastMessage(),
                    isMessage("Failed to Change Password", "The password you entered is too weak" + ending));
    }

    EXPECT_FALSE(user.select("teacher").shows("Current Password:"));
    EXPECT_THAT(changeTo(fair).lastMessage(), isMessage("Warning", HasSubstr("weak and vulnerable")));
    // No stores nothing and keeps the typed password, so the next press leads to the same warning,
    // and Yes then stores it.
    user.click("No");
    EXPECT_FALSE(signsIn(L"teacher", fair));
    EXPECT_EQ(user.click("Change Password").click("Yes").lastMessage().title, "Password Changed");
    EXPECT_TRUE(signsIn(L"teacher", fair));
    // The client keeps the password of the signed-in user; changing the teacher's must not touch
    // it.
    EXPECT_EQ(state().userPassword, password);

    user.click(addTool).type("Username:", "deputy").choose("Position:", "Head");
    EXPECT_THAT(create(fair).lastMessage(), isMessage("Failed to Create Account", HasSubstr("for a Head account")));
}

/// Another Administrator makes the account anew as an Administrator's while its password is typed: the password that
/// was judged for an Instructor's account is not stored, and a second Save judges it for the position as it is now.
TEST_F(UsersPageTest, APasswordIsJudgedForThePositionThatTheAccountHoldsAsItIsStored)
{
    // Selected before the account is replaced, so the page still holds the position Instructor.
    // That is why the fair password first brings only a warning and no refusal.
    user.select("teacher");
    ASSERT_OK(CUser::deleteUser(L"teacher", error));
    ASSERT_OK(CUser::insertUser(L"teacher", L"an old long one", L"Administrator", L"", error));
    EXPECT_THAT(changeTo(fair).lastMessage(), isMessage("Warning", HasSubstr("weak and vulnerable")));
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Failed to Change Password",
                          "The Position of the User teacher was changed by another user meanwhile to "
                          "\"Administrator\". Nothing is saved: Save again, and the password is checked for that "
                          "position."));
    EXPECT_FALSE(signsIn(L"teacher", fair));
    // The refusal also brings the new position onto the page. The next press therefore judges the
    // same password as an Administrator's and refuses it without a warning.
    EXPECT_EQ(user.text("Position"), "Administrator");

    EXPECT_THAT(
        user.click("Change Password").lastMessage(),
        isMessage("Failed to Change Password", "The password you entered is too weak for an Administrator account"));
    EXPECT_EQ(changeTo(strong).lastMessage().title, "Password Changed");
    EXPECT_TRUE(signsIn(L"teacher", strong));
}

TEST_F(UsersPageTest, OnesOwnPasswordChangesOnlyAgainstTheCurrentOne)
{
    signIn(SampleSchool::registrar).click("Click to access your user profile");
    EXPECT_FALSE(user.enabled("Change Password"));
    // A confirmation that differs from the new password, with no current one typed, leaves the
    // button off.
    EXPECT_FALSE(user.type("New Password:", strong).type("Confirm New Password:", "q").enabled("Change Password"));

    user.type("Current Password:", "a guess");
    EXPECT_EQ(changeTo(strong).lastMessage().text, "Username or password incorrect");
    // After the wrong guess only the current password is typed again; the new one is still in its
    // boxes.
    user.type("Current Password:", toNarrow(password)).click("Change Password");
    EXPECT_THAT(user.lastMessage(), isMessage("Password Changed", "The password has been updated successfully!"));
    EXPECT_TRUE(signsIn(L"office", strong));
    // The client's own copy of the password has to follow the change, and the boxes are emptied
    // once it is done.
    EXPECT_EQ(state().userPassword, toWide(strong));
    EXPECT_EQ(user.text("Current Password:") + user.text("New Password:"), "");
    EXPECT_FALSE(user.enabled("Change Password"));
}

/// Another Administrator deletes the signed-in account: its current password, typed right, is not told wrong.
TEST_F(UsersPageTest, OnesOwnAccountDeletedMeanwhileIsToldSoAndNotAsAWrongPassword)
{
    signIn(SampleSchool::registrar).click("Click to access your user profile");
    ASSERT_OK(CUser::deleteUser(L"office", error));
    user.type("Current Password:", toNarrow(password));
    EXPECT_THAT(changeTo(strong).lastMessage(),
                isMessage("Failed to Change Password", "Your account office was deleted by another user meanwhile, so "
                                                       "its password cannot be changed. Nothing is saved."));
    // A wrong current password gets the same answer as the right one above: the account's absence
    // is told before the password is judged.
    user.type("Current Password:", "a guess");
    EXPECT_THAT(changeTo(strong).lastMessage(), isMessage("Failed to Change Password", HasSubstr("was deleted")));
    EXPECT_FALSE(signsIn(L"office", strong));
}

TEST_F(UsersPageTest, OnesOwnPasswordChangedAgainAfterALostReplyIsToldChanged)
{
    signIn(SampleSchool::registrar).click("Click to access your user profile");
    user.type("Current Password:", toNarrow(password));
    WindowDriver::Message lost;
    loseTheReplyTo("UPDATE ON User02", [&] { lost = changeTo(strong).lastMessage(); });
    EXPECT_EQ(lost.title, "Change Password: No Reply from the Server");
    ASSERT_TRUE(signsIn(L"office", strong)) << "the first try was stored";

    // The current password in the box is the old one, which the server no longer holds after the
    // first try. Pressing again must still be told as a success, not as a wrong password.
    EXPECT_THAT(user.click("Change Password").lastMessage(),
                isMessage("Password Changed", "The password has been updated successfully!"));
    EXPECT_EQ(state().userPassword, toWide(strong));

    // Answered, the change is over: the old password, typed again as the current one, is refused.
    user.type("Current Password:", toNarrow(password));
    // A password not tried before, "heron42-quiet-heron-atlas", so this cannot count as a repeat
    // of the change above.
    EXPECT_EQ(changeTo(fair + "-" + strong).lastMessage().text, "Username or password incorrect");
    EXPECT_TRUE(signsIn(L"office", strong));
}

TEST_F(UsersPageTest, AnAccountDeletedElsewhereGetsNoNewPassword)
{
    user.select("office");
    ASSERT_OK(CUser::deleteUser(L"office", error));
    EXPECT_THAT(changeTo(strong).lastMessage(), isMessage("Failed to Change Password", "User does not exist"));

    // Going to another row and back makes the page fetch the account again, and this is where its
    // absence is told. No account is loaded after that, so the next change asks for a username.
    EXPECT_THAT(user.select("teacher").select("office").lastMessage(),
                isMessage("Fetching User Information Failed", "User does not exist"));
    EXPECT_EQ(user.click("Change Password").lastMessage().text, "Please enter a username");

    EXPECT_THAT(user.click("Refresh this page").column("Username"), ElementsAre("admin", "principal", "teacher"));
    // After the refresh the page shows the signed-in account again, the one with this box.
    EXPECT_TRUE(user.shows("Current Password:"));
}

TEST_F(UsersPageTest, CountsTheDeletionsAndPassesOverTheSignedInAccount)
{
    EXPECT_THAT(user.click(deleteTool).lastMessage(),
                isMessage("Deleting User Failed", "Check to make sure at least one User is selected in the list"));

    // Another client's deletion is not reported as this one's.
    EXPECT_EQ(user.select("admin").click(deleteTool).lastMessage().title, "Confirm Operation");
    ASSERT_OK(CUser::deleteUser(L"teacher", error));
    EXPECT_FALSE(user.click("Yes").messageOpen());
    EXPECT_FALSE(user.shows("Current Password:"));

    // Two rows are selected but admin is passed over, so one deletion is counted and the message
    // speaks of "The User".
    user.selectRows({"admin", "office"}).rightClick("office").click("Delete User").click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("User Deleted", "The User has been deleted successfully!"));
    EXPECT_THAT(user.column("Username"), ElementsAre("admin", "principal"));
}

/// Each Administrator selects the other and clicks Delete User; the other's Yes comes first.
TEST_F(UsersPageTest, AnAccountDeletedJustBeforeTheServerWentIsToldDeleted)
{
    user.select("office").click(deleteTool);
    // The DELETE is carried out before the server stops; the message has to report it together
    // with the lost connection.
    stopTheServerAfterTheRequestWith("DELETE");
    const auto told = user.click("Yes").lastMessage();
    EXPECT_EQ(told.title, "User Deleted");
    EXPECT_THAT(told.text, HasSubstr("The User has been deleted successfully!"));
    EXPECT_THAT(told.text, HasSubstr("Please check that Trelna Server is running"));
    server.start();
    EXPECT_THAT(user.click("Refresh this page").column("Username"), ElementsAre("admin", "principal", "teacher"));
}

TEST_F(UsersPageTest, TwoAdministratorsWhoDeleteEachOtherLeaveOne)
{
    ASSERT_OK(CUser::insertUser(L"eve", toWide(strong), L"Administrator", L"", error));
    user.click("Refresh this page").select("eve").click(deleteTool);
    // Eve deletes admin just before admin's own request to delete eve arrives. That request is
    // then refused because its sender is gone, so one Administrator is left.
    beforeTheRequestWith("DELETE FROM User02", [&] { ASSERT_OK(CUser::deleteUserAs(L"eve", L"admin", error)); });
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Deleting User Failed",
                          HasSubstr("Your own account admin was deleted or changed by another user meanwhile")));
    EXPECT_TRUE(signsIn(L"eve", strong));
    EXPECT_THAT(user.column("Username"), ElementsAre("principal", "office", "teacher", "eve"));
}

TEST_F(UsersPageTest, AFailedDeletionIsReportedAndTheOthersGoOn)
{
    // Refuses the deletion of the office row alone, so the teacher's in the same selection goes
    // through.
    refuse("DELETE ON User02 WHEN old.UserID = 'office'");
    user.selectRows({"office", "teacher"}).click(deleteTool).click("Yes");
    // One failure decides the message, although the other account is gone; the list shows which
    // one stayed.
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting User Failed", HasSubstr("Refused")));
    EXPECT_THAT(user.column("Username"), ElementsAre("admin", "principal", "office"));

    stopRefusing();
    // Two deletions in one go give the plural title, unlike the single one that is titled "User
    // Deleted".
    EXPECT_EQ(user.selectRows({"principal", "office"}).click(deleteTool).click("Yes").lastMessage().title,
              "Users Deleted");
}

} // namespace
