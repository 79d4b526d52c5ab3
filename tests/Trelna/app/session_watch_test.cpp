/*
 * Lets time pass over a signed-in client while the server stops, returns or changes, and checks
 * when the client shows its status, locks, closes or restarts. The tests move time on with
 * stayAway and then read either the window or the restart flag of the state. A lock keeps the page
 * beneath it, while a changed school ends the client with restart set.
 */
#include "Trelna/tables/users.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using namespace std::chrono_literals;

namespace {

class SessionWatchTest : public ClientTest {
protected:
    // The lock is the connect window shown again, so its title gives it away.
    bool locked() const { return user.title() == "Connect to Server"; }
    void unlock(const std::wstring& typed) { user.type("Password:", toNarrow(typed)).click("Log In"); }
};

TEST_F(SessionWatchTest, TheStatusFollowsTheServerAndWorkGoesOn)
{
    EXPECT_TRUE(user.shows("Connected"));
    server.stop();
    user.waitFor("Not connected").stayAway(10s);
    EXPECT_FALSE(locked()) << "A check of the account that cannot be made signs nobody out";

    server.start();
    user.waitFor("Connected").type("Search", "nobody").press("Enter");
    EXPECT_FALSE(user.messageOpen());
    EXPECT_TRUE(user.shows("0 results for 'nobody'"));
    EXPECT_FALSE(state().restart);

    user.click("Connected");
    ASSERT_EQ(user.notifications().size(), 1U);
    EXPECT_THAT(user.notifications().back().text, testing::HasSubstr("Yes (SSL)"));
}

TEST_F(SessionWatchTest, AnotherSchoolAtTheSameAddressRestartsTheClient)
{
    // The table is looked up by the start of its name, so that the test does not depend on the
    // rest.
    server.sql("UPDATE " + scalar("SELECT name FROM sqlite_master WHERE name LIKE 'School%'") +
               " SET SchoolID = 'Riverside'");
    server.stop();
    user.waitFor("Not connected");
    server.start();
    user.waitUntil([&] { return !user.running(); });
    EXPECT_TRUE(state().restart);
}

TEST_F(SessionWatchTest, TheLockAsksForThePasswordAndKeepsThePage)
{
    user.click("Admin").click("Click to lock");
    ASSERT_TRUE(locked());
    EXPECT_FALSE(user.enabled("Username:"));
    user.stayAway(20min); // The timers must not put a second lock on the first.

    unlock(L"wrong");
    EXPECT_EQ(user.lastMessage().title, "Log In Failed");
    unlock(password);
    EXPECT_EQ(user.page(), "Admin");
}

TEST_F(SessionWatchTest, GivingUpAtTheLockClosesTheClientEvenWithoutAServer)
{
    server.stop();
    user.waitFor("Not connected").click("Click to lock").closeWindow().click("Yes");
    EXPECT_FALSE(user.running());
    EXPECT_FALSE(state().restart);
}

TEST_F(SessionWatchTest, LocksWhenLeftAloneButNotUnderAMessage)
{
    state().autoLockTimeOut = 15;
    user.click("Admin").stayAway(9min);
    EXPECT_FALSE(locked());
    // The open question holds the lock off: 9 and 20 minutes together are well past the 15.
    user.click("Click to sign out").stayAway(20min);
    EXPECT_FALSE(locked());

    user.click("No").stayAway(15min);
    ASSERT_TRUE(locked());
    unlock(password);
    // Unlocking has to end the idle time too, or the lock would be back within these seconds.
    EXPECT_EQ(user.stayAway(5s).page(), "Admin");
}

TEST_F(SessionWatchTest, APasswordChangedElsewhereIsAskedFor)
{
    // With the password unchanged the regular check locks nothing, so the lock further down can
    // only come from the change.
    user.stayAway(10s);
    EXPECT_FALSE(locked());

    ASSERT_OK(CUser::setPassword(SampleSchool::administrator, L"another long one", error));
    user.stayAway(10s);
    ASSERT_TRUE(locked());
    unlock(L"another long one");
    // The client now has to go by the new password; if it kept the old one, the next check would
    // lock it again.
    user.stayAway(10s);
    EXPECT_FALSE(locked());
}

} // namespace
