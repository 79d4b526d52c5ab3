/*
 * Offers a client an update from the server and follows it over two starts: Connect fetches the
 * package and asks for a restart, and the next start announces it and hands it over. Between the
 * starts the package lives as a file plus settings that hold its digest, version and path, and
 * several tests change one of these to see what the next start makes of it. When no update can be
 * applied, Connect leads on to the Log In page.
 */
#include "Trelna/pages/common/settings.h"
#include "Trelna/pages/updates/update_package.h"
#include "TrelnaSvr/core/network_server.h"
#include "platform/system/digests.h"
#include "platform/system/installation.h"
#include "platform/system/registry.h"
#include "support/client/starting_test.h"
#include "support/eventually.h"
#include "support/scratch.h"

namespace {

/// The installation has no updater, so that no real one starts.
class UpdateAtConnectTest : public StartingTest {
protected:
    UpdateAtConnectTest()
    {
        // With an account in place, a Connect that takes no update ends on the Log In page and not
        // on Create User.
        addAdministrator();
        offerUpdate(server, scratchFile(L"new.tnup", "the package"), L"9.0.0.0");
        setInstallLocation(pathText(scratchPath(L"installed")));
    }

    void setInstallLocation(const std::wstring& folder)
    {
        require(writeRegistryValue(RegistryRoot::currentUser, uninstallKey, installLocationValue, folder, error),
                error);
    }

    WindowDriver& startClient() { return start({L"/ignorepath"}); }

    // Leaves the client as it is just before its second start, with the package stored and the
    // restart asked for.
    StoredUpdate fetch()
    {
        startClient().click("Connect");
        EXPECT_TRUE(restart);
        return storedUpdate().value();
    }

    void startAndReadAnnouncement()
    {
        // No click is needed here: a stored update is announced by the start itself.
        startClient().waitUntil([&] { return user.messageOpen(); });
        EXPECT_THAT(user.lastMessage(), isMessage("Update Available", "The app will be updated to version 9.0.0.0"));
    }
};

TEST_F(UpdateAtConnectTest, PassesOverAPackageThatCannotBeApplied)
{
    // The failure is noted under the digest of the package's content, so it holds for this
    // package.
    noteFailedUpdate(sha1Hex("the package"), L"No room");
    EXPECT_EQ(startClient().click("Connect").page(), "Log In");

    // The note has to go first, so that the missing install location is the only reason left to
    // pass the package over.
    forgetFailedUpdate();
    setInstallLocation(L"");
    EXPECT_EQ(startClient().click("Connect").page(), "Log In");
    EXPECT_FALSE(storedUpdate());
}

TEST_F(UpdateAtConnectTest, AServerWithoutTlsGivesNoPackageButLetsTheUserIn)
{
    server.stop();
    std::string reason;
    ASSERT_TRUE(startServer(server.state(), false, {.port = 0}, reason)) << reason;
    // Port 0 lets the system pick a free port, so the client can be told the number only after the
    // server has started.
    ClientSettings::plain().write(L"ServerPort", std::to_wstring(server.state().server->port()));
    ClientSettings::plain().write(L"Encryption", L"None");

    EXPECT_EQ(startClient().click("Connect").page(), "Log In");
    EXPECT_FALSE(restart);
    EXPECT_FALSE(storedUpdate());
}

TEST_F(UpdateAtConnectTest, AChangedPackageIsDeletedAndConnectComesBack)
{
    const StoredUpdate update = fetch();
    // The content no longer has the digest noted when the package was fetched.
    ASSERT_OK(writeFile(update.file, "tampered", error));
    startAndReadAnnouncement();
    EXPECT_FALSE(exists(update.file));
    EXPECT_TRUE(user.enabled("Connect"));
}

TEST_F(UpdateAtConnectTest, AnUpdaterThatDoesNotStartKeepsNobodyOut)
{
    fetch();
    startAndReadAnnouncement();
    EXPECT_EQ(user.lastMessage().title, "Install Update Failed");
    EXPECT_EQ(user.click("Connect").page(), "Log In");
    // The package is kept although the user gets in, and Connect did not ask for another restart
    // because of it.
    EXPECT_TRUE(storedUpdate());
}

TEST_F(UpdateAtConnectTest, TheNewVersionClearsItsPackageAway)
{
    const StoredUpdate update = fetch();
    // Makes the stored version equal to the running one, as it is once the update has been
    // installed.
    ClientSettings::encrypted().write(L"UpdateDistributionPackageVersion", runningVersion());
    EXPECT_TRUE(startClient().enabled("Connect"));
    EXPECT_FALSE(exists(update.file));
    EXPECT_EQ(ClientSettings::plain().text(L"UpdateDistributionPackageFullPath"), L"");
}

TEST_F(UpdateAtConnectTest, APackageThatIsAProgramIsRun)
{
    // The script leaves an empty file beside itself, named after itself with .ran added, as proof
    // that it ran.
    const auto program = scratchFile(L"setup.exe", "#!/bin/sh\n: > \"$0.ran\"\n");
    // These three settings describe a stored update without any fetch. The digest has to be that
    // of the program, or the start would delete it as changed.
    ClientSettings::encrypted().write(L"UpdateDistributionPackage", sha1FileHex(program));
    ClientSettings::plain().write(L"UpdateDistributionPackageFullPath", pathText(program));
    ClientSettings::encrypted().write(L"UpdateDistributionPackageVersion", L"9.0.0.0");
    startAndReadAnnouncement();
    EXPECT_EQ(result, false);
    EXPECT_TRUE(eventually([] { return exists(scratchPath(L"setup.exe.ran")); }));
}

} // namespace
