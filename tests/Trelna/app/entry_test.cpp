/*
 * Tests how the client starts and ends: its command-line switches, the check for a running
 * instance, the folder of each run and the warnings about fonts. Starting runs the real entry
 * function, whose success and wish for a restart the tests read afterwards. Settings and registry
 * outlive a single start, so one run can prepare or inspect what another left. Most cases
 * therefore start the client more than once.
 */
#include "Trelna/app/connect_window.h"
#include "Trelna/app/entry/main.h"
#include "Trelna/app/required_fonts.h"
#include "Trelna/app/run_folder.h"
#include "Trelna/pages/common/mail_handover.h"
#include "Trelna/pages/common/settings.h"
#include "platform/system/installation.h"
#include "platform/system/process.h"
#include "platform/system/registry.h"
#include "support/client/starting_test.h"
#include "support/scratch.h"

#include <csignal>

namespace fs = std::filesystem;
using namespace testing;

namespace {

using EntryTest = StartingTest;

constexpr const wchar_t* appPathKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Trelna.exe";

TEST_F(EntryTest, CleanupCountsOnlyAsAWholeArgument)
{
    ASSERT_OK(writeRegistryValue(RegistryRoot::currentUser, appPathKey, L"Path", L"/opt/trelna", error));
    // The path contains "/cleanup" but is not equal to it, so the client starts as usual and
    // writes its settings.
    EXPECT_EQ(start({L"/home/a/cleanup/x"}).page(), "Connect to Server");
    EXPECT_NE(ClientSettings::plain().text(L"ServerPort"), L"");

    start({L"/cleanup"});
    // The cleanup counts as a success although no window was used, and it clears both the settings
    // and the registry entry.
    EXPECT_EQ(result, true);
    EXPECT_EQ(ClientSettings::plain().text(L"ServerPort"), L"");
    std::wstring path;
    EXPECT_FALSE(readRegistryValue(RegistryRoot::currentUser, appPathKey, L"Path", path, error));
}

TEST_F(EntryTest, ASecondStartCallsTheFirstAndChangesNothing)
{
    start();
    bool secondRestart = false;
    setCommandLineArguments({L"/cleanup"});
    // The first instance is still running, so this start returns false before it gets to the
    // cleanup. The port in the settings proves that.
    EXPECT_FALSE(CTrelna::main(secondRestart));
    EXPECT_NE(ClientSettings::plain().text(L"ServerPort"), L"");
    EXPECT_TRUE(wux_raw::openExistingInstance(connectInstanceId));

    // The extra switch skips the check for a running instance, and the cleanup now goes ahead.
    setCommandLineArguments({L"/cleanup", L"/forceinstance"});
    EXPECT_TRUE(CTrelna::main(secondRestart));
}

TEST_F(EntryTest, GoesOnWhenTheUpdaterOfAnInstallationIsMissing)
{
    // The registry names an installation folder that does not exist, so no updater can be found
    // there. The client reports it and still goes on to its connection page.
    ASSERT_OK(writeRegistryValue(RegistryRoot::currentUser, uninstallKey, installLocationValue, L"/nowhere", error));
    EXPECT_THAT(start().lastMessage(), isMessage("Tarnwick Trelna", StartsWith("Initialization Error.")));
    user.waitFor("Server Address");
    std::wstring launcher;
    ASSERT_OK(readRegistryValue(RegistryRoot::currentUser, appPathKey, L"", launcher, error));
    EXPECT_EQ(launcher, L"/nowhere/TrelnaLauncher32");

    // With this switch the same registry entry leads to no message.
    EXPECT_FALSE(start({L"/ignorepath"}).messageOpen());
}

TEST_F(EntryTest, ClosingWithoutSigningInFailsAndTakesTheTemporaryFolderAway)
{
    start();
    // The folder's path is noted in the settings, where the next start can find it after a crash.
    const fs::path folder = toPath(ClientSettings::plain().text(L"tempFolder"));
    EXPECT_TRUE(is_directory(folder));
    EXPECT_THAT(user.closeWindow().lastMessage(),
                isMessage("Close Trelna", "Are you sure you would like to close the app?"));
    EXPECT_TRUE(user.click("No").running());
    user.closeWindow().click("Yes");
    // Closing before any sign-in counts as a failure, but the folder is removed all the same.
    EXPECT_EQ(result, false);
    EXPECT_FALSE(restart);
    EXPECT_FALSE(exists(folder));
}

TEST_F(EntryTest, ASignalEndsTheClientInGoodOrderAndKeepsTheUnsentMail)
{
    addAdministrator();
    // With automatic sending off, queued mails stay unsent and have to be stored when the client
    // ends.
    ClientSettings::encrypted().write(L"EmailAutoSync", L"false");
    const auto signIn = [&] {
        start().click("Connect");
        logIn("admin", password).click("Outbox");
    };
    const auto endBy = [&](int signal) {
        // The signal goes to this very process, and the client must turn it into an orderly end.
        // The wait is needed because that does not happen within raise.
        std::raise(signal);
        user.waitUntil([&] { return !user.running(); });
        EXPECT_FALSE(restart);
    };

    // First with nobody signed in, then with a question open, then with the screen locked: none of
    // these may hold up the end.
    start();
    endBy(SIGTERM);

    signIn();
    queueEmail(user.window(), {.subject = L"Under a question"});
    user.click("Click to sign out");
    endBy(SIGTERM);

    signIn();
    queueEmail(user.window(), {.subject = L"Behind the lock"});
    user.click("Click to lock");
    endBy(SIGINT);

    signIn();
    // Both mails have survived, in the order in which they were queued over two separate runs.
    EXPECT_THAT(user.column("Subject"), ElementsAre("Under a question", "Behind the lock"));
}

TEST(RunFolderTest, RemovesOnlyWhatACrashedRunLeft)
{
    const fs::path temp = fs::temp_directory_path();
    // Notes a path as an earlier run's folder, then makes a new RunFolder, which clears away what
    // such a run left.
    const auto survives = [](const fs::path& noted) {
        ClientSettings::plain().write(L"tempFolder", pathText(noted));
        const RunFolder next;
        return exists(noted);
    };
    for (const char* name : {"Trelna_crashed/reports", "Documents/Trelna_2026"})
        create_directories(temp / name);
    create_directory_symlink(temp / "Documents", temp / "Trelna_link");

    // Each path fails one condition: no matching name, a match that is not directly in the
    // temporary folder, a link to a folder elsewhere, and a path that really means the temporary
    // folder itself.
    for (const char* name : {"Documents", "Documents/Trelna_2026", "Trelna_link", "Trelna_crashed/.."})
        EXPECT_TRUE(survives(temp / name)) << name;
    // The temporary object lives until the whole expression is done, so its folder belongs to a
    // run still active and must stay.
    EXPECT_TRUE(survives(RunFolder{}.path()));
    EXPECT_FALSE(survives(temp / "Trelna_crashed"));
}

TEST(RequiredFontsTest, EachCheckHasItsOwnWarning)
{
    // With the real check the shipped fonts are all found. The second call answers false for each
    // file, which brings out all three warnings in order.
    EXPECT_THAT(fontWarnings(isRegularFile), IsEmpty());
    EXPECT_THAT(fontWarnings([](const fs::path&) { return false; }),
                ElementsAre(EndsWith(L"Carlito-Regular.ttf' could not be loaded"),
                            L"A required font, Open Sans, is not installed.",
                            L"A required font, Open Sans Light, is not installed."));
}

} // namespace
