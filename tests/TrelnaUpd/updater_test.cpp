/*
 * Runs the installed updater as a separate process on a scratch copy of the installation, then
 * compares the folder's state before and after. The fixture fills a release folder, pack() has the
 * updater turn it into a package, and run() passes packages back to be installed or refused. A
 * small shell script in place of the launchers shows whether a program was started. Steps within a
 * test build on each other through these shared folders, so their order matters.
 */
#include "Postrel/file_encryption.h"
#include "TrelnaUpd/package/package.h"
#include "platform/system/digests.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/named_mutex.h"
#include "platform/system/registry.h"
#include "platform/system/text.h"
#include "platform/system/version.h"
#include "support/eventually.h"
#include "support/installed/installed.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <map>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

/// Everything below a folder, with its permissions and a digest of its contents.
std::map<std::string, std::string> stateOf(const fs::path& folder)
{
    std::map<std::string, std::string> state;
    // The iterator does not descend into linked folders, so a link to a folder adds only its own
    // entry. Keys are relative, which lets the states of two different folders be compared or
    // merged.
    for (const auto& entry : fs::recursive_directory_iterator{folder})
        state[entry.path().lexically_relative(folder)] =
            std::to_string(static_cast<int>(entry.symlink_status().permissions())) + ' ' +
            (entry.is_regular_file() ? std::to_string(std::hash<std::string>{}(contentsOf(entry))) : "");
    return state;
}

/// A program that leaves its arguments in the file "started".
constexpr std::string_view recorder = "#!/bin/sh\ncd \"$TMPDIR\" && echo \"$@\" > arguments && mv arguments started\n";

// Each test gets its own installed copy and a release of version 9.0.0.1. The release includes an
// empty file and a name with a space and an accent, so packing has to cope with both.
class UpdaterTest : public testing::Test {
protected:
    UpdaterTest()
    {
        putFile(release / "VERSION", "9.0.0.1\n");
        putFile(release / clientLauncherName, recorder, true);
        putFile(release / "help/guide é.html", "new guide");
        putFile(release / "help/empty", "");
    }

    Program::Result run(std::vector<std::string> arguments) const
    {
        // With /quiet the outcome is read from the output and the exit code, and no box waits for
        // an answer.
        arguments.push_back("/quiet");
        return Program{updater, arguments}.finish();
    }

    fs::path pack() const
    {
        // The updater prints the path of the package it wrote, and trimming removes the line end.
        // The empty last component gives the folder a trailing slash; other tests pass it without
        // one.
        const auto [exitCode, output] = run({"/makeupdate", release / ""});
        EXPECT_EQ(exitCode, 0) << output;
        return toPath(trim(toWide(output)));
    }

    /// A package as another zip program makes it, with one file of any name.
    fs::path packageWithEntry(const std::string& name)
    {
        // Python stores the entry name as given, so names that the updater's own packing would not
        // produce can be tried. Encrypting with the current package password gets the archive past
        // decryption, so a refusal is due to the entry.
        const fs::path zip = scratchPath(L"foreign.zip"), package = scratchPath(L"foreign.tnup");
        const std::string script = "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w') as archive:\n"
                                   "    archive.writestr('VERSION', '9')\n"
                                   "    archive.writestr(sys.argv[2], 'planted')";
        EXPECT_EQ(Program("/usr/bin/python3", {"-c", script, zip, name}).finish().exitCode, 0);
        EXPECT_TRUE(encryptFile(zip, package, packagePassword(), error)) << error;
        return package;
    }

    // A refusal means exit code 1, the reason in the output, an installation unchanged down to its
    // permissions, and the same reason recorded for later. The record is looked up by the SHA-1 of
    // the package file, so a copy with other bytes has a separate one.
    void expectRefusal(const fs::path& package, const std::string& reason) const
    {
        const auto before = stateOf(installed);
        const auto [exitCode, output] = run({"/waitfortrelna", package});
        EXPECT_EQ(exitCode, 1);
        EXPECT_THAT(output, HasSubstr(reason));
        EXPECT_EQ(stateOf(installed), before);
        EXPECT_THAT(toNarrow(failedUpdateReason(sha1FileHex(package)).value_or(L"")), HasSubstr(reason));
    }

    bool somethingStarts() const
    {
        // The started program runs on its own, possibly after the process that launched it has
        // ended, so the file is polled for. The script renames a finished file to this name, so
        // its contents are complete once it exists.
        return eventually([&] { return exists(started); });
    }

