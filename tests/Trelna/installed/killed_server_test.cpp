/*
 * Kills the first server with SIGKILL while the client holds one saved term and one that is only
 * typed. A second server then starts on the same folder, and a single further Save must bring both
 * terms into the list.
 */
#include "processes/processes.h"
#include "support/client/starting_test.h"
#include "support/scratch.h"
#include "support/trial/trial.h"

#include <csignal>

using namespace testing;

namespace {

using KilledServerTest = StartingTest;

TEST_F(KilledServerTest, TheStatusFollowsAndNeitherSavedNorTypedWorkIsLost)
{
    const auto folder = scratchPath(L"trial");
    Trial first{folder, {"--students", "0"}};
    ASSERT_TRUE(first.listens()) << first.finish().output;
    knowServer(first.client());
    start().waitFor("Username:");
    logIn(first.env["USER_NAME"], first.env["USER_PASSWORD"]).click("Admin").click("Terms");

    const auto fillInTerm = [&](const std::string& name, int month) {
        user.click("Click to add a new term/semester").choose("Year", "2031").type("Name", name);
        user.pickDate("Start Date", {1, month, 2031}).pickDate("End Date", {28, month, 2031});
    };
    fillInTerm("Before", 1);
    user.click("Save").click("OK");
    fillInTerm("After", 5);

    ASSERT_TRUE(signalOwn(first.serverId(), SIGKILL));
    first.finish();
    EXPECT_EQ(user.waitFor("Not connected").click("Save").lastMessage().title, "Saving Term/Semester Failed");

    // The folder carries the saved term over to this server. The other term is still in the
    // client's form, so Save is clicked again without typing anything.
    Trial second{folder, {}};
    ASSERT_TRUE(second.listens()) << second.finish().output;
    user.waitFor("Connected").click("Save").click("OK");
    EXPECT_THAT(user.choose("Year", "2031").column("Term"), ElementsAre("2031 Before", "2031 After"));
}

} // namespace
