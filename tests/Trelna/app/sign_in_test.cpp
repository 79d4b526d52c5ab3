/*
 * Runs the connect window by itself and follows it from Connect to the Log In or the Create User
 * page, and on to its result. The result stays empty while the window is open, is true after a
 * sign-in and false when the window ended without one. The window works on a state owned by the
 * test, and on the connection and its user, which are shared by the whole process. These leftovers
 * decide whether the next window is a full sign-in or a lock screen, so connectAfresh clears them
 * and openWindow keeps them.
 */
#include "Trelna/app/connect_window.h"
#include "Trelna/core/blob_store.h"
#include "Trelna/pages/common/password_feedback.h"
#include "Trelna/tables/users.h"
#include "local_server/peer.h"
#include "platform/system/text.h"
#include "support/client/starting_test.h"
#include "support/scratch.h"

using namespace std::chrono_literals;
using namespace testing;

namespace {

class SignInTest : public StartingTest {
protected:
    // The window uses the state, which is destroyed before the base class is, so it has to be
    // stopped here. The connection's user belongs to the process and would otherwise reach the
    // next test.
    ~SignInTest() override
    {
        user.stop();
        setConnectionUser({});
    }

    /// Runs the window alone, on a state that the test can read.
    WindowDriver& openWindow()
    {
        // Cleared first, so that an empty result proves that this window has not returned yet.
        result.reset();
        return user.start([this] { result = runConnectWindow(*state); });
    }

    // The order matters: the window holds a reference to the state, so it is stopped before
    // emplace destroys the old one. Without the clearing, a window opened after a sign-in would
    // come up as a lock screen.
    WindowDriver& connectAfresh()
    {
        user.stop();
        disconnectFromServer();
        setConnectionUser({});
        state.emplace();
        return openWindow().click("Connect");
    }

