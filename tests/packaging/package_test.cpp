/*
 * Builds the Debian package with the project's script, then checks its name, contents,
 * dependencies and desktop files. The package is unpacked into a scratch folder and not installed,
 * and the programs are started from there. The steps form a chain: the path printed by the script
 * feeds each dpkg-deb call, and the unpacked tree feeds the checks after it.
 */
#include "platform/system/installation.h"
#include "platform/system/text.h"
#include "support/documents/documents.h"
#include "support/installed/installed.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;
using namespace testing;

namespace {

TEST(PackageTest, HoldsTheProgramsWithTheirDesktopEntriesAndFileTypesAndTheyStartFromItsTree)
{
    const fs::path output = scratchPath(L"packages");
    const std::string package = outputOf(SOURCE_FOLDER "/scripts/package --build-folder " + shellWord(BUILD_FOLDER) +
                                         " --output " + shellWord(output) + " | tr -d '\\n'");
    EXPECT_EQ(fs::path{package}.filename(), "trelna_" PROJECT_VERSION "_" +
                                                outputOf("dpkg --print-architecture | tr -d "
                                                         "'\\n'") +
                                                ".deb");

    // The sixth column of the listing is the path. Searching for it between two line ends makes
    // the whole line match, so a longer name that merely contains it does not count.
    const std::string contents = outputOf("dpkg-deb -c " + shellWord(package) + " | awk '{print $6}'");
    for (const std::string file :
         {"./opt/trelna/TrelnaLauncher32", "./opt/trelna/TrelnaSvrLauncher32", "./opt/trelna/TrelnaSvrEngine32",
          "./opt/trelna/TrelnaUpdLauncher32", "./opt/trelna/libTrelna32.so", "./opt/trelna/VERSION",
          "./opt/trelna/user-guide.html", "./usr/share/applications/trelna.desktop",
          "./usr/share/applications/trelna-server.desktop", "./usr/share/icons/hicolor/scalable/apps/trelna.svg",
          "./usr/share/icons/hicolor/48x48/apps/trelna.png", "./usr/share/mime/packages/trelna.xml"})
        EXPECT_THAT(contents, HasSubstr("\n" + file + "\n"));
    const std::string depends = outputOf("dpkg-deb -f " + shellWord(package) + " Depends");
    // The project's own libraries have 32 in their names, as in libTrelna32.so. They come with the
    // package, so none may turn up as a dependency on another one.
    EXPECT_THAT(depends, AllOf(HasSubstr("libqt6widgets6 (>="), HasSubstr("libsqlcipher0 (>="),
                               HasSubstr("libpoconetssl80 (>="), HasSubstr("qt6-qpa-plugins"), Not(HasSubstr("32"))));

    const fs::path root = scratchPath(L"unpacked");
    outputOf("dpkg-deb -x " + shellWord(package) + " " + shellWord(root));
    for (const std::string_view program : {clientLauncherName, serverLauncherName}) {
        // The tree is not at /opt/trelna, so the programs have to find their libraries relative to
        // their own location.
        const auto [exitCode, text] = Program{root / "opt/trelna" / program, {"--version"}}.finish();
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(text, std::string{program} + " " PROJECT_VERSION "\n");
    }

    const fs::path entries = root / "usr/share/applications";
    EXPECT_EQ(outputOf("desktop-file-validate " + shellWord(entries / "trelna.desktop") + " " +
                       shellWord(entries / "trelna-server.desktop") + " 2>&1"),
              "");
    // Exec names the installed path, which need not exist here, so the entries are compared as
    // text. The server takes a file through %f because it opens databases and backups; the client
    // entry passes none.
    EXPECT_THAT(contentsOf(entries / "trelna.desktop"), HasSubstr("\nExec=\"/opt/trelna/TrelnaLauncher32\"\n"));
    EXPECT_THAT(contentsOf(entries / "trelna-server.desktop"),
                AllOf(HasSubstr("\nExec=\"/opt/trelna/TrelnaSvrLauncher32\" %f\n"),
                      HasSubstr("\nMimeType=application/x-trelna-database;application/x-trelna-backup;\n")));
    EXPECT_THAT(contentsOf(root / "usr/share/mime/packages/trelna.xml"),
                AllOf(HasSubstr("<glob pattern=\"*.tndb\"/>"), HasSubstr("<glob pattern=\"*.tnup\"/>")));
}

} // namespace