    // The space, quote, dollar, backtick, backslash and accent in the folder name make a launch
    // fail if a path is quoted wrongly on the way.
    const fs::path installed = installCopy(L"Tre lna \"$x` \\ é");
    const fs::path release = scratchPath(L"release");
    // The recorder script writes under $TMPDIR, so this path matches only while the scratch folder
    // is the one TMPDIR names.
    const fs::path started = scratchPath(L"started");
    // Must stay declared after installed, because members are initialised in order of declaration.
    fs::path updater = installed / updaterLauncherName;
    std::wstring error;
};

TEST_F(UpdaterTest, WaitsForTheClientReplacesItsOwnFilesAndStartsTheNewClient)
{
    EXPECT_EQ(trim(toWide(contentsOf(installed / "VERSION"))), trelnaVersion);
    // The updater is running from the installation while it replaces these files. The added text
    // gives them new digests, and the last run in this test starts from the replaced copies.
    for (const char* inUse : {"TrelnaUpdLauncher32", "libTrelnaUpd32.so", "libtovsys32.so"})
        putFile(release / inUse, contentsOf(installed / inUse) + "newer", true);
    putFile(installed / "help/guide é.html", "old guide", true);
    putFile(installed / "ca.crt", "the school's");
    auto expected = stateOf(release);
    const auto before = stateOf(installed);
    // Inserting into a map keeps entries that exist, so the release wins where both have a file.
    // The guide keeps the digest of "new guide" and its release permissions, while ca.crt, which
    // the release lacks, comes from the old state.
    expected.insert(before.begin(), before.end());
    const fs::path package = pack();

    NamedMutex client{clientMutexName};
    ASSERT_EQ(client.tryTake(), NamedMutex::Outcome::taken);
    Program update{updater, {"/waitfortrelna", package}};
    // Once the updater holds its own mutex it is known to be running, so the unchanged folder in
    // the next check shows that it waits for the client and not that it has yet to start.
    EXPECT_TRUE(eventually([] { return NamedMutex{updaterMutexName}.isHeld(); }));
    EXPECT_EQ(stateOf(installed), before);
    client.release();

    EXPECT_EQ(update.finish().exitCode, 0);
    EXPECT_EQ(stateOf(installed), expected);
    EXPECT_TRUE(somethingStarts());
    EXPECT_EQ(run({package}).output, "Trelna has been updated to version 9.0.0.1.\n");
}

TEST_F(UpdaterTest, APackageIsAZipOfTheProgramFilesWithTheFoldersVersion)
{
    // These belong to one school's installation, so none may appear in the archive listing below.
    for (const char* own : {"ca.crt", "keys/ca.key", "School.TNDB", "old.tnbk", "old.tnup", ".installed"})
        putFile(release / own, "private");
    const fs::path package = pack(), zip = scratchPath(L"package.zip");
    EXPECT_EQ(package, scratchPath(L"Trelna-9.0.0.1.tnup"));
    std::wstring version;
    EXPECT_TRUE(readPackageVersion(package, version, error)) << error;
    EXPECT_EQ(version, L"9.0.0.1");

    ASSERT_TRUE(decryptFile(package, zip, packagePassword(), error)) << error;
    const std::string list = "import sys, zipfile\n"
                             "archive = zipfile.ZipFile(sys.argv[1])\n"
                             "print(archive.testzip(), *archive.namelist())";
    // testzip() returns None when every entry's checksum matches, hence the first word. The
    // .executables entry is not in the release folder; packing adds it.
    EXPECT_EQ(Program("/usr/bin/python3", {"-c", list, zip}).finish().output,
              "None .executables TrelnaLauncher32 VERSION help/empty help/guide é.html\n");

    remove(release / "VERSION");
    EXPECT_THAT(run({"/makeupdate", release}).output, HasSubstr("no VERSION file"));
    // VERSION is still missing at this point, so the complaint about the link has to appear in
    // spite of that.
    create_symlink(zip, release / "link");
    EXPECT_THAT(run({"/makeupdate", release}).output, HasSubstr("only regular files"));
}

TEST_F(UpdaterTest, RefusesADamagedPackageAndAnotherPassword)
{
    const fs::path package = pack();
    std::string bytes = contentsOf(package);
    bytes[bytes.size() / 2] ^= 1;
    expectRefusal(scratchFile(L"damaged.tnup", bytes), "damaged");
    // Only the damaged copy has failed, and its digest differs, so the intact package has no
    // record.
    EXPECT_FALSE(failedUpdateReason(sha1FileHex(package)));

    // The password changes after packing, so the earlier package no longer opens, while one packed
    // from now on installs.
    ASSERT_TRUE(writeRegistryValue(RegistryRoot::localMachine, packagePasswordKey, packagePasswordValue, L"x", error));
    expectRefusal(package, "another password");
    EXPECT_EQ(run({pack()}).exitCode, 0);
}