    std::optional<CAppState> state;
};

TEST_F(SignInTest, ThreeWrongPasswordsLockThePageForThirtySeconds)
{
    addAdministrator();
    connectAfresh();
    EXPECT_THAT(logIn("", "").lastMessage(), isMessage("Log In Failed", "Please enter your username"));
    EXPECT_THAT(logIn("admin", "").lastMessage(), isMessage("Log In Failed", "Please enter your password"));
    // The two tries with an empty field above did not count: the first wrong password still leaves
    // 2 of 3 attempts.
    for (const char* left : {"2 attempts left", "1 attempt left"}) {
        EXPECT_THAT(logIn("admin", "guess").lastMessage(),
                    isMessage("Log In Failed", "Username or password incorrect"));
        EXPECT_TRUE(user.shows(left) && user.focused("Password:"));
    }
    // The third failure opens no message; it is told by a notification, and both fields are
    // disabled.
    EXPECT_FALSE(logIn("admin", "guess").messageOpen());
    EXPECT_THAT(user.notifications(), ElementsAre(isMessage("Log In Failed", "Username or password incorrect")));
    EXPECT_FALSE(user.enabled("Username:") || user.enabled("Password:"));
    // Closing does not cut the wait short: the window still runs after Yes.
    EXPECT_TRUE(user.closeWindow().click("Yes").running());

    user.stayAway(1s);
    EXPECT_THAT(user.screen(), ContainsRegex("[12][0-9] seconds left"));
    // Each try lets one more second pass, so the loop ends at the first second in which the field
    // is open again.
    user.waitUntil([&] { return user.stayAway(1s).enabled("Password:"); });
    // The count starts anew after the wait, so this failure leaves 2 attempts again.
    logIn("admin", "guess").lastMessage();
    EXPECT_TRUE(user.shows("2 attempts left"));
    logIn("admin", password);
    EXPECT_EQ(result, true);
    EXPECT_EQ(connectionUser(), "admin");
}

TEST_F(SignInTest, RefusesAUserWhoIsSignedInElsewhereOrHasNoPosition)
{
    addAdministrator();
    // The account gets a copy of admin's stored password, so the right password is typed for it
    // and only the empty position can stop it.
    server.sql("INSERT INTO User02 (UserID, Position, Password) SELECT 'nobody', '', Password FROM User02");
    // The request names admin as its user on another computer. The peer has to outlive the sign-in
    // below, so that admin still counts as signed in there.
    Peer elsewhere{server.clientSettings()};
    elsewhere.query({"SELECT 1", "admin", "PC-02"});

    connectAfresh();
    EXPECT_THAT(logIn("admin", password).lastMessage().text, StartsWith("Already logged in on address"));
    EXPECT_EQ(logIn("nobody", password).lastMessage().text, "Unexpected results while checking User Position");
    EXPECT_EQ(connectionUser(), "");
}

TEST_F(SignInTest, TheFirstAdministratorNeedsAStrongConfirmedPassword)
{
    // No account has been added, so Connect leads to the Create User page.
    connectAfresh();
    EXPECT_THAT(user.click("Create User").lastMessage(),
                isMessage("Failed to Create Account", "Please enter a username"));
    EXPECT_EQ(user.type("Username:", "admin").click("Create User").lastMessage().text, "Please enter a password");

    // The button stays off while the confirmation differs; the icon changes from 313 to 312 once
    // the two are equal.
    EXPECT_FALSE(user.type("Password:", password).enabled("Create User"));
    EXPECT_EQ(user.text(byId(PasswordFeedback::matchId)), "icon 313");
    const std::string rating = user.text(byId(PasswordFeedback::ratingId));
    EXPECT_EQ(user.type("Confirm Password:", password).text(byId(PasswordFeedback::matchId)), "icon 312");

    // The rating takes the user name into account: the same password is rated differently once it
    // is also the name, and is then refused as too weak.
    EXPECT_NE(user.type("Username:", password).text(byId(PasswordFeedback::ratingId)), rating);
    EXPECT_EQ(user.click("Create User").lastMessage().text,
              "The password you entered is too weak for an Administrator account");
    // The refusal comes before anything is stored: not even the table has been made.
    EXPECT_EQ(createTextOf("User02"), "");
}

/// Another client of the empty school creates the first account, between this Create's check and its store or while
/// the page stood open: no second Administrator is made, and the page gives way to the Log In page.
TEST_F(SignInTest, OnlyOneFirstAdministratorIsCreated)
{
    const std::pair<const char*, std::function<void()>> others[] = {
        {"as it stores", [&] { beforeTheRequestWith("INSERT INTO User02", [&] { addAdministrator(); }); }},
        {"while the page is open", [&] { addAdministrator(); }},
    };
    for (const auto& [when, other] : others) {
        SCOPED_TRACE(when);
        // The round before left admin in the table; without it the school is empty again and the
        // Create User page comes up.
        server.sql("DROP TABLE IF EXISTS User02");
        connectAfresh().type("Username:", "eve").type("Password:", password).type("Confirm Password:", password);
        other();
        EXPECT_THAT(user.click("Create User").lastMessage(),
                    isMessage("Failed to Create Account",
                              HasSubstr("Another user created the first user account of this school meanwhile")));
        EXPECT_TRUE(user.shows("Log-in to Trelna using your credentials"));
        EXPECT_EQ(result, std::nullopt);
        EXPECT_EQ(connectionUser(), "");
        std::vector<CUser::user> accounts;
        ASSERT_OK(CUser::readUserList(accounts, error));
        // Only the other client's account is there, so the refused Create left no trace of eve.
        EXPECT_THAT(accounts, ElementsAre(CUser::user{L"admin", L"Administrator", L""}));
    }
    // The window of the last round is still open on its Log In page, and the account made by the
    // other client works there.
    logIn("admin", password);
    EXPECT_EQ(result, true);
}

/// The server stored the account but its reply was lost: the Create pressed again finds it, and signs in.
TEST_F(SignInTest, TheFirstAdministratorIsCreatedOnceWhereTheReplyWasLost)
{
    connectAfresh().type("Username:", "eve").type("Password:", password).type("Confirm Password:", password);
    addAdministrator(); // makes the table, which the lost reply needs, and leaves it empty
    ASSERT_OK(CUser::deleteUser(L"admin", error));
    loseTheReplyTo("INSERT ON User02", [&] {
        EXPECT_EQ(user.click("Create User").lastMessage().title, "Create Account: No Reply from the Server");
    });
    user.click("Create User");
    EXPECT_EQ(result, true);
    EXPECT_EQ(connectionUser(), "eve");
    int accounts = 0;
    ASSERT_OK(CUser::countUsers(accounts, error));
    // The second Create took the stored eve for its own account: it neither failed on it nor added
    // another.
    EXPECT_EQ(accounts, 1);
}

TEST_F(SignInTest, TheFirstAdministratorStoredJustBeforeTheServerWentIsToldCreatedAndSignsInLater)
{
    connectAfresh().type("Username:", "eve").type("Password:", password).type("Confirm Password:", password);
    addAdministrator(); // makes the table, and leaves it empty
    ASSERT_OK(CUser::deleteUser(L"admin", error));
    // The account is stored and only the sign-in that follows fails, so the user is told of both
    // and is left on the Log In page with the window still open.
    stopTheServerAfterTheRequestWith("INSERT INTO User02");
    const auto told = user.click("Create User").lastMessage();
    EXPECT_EQ(told.title, "Account Created");
    EXPECT_THAT(told.text, HasSubstr("The Administrator account eve has been created"));
    EXPECT_THAT(told.text, HasSubstr("Please check that Trelna Server is running"));
    EXPECT_TRUE(user.shows("Log-in to Trelna using your credentials"));
    EXPECT_EQ(result, std::nullopt);

    server.start();
    logIn("eve", password);
    EXPECT_EQ(result, true);
}

TEST_F(SignInTest, TheFirstAdministratorsUnsentMailComesBackAtTheNextSignIn)
{
    connectAfresh().type("Username:", "admin").type("Password:", password).type("Confirm Password:", password);
    user.click("Create User");
    ASSERT_EQ(result, true);
    const std::wstring userSettingName = state->userSettingName;
    EXPECT_EQ(userSettingName, L"c7ad44cbad762a5da0a452f9");
    // Saved while the state still holds the file and pass phrase of this user; connectAfresh
    // replaces the state.
    ASSERT_OK(state->mail.saveEmails({{.subject = L"Fees"}, {.subject = L"Report"}}, pathText(state->outboxFile),
                                     state->outboxPassPhrase, error));

    connectAfresh();
    // The queued mail shares its subject with a saved one but not its body. Of the two saved mails
    // only Fees is added, so the outbox holds 1 + 1 = 2.
    state->outbox.push_back({{.subject = L"Report", .body = L"queued already"}});
    logIn("admin", password);
    ASSERT_THAT(state->outbox, SizeIs(2));
    EXPECT_EQ(state->outbox.back().message.subject, L"Fees");
    // The same name comes out for a new state, and it has to, or the mail saved under the first
    // sign-in would not be found.
    EXPECT_EQ(state->userSettingName, userSettingName);
}

TEST_F(SignInTest, AsALockScreenItAsksOnlyForThePasswordAndClosingItIsNoSignIn)
{
    addAdministrator();
    connectAfresh();
    logIn("admin", password);

    // Opened without connectAfresh: admin is still the connection's user, which makes this a lock
    // screen.
    EXPECT_EQ(openWindow().text("Username:"), "admin");
    EXPECT_FALSE(user.enabled("Username:"));
    // The keys go to whichever field has the focus, so this also checks that the password field
    // has it from the start.
    user.typeKeys(password).press("Enter");
    EXPECT_EQ(result, true);

    disconnectFromServer(); // Pulling the cable is no way past it.
    openWindow().closeWindow().click("Yes");
    // False and not empty: the window has returned, and its caller can tell that nobody signed in.
    EXPECT_EQ(result, false);
}

TEST_F(SignInTest, RestartsWhenTheServerComesBackWithAnotherSchool)
{
    addAdministrator();
    connectAfresh();
    server.stop();
    user.waitFor("Not connected");
    // While the server is away a failed try leaves the window open, so the next one can meet the
    // changed school.
    EXPECT_EQ(logIn("admin", password).lastMessage().title, "Log In Failed");

    server.start();
    server.sql("UPDATE School04 SET SchoolID = 'Another School'");
    logIn("admin", password);
    // The password is right, but the school differs from the one met at Connect, so the window
    // ends without a sign-in and asks for a restart.
    EXPECT_EQ(result, false);
    EXPECT_TRUE(state->restart);
}

TEST_F(SignInTest, ASchoolsNameCannotLeadItsLogoOutOfTheTemporaryFolder)
{
    // Stands where the logo would be written if the name ../x were joined to the temporary folder
    // as it is.
    const auto victim = scratchFile(L"x_LogIn.png", "precious");
    // A complete plain PBM picture: 1 wide, 1 high, one black pixel.
    const auto logo = scratchFile(L"logo.pbm", "P1 1 1 1\n");
    addAdministrator();
    server.sql("UPDATE School04 SET SchoolID = '../x'");
    createBlobTable(error);
    ASSERT_OK(putFileAsBlob(L"sch", L"../x", logo, error));

    // The picture still appears, so the name is altered for the file alone and the stored logo is
    // found under the real one.
    EXPECT_EQ(start().click("Connect").text("The Institution's Logo"), "picture");
    EXPECT_EQ(contentsOf(victim), "precious");
}

} // namespace
