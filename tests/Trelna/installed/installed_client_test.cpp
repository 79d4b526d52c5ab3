/*
 * Runs real programs from a copied installation, with a server in this process, to see an update
 * through and a database file handed over. The programs go on by themselves after their starter
 * has ended, so results are awaited through files they write or sessions the server lists. What is
 * still running from the copied folder is ended in the destructor.
 */
#include "TrelnaSvr/core/network_server.h"
#include "platform/system/installation.h"
#include "platform/system/registry.h"
#include "platform/system/text.h"
#include "processes/processes.h"
#include "support/client/starting_test.h"
#include "support/eventually.h"
#include "support/installed/installed.h"
#include "support/scratch.h"

#include <csignal>
#include <tuple>

namespace fs = std::filesystem;

namespace {

class InstalledClientTest : public StartingTest {
protected:
    /// The programs start one another detached, so they are known by their folder, which is this test's alone.
    ~InstalledClientTest() override
    {
        // A program may start another between the listing and the signal, so this repeats until a
        // listing finds none.
        eventually([&] {
            const auto left = processesOfInstallation();
            for (const pid_t process : left)
                std::ignore = signalOwn(process, SIGKILL, installed); // it may have ended meanwhile
            return left.empty();
        });
    }

    // Finds processes by the folder of the program they run. An entry that is no process, or has
    // just ended, gives an error code and an empty path instead of an exception, and so does not
    // match.
    std::vector<pid_t> processesOfInstallation() const
    {
        std::vector<pid_t> processes;
        std::error_code gone;
        for (const auto& entry : fs::directory_iterator{"/proc"})
            if (fs::read_symlink(entry.path() / "exe", gone).parent_path() == installed)
                processes.push_back(std::stoi(entry.path().filename()));
        return processes;
    }

    bool serverHasClientOfVersion(const std::string& version)
    {
        // The server's own threads change the sessions, so they are read under its lock.
        const std::lock_guard lock{server.state().stateLock};
        return std::ranges::any_of(server.state().sessions,
                                   [&](const auto& session) { return session.second.clientVersion == version; });
    }

    // The links in /proc name resolved paths, so this one has to be resolved too, or a symbolic
    // link on the way would keep every process from matching.
    const fs::path installed = canonical(installCopy(L"Trelna 1"));
};

TEST_F(InstalledClientTest, AnUpdateGoesFromTheServerIntoTheInstallationAndTheNewClientConnects)
{
    const fs::path release = installCopy(L"release");
    // Raises the version of the copy before the package is made from it, so that the package
    // brings 1.2.9.0.
    putFile(release / versionFileName, "1.2.9.0\n");
    const auto made = Program{release / updaterLauncherName, {"/makeupdate", release}}.finish();
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // The first line that the package maker prints is taken as the path of the package.
    offerUpdate(server, split(made.output, '\n').front(), L"1.2.9.0");

    // The old client runs in this process, where its message can be answered.
    ASSERT_OK(
        writeRegistryValue(RegistryRoot::currentUser, uninstallKey, installLocationValue, pathText(installed), error));
    start({L"/ignorepath"});
    announceUntil([&] { return !user.running(); });
    ASSERT_TRUE(restart);

    // The second start finds the stored package, so Connect is off until the update has been dealt
    // with.
    EXPECT_FALSE(start({L"/ignorepath", L"/restarted"}).enabled("Connect"));
    user.waitUntil([&] { return user.messageOpen(); });
    EXPECT_THAT(user.lastMessage(), isMessage("Update Available", "The app will be updated to version 1.2.9.0"));
    ASSERT_EQ(result, false);
    EXPECT_FALSE(restart);

    ASSERT_TRUE(eventually([&] {
        // Announced again at each try, since the new client may not yet have been listening when
        // the last one went out.
        announceServer(server.state());
        return serverHasClientOfVersion("1.2.9.0");
    }));
    EXPECT_EQ(contentsOf(installed / versionFileName), "1.2.9.0\n");

    // Now that the real client runs, a second start gives way to it.
    EXPECT_EQ((Program{installed / clientLauncherName, {}}.finish().exitCode), 1);
}

TEST_F(InstalledClientTest, TheLastDatabaseFileGoesToTheServerProgram)
{
    // Stands in for the server program and writes each argument in brackets. The file is renamed
    // only once it is complete, so waiting for .got never finds it half written.
    putFile(installed / serverLauncherName, "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$0.tmp\"; mv \"$0.tmp\" \"$0.got\"\n",
            true);
    const auto handedOver = Program{installed / clientLauncherName, {"a.tndb", "/cleanup", "my school.tndb"}}.finish();
    EXPECT_EQ(handedOver.exitCode, 0) << handedOver.output;
    const fs::path received = installed / (std::string{serverLauncherName} + ".got");
    ASSERT_TRUE(eventually([&] { return exists(received); }));
    // One pair of brackets: the earlier file and the option were not passed on, and the name with
    // a space stayed one argument.
    EXPECT_EQ(contentsOf(received), "[my school.tndb]");
}

} // namespace
