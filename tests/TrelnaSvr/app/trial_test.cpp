/*
 * Starts trial servers in scratch folders and checks what they serve, what they leave in the
 * folder and how they end. Signing in with the name and password from trial.env shows that what is
 * written there works. A trial must listen before a test connects to it or signals its server, and
 * once it has ended its exit code and output tell why.
 */
#include "Trelna/tables/users.h"
#include "local_server/local_server.h"
#include "local_server/peer.h"
#include "platform/system/text.h"
#include "processes/processes.h"
#include "support/scratch.h"
#include "support/trial/trial.h"

#include <gmock/gmock.h>

#include <csignal>

namespace fs = std::filesystem;
using namespace testing;

namespace {

/// Signs in as trial.env says, and counts the users.
int usersOf(const Trial& trial)
{
    std::string reason;
    require(connectToServer(trial.client(), reason), reason);
    int users = 0;
    std::wstring error;
    // countUsers runs only after a successful sign-in, so error tells of the step that failed.
    require(CUser::checkCredentials(toWide(trial.env.at("USER_NAME")), toWide(trial.env.at("USER_PASSWORD")), error) &&
                CUser::countUsers(users, error),
            error);
    disconnectFromServer();
    return users;
}

TEST(TrialTest, ServesASampleSchoolAndFindsItAgainAtTheNextRun)
{
    const fs::path folder = scratchPath(L"my trial");
    Trial first{folder, {"--students", "3"}};
    ASSERT_TRUE(first.listens()) << first.finish().output;
    // Three students asked for give 4 users; the trial below that asks for none has 1.
    EXPECT_EQ(usersOf(first), 4);
    EXPECT_EQ(status(folder / "trial.env").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(Peer{first.client()}.query({"CREATE TABLE Kept (Mark text);"}).success);
    EXPECT_THAT(Trial(folder, {}).finish(), FieldsAre(1, HasSubstr("already running")));
    EXPECT_TRUE(exists(folder / "trial.env"));

    first.stop();
    EXPECT_TRUE(hasEnded(first.serverId()));
    EXPECT_THAT(contentsOf(folder / "server.log"), EndsWith("Server stopped\n"));
    EXPECT_TRUE(is_empty(userConfigFolder()) && is_empty(userDataFolder()));

    // The same folder again: the password must be the first run's, and the table Kept, made
    // through the first server, must still be in the file.
    Trial second{folder, {"--port", "50200"}};
    ASSERT_TRUE(second.listens()) << second.finish().output;
    EXPECT_EQ(second.env["PORT"], "50200");
    EXPECT_EQ(second.env["USER_PASSWORD"], first.env["USER_PASSWORD"]);
    ASSERT_TRUE(signalOwn(second.serverId(), SIGTERM));
    EXPECT_EQ(second.finish().exitCode, 0);

    LocalServer reader{{.password = toWide(second.env["DATABASE_PASSWORD"]), .dbFile = second.env["DATABASE"]}};
    EXPECT_NO_THROW(reader.sql("SELECT * FROM Kept;"));
}

TEST(TrialTest, ReportsAPortInUseAndAServerThatDies)
{
    const fs::path folder = scratchPath(L"trial");
    {
        // Holds the port that a trial takes without --port, until the block ends and the next
        // trial needs it.
        const LocalServer other{{.port = 50145}};
        EXPECT_THAT(Trial(folder, {"--students", "0"}).finish(), FieldsAre(1, HasSubstr("Port 50145 is in use")));
        EXPECT_FALSE(exists(folder / "trial.env"));
    }
    Trial trial{folder, {}};
    ASSERT_TRUE(trial.listens()) << trial.finish().output;
    EXPECT_EQ(usersOf(trial), 1);
    ASSERT_TRUE(signalOwn(trial.serverId(), SIGKILL));
    EXPECT_THAT(trial.finish(), FieldsAre(1, HasSubstr("ended unexpectedly")));
}

} // namespace
