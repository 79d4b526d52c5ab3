/*
 * Drives the Updates page of a client against a test server and checks which package ends up in
 * the data folder. The fixture sets a known setting and install location before it opens the page;
 * a test then offers a package, and check() presses the button and returns the status line.
 * storedUpdate() tells what was kept. Two tests put another server in place of the fixture's, and
 * disconnect the client before they connect it again.
 */
#include "Dbwire/broadcast.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/pages/common/status_line.h"
#include "Trelna/pages/updates/update_package.h"
#include "TrelnaSvr/core/network_server.h"
#include "platform/system/digests.h"
#include "platform/system/installation.h"
#include "platform/tovnet/certificates.h"
#include "support/client/starting_test.h"
#include "support/scratch.h"

#include <atomic>

using namespace testing;

namespace {

class UpdatesPageTest : public ClientTest {
protected:
    UpdatesPageTest()
    {
        // Written before the page opens, so that the first test can tell that the setting became
        // true afterwards.
        ClientSettings::plain().write(L"AutoUpdates", L"false");
        state().installLocation = scratchPath(L"installed");
        user.click("Admin").click("Updates");
    }

    void offer() { offerUpdate(server, scratchFile(L"new.tnup", "the package"), L"9.0.0.0"); }
    std::string check() { return user.click("Check for Updates").text(byId(StatusLine::textId)); }
};

TEST_F(UpdatesPageTest, StoresWhatTheServerOffers)
{
    EXPECT_TRUE(user.isOn("Check automatically for updates"));
    EXPECT_FALSE(user.enabled("Check automatically for updates"));
    EXPECT_EQ(ClientSettings::plain().text(L"AutoUpdates"), L"true");
    EXPECT_EQ(check(), "App is up-to-date");

    offer();
    EXPECT_EQ(check(), "Update has been downloaded. It will be applied when you restart the app.");
    const StoredUpdate update = storedUpdate().value();
    EXPECT_EQ(update.file, state().appDataFolder / "updPckg.tnup");
    EXPECT_EQ(contentsOf(update.file), "the package");

    // The failure is noted under the SHA-1 of the package's contents, so the same package, offered
    // again, brings the reason up at the end of the message.
    noteFailedUpdate(sha1Hex("the package"), L"No room");
    EXPECT_THAT(check(), AllOf(StartsWith("Update has been downloaded."), EndsWith("failed: No room")));
}

TEST_F(UpdatesPageTest, SaysWhyItTakesNothing)
{
    offer();
    removeQuietly(state().appDataFolder);
    EXPECT_EQ(check(), "Error opening destination file");
    // The data folder is still missing here, yet the answer changes: the install location is
    // looked at before the destination file is opened.
    state().installLocation.clear();
    EXPECT_EQ(check(), "Version 9.0.0.0 is available, but Tarnwick Trelna is not installed properly.");
    server.stop();
    EXPECT_THAT(check(), Not(AnyOf(HasSubstr("Version"), HasSubstr("up-to-date"), IsEmpty())));
    EXPECT_FALSE(storedUpdate());
}

TEST_F(UpdatesPageTest, TakesNoPackageFromAnUnverifiedServer)
{
    offer();
    server.stop();
    disconnectFromServer();
    std::string reason;
    // Port 0 lets the system pick a free port, which is read back for the connection.
    ASSERT_TRUE(startServer(server.state(), false, {.port = 0}, reason)) << reason;
    ASSERT_TRUE(connectToServer({L"127.0.0.1", server.state().server->port(), 60, 60, false}, reason)) << reason;

    EXPECT_THAT(check(), HasSubstr("only taken over an encrypted connection"));
    EXPECT_TRUE(is_empty(state().appDataFolder));
}

TEST_F(UpdatesPageTest, APackagesNameCannotLeaveTheDataFolder)
{
    // Answers whatever is asked with an update whose file name the test picks. The destructor
    // stops the server itself, because fileName is gone by the time the base destructor runs.
    struct OddServer : libtov::tovnet::tcp::server_async_ssl {
        ~OddServer() override { stop(); }
        void log(const std::string&, const std::string&) override {}
        void onReceive(const std::string&, std::string, pending_reply pending) override
        {
            std::string reply, ignored;
            Serialize(CUpdate{"9.0.0.0", fileName.load(), "the package"}, reply, ignored, false, false);
            pending.send(std::move(reply));
        }
        std::string onBusy(const std::string&, const std::string&) override { return {}; }
        std::atomic<const char*> fileName;
    } odd;
    const auto folder = std::filesystem::path{server.clientSettings().caCertFile}.parent_path();
    std::string reason;
    ASSERT_TRUE(odd.start(
        {0, identificationNumber, folder / libtov::tovnet::server_cert_file, folder / libtov::tovnet::server_key_file},
        reason))
        << reason;
    disconnectFromServer();
    ASSERT_TRUE(connectToServer(localClientSettings(odd.port(), folder / libtov::tovnet::ca_cert_file), reason))
        << reason;

    for (const char* name : {"", ".", "..", "folder/.."}) {
        odd.fileName = name;
        EXPECT_EQ(check(), "The update from the server has no usable file name") << name;
    }
    // Both kinds of separator are cut off: only "new.tnup" is left.
    odd.fileName = "..\\../new.tnup";
    check();
    EXPECT_EQ(storedUpdate().value().file, state().appDataFolder / "new.tnup");
}

} // namespace
