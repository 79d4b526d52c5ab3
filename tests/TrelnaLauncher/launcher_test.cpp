/*
 * Runs a launcher copied into a folder with a space and an accent in its name, and judges it by
 * its output and exit code, across restarts and while the updater's mutex is held.
 */
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/named_mutex.h"
#include "support/installed/installed.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;

namespace {

class LauncherTest : public testing::Test {
protected:
    LauncherTest() { copy_file(fs::canonical("/proc/self/exe").replace_filename(launcher.filename()), launcher); }

    const fs::path folder = installCopy(L"Trelna é");
    const fs::path launcher = folder / "ProbeLauncher";
};

TEST_F(LauncherTest, RestartsInTheSameProcessAndEndsWithTheProgramsResult)
{
    putFile(folder / "restart1", "");
    putFile(folder / "restart2", "");
    const auto [exitCode, output] = Program{launcher, {"two wörds", ""}}.finish();
    // The first field is taken as found and must recur in the lines of both restarts.
    const std::string line = output.substr(0, output.find('|')) + "|two wörds||";
    EXPECT_EQ(output, line + "\n" + line + "/restarted|\n" + line + "/restarted|\n");
    EXPECT_EQ(exitCode, 0);

    EXPECT_EQ(Program(launcher, {"/fail"}).finish().exitCode, 1);
}

TEST_F(LauncherTest, WaitsForAnUpdateAndThenRunsTheNewProgram)
{
    NamedMutex updating{updaterMutexName};
    ASSERT_EQ(updating.tryTake(), NamedMutex::Outcome::taken);
    Program program{launcher, {"/autostart"}};
    // Once this line is read, the old program is already waiting, so the file is replaced under a
    // running launcher.
    EXPECT_THAT(program.readLine(), testing::HasSubstr("waiting for the update"));

    putFile(launcher, "#!/bin/sh\necho new \"$@\"\n", true);
    updating.release();
    EXPECT_EQ(program.finish().output, "new /autostart\n");
}

} // namespace