TEST_F(UpdaterTest, NeverWritesOutsideTheInstallation)
{
    const fs::path outside = scratchPath(L"outside");
    putFile(outside / "file", "untouched");
    const auto before = stateOf(outside);
    // The first two names climb out with dots. The third stays inside the installation but lies
    // under .update, and is refused as well.
    for (const std::string name : {"../../../outside/file", "help/../../../../outside/file", ".update/old/x"})
        expectRefusal(packageWithEntry(name), name);
    expectRefusal(packageWithEntry(outside / "file"), outside / "file");

    // The entry names are harmless here, but writing through these links would change files
    // outside. The reason therefore names the link in the installation, not the entry.
    create_symlink(outside, installed / "folder");
    create_symlink(outside / "file", installed / "link");
    expectRefusal(packageWithEntry("folder/file"), installed / "folder");
    expectRefusal(packageWithEntry("link"), installed / "link");
    EXPECT_EQ(stateOf(outside), before);
}

TEST_F(UpdaterTest, AFailureHalfWayPutsTheOldFilesBackAndStartsNothing)
{
    // The old client records its start too, so the check below catches a launch of either version.
    // The extra line makes the two scripts differ, so a missed restore would show.
    putFile(installed / clientLauncherName, std::string{recorder} + "# old\n", true);
    putFile(release / "libtovsys32.so", "replaced before the failure");
    putFile(release / "z", "a file");
    // A folder stands where the release has a file, so installing z fails. By then libtovsys32.so
    // has been replaced and has to be put back.
    create_directory(installed / "z");
    const fs::path package = pack();
    expectRefusal(package, installed / "z");
    EXPECT_FALSE(exists(started));

    // With the obstacle gone the same package installs, and its success clears the recorded
    // failure.
    remove(installed / "z");
    EXPECT_EQ(run({package}).exitCode, 0);
    EXPECT_FALSE(failedUpdateReason(sha1FileHex(package)));
}

TEST_F(UpdaterTest, AFolderThatWasNotInstalledIsLeftAloneAndInstallLocationComesFirst)
{
    EXPECT_EQ(installationFolder(), "");
    // Without this marker the folder does not count as an installation, so both updating and
    // registering file types are refused, the latter before anything is written for the user.
    remove(installed / ".installed");
    const fs::path package = pack();
    expectRefusal(package, "not installed properly");
    EXPECT_EQ(run({"/fileassoc"}).exitCode, 1);
    EXPECT_TRUE(is_empty(userDataFolder()));

    const fs::path other = installCopy(L"other") / "";
    // The marker returns, so both copies qualify. The updater still runs from the first one, yet
    // the registered location decides which is updated.
    putFile(installed / ".installed", "");
    ASSERT_TRUE(
        writeRegistryValue(RegistryRoot::currentUser, uninstallKey, installLocationValue, pathText(other), error));
    EXPECT_EQ(run({package}).exitCode, 0);
    EXPECT_EQ(contentsOf(other / "VERSION"), "9.0.0.1\n");
    EXPECT_NE(contentsOf(installed / "VERSION"), "9.0.0.1\n");
}

TEST_F(UpdaterTest, TheDesktopOpensEachFileTypeWithItsProgram)
{
    ASSERT_EQ(run({"/fileassoc"}).exitCode, 0);
    const fs::path entries = userDataFolder() / "applications";
    ASSERT_TRUE(eventually([&] { return exists(userDataFolder() / "mime/version"); }));
    ASSERT_TRUE(eventually([&] { return exists(entries / "mimeinfo.cache"); }));
    EXPECT_EQ(outputOf("desktop-file-validate " + entries.native() + "/*.desktop"), "");

    for (const auto& [name, launcher] : {std::pair{L"a school.tndb", serverLauncherName},
                                         {L"a school.tnbk", serverLauncherName},
                                         {L"new.tnup", updaterLauncherName}}) {
        // Both launchers are replaced in every round, but only the expected one records its start.
        // If the desktop opens the wrong program, no file appears and the wait fails.
        for (const auto program : {serverLauncherName, updaterLauncherName})
            putFile(installed / program, program == launcher ? recorder : "#!/bin/sh\n", true);
        const fs::path file = scratchFile(name, "\x01\x02");
        const auto [exitCode, output] = Program{"gio", {"open", file}}.finish();
        ASSERT_EQ(exitCode, 0) << output;
        ASSERT_TRUE(somethingStarts());
        EXPECT_EQ(contentsOf(started), file.native() + '\n');
        // Otherwise the next round would find this round's file and pass without a launch.
        remove(started);
    }
}

} // namespace
