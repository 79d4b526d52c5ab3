/*
 * Starts real programs and checks what they inherit, how a failed start is reported, and that no
 * child is left unreaped. The tests look at all children of the test process, so a child left by
 * one would show in another.
 */
#include "platform/system/files.h"
#include "platform/system/process.h"
#include "processes/processes.h"
#include "support/eventually.h"
#include "support/scratch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>

namespace {

bool hasChildren()
{
    // With WNOHANG this gives 0 while children run and -1 when there are none; it also reaps a
    // child that has ended.
    return waitpid(-1, nullptr, WNOHANG) != -1;
}

TEST(Process, AStartedProgramGetsItsArgumentsAndNothingElse)
{
    const auto report = scratchPath(L"report");
    // Opening a fifo waits for its other end, so contentsOf reads until the script closes it and
    // no polling is needed.
    ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
    // F_DUPFD gives a descriptor of 100 or more without close-on-exec. Were it passed on, the
    // script's readlink would print a second line after /dev/null.
    const int inheritable = fcntl(STDOUT_FILENO, F_DUPFD, 100);
    const std::wstring script =
        LR"(exec > "$0"; printf '%s|' "$@"; readlink /proc/self/fd/2 /proc/self/fd/)" + std::to_wstring(inheritable);

    std::wstring error;
    ASSERT_TRUE(startDetached("/bin/sh", {L"-c", script, pathText(report), L"a b", L"", L"$(id);ř"}, error)) << error;
    EXPECT_FALSE(hasChildren());
    EXPECT_EQ(contentsOf(report), "a b||$(id);ř|/dev/null\n");
    close(inheritable);
}

TEST(Process, SaysWhyAProgramDidNotStart)
{
    std::wstring error;
    EXPECT_FALSE(startDetached(scratchPath(L"missing"), {}, error));
    EXPECT_EQ(error, systemErrorText(ENOENT));
    EXPECT_FALSE(startDetached(scratchFile(L"plain", "text"), {}, error));
    EXPECT_EQ(error, systemErrorText(EACCES));
    EXPECT_FALSE(hasChildren());
}

TEST(Process, AChildLetGoBeforeItHasEndedIsReapedOnceItEnds)
{
    std::wstring error;
    auto child = ChildProcess::start("/bin/sleep", {L"60"}, error);
    ASSERT_TRUE(child) << error;
    const pid_t pid = child->id();
    {
        // As the system may hold a killed process past the moment that its owner waits for it.
        const ChildProcess::EndsHeld held;
        // The pid must still be among the children after this, which shows that reset returned
        // without having reaped it.
        child.reset();
        ASSERT_EQ(std::ranges::count(childrenOf(getpid()), pid), 1) << "let go unreaped";
    }
    EXPECT_TRUE(eventually([&] { return childrenOf(getpid()).empty(); }));
}

TEST(Process, ASwitchIsAWholeArgument)
{
    // None of these is the switch: one has it inside a path, one runs on past it, and one differs
    // in case.
    setCommandLineArguments({L"/home/a/cleanup/x", L"/cleanupx", L"/CLEANUP", L"/quiet"});
    EXPECT_FALSE(hasSwitch(L"/cleanup"));
    EXPECT_TRUE(hasSwitch(L"/quiet"));
    setCommandLineArguments({});
}

} // namespace
