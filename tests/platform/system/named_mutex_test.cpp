/*
 * Checks that a named mutex has one holder at a time, between objects in one process and between
 * processes, and that failing to reach it is told apart from finding it held. Objects built from
 * the same name contend with each other, and those of another name do not.
 */
#include "platform/system/named_mutex.h"
#include "processes/processes.h"
#include "support/scratch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;
using enum NamedMutex::Outcome;

constexpr std::wstring_view mutexName = LR"(Global\{Test})";

TEST(NamedMutex, HasOneHolderEvenWithoutARuntimeFolder)
{
    unsetenv("XDG_RUNTIME_DIR");
    NamedMutex first{mutexName}, second{mutexName};
    EXPECT_FALSE(second.isHeld());
    EXPECT_EQ(first.tryTake(), taken);
    EXPECT_EQ(second.tryTake(), heldElsewhere);
    EXPECT_FALSE(second.waitUntilFree(1ms));
    EXPECT_EQ(NamedMutex{L"Other"}.tryTake(), taken);
    first.release();
    EXPECT_EQ(second.tryTake(), taken);
}

TEST(NamedMutex, IsFreedByTheDeathOfItsHolder)
{
    NamedMutex mutex{mutexName};
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        mutex.tryTake();
        // The child stops only after taking the mutex, so the parent's waitpid with WUNTRACED
        // returns once it is held.
        raise(SIGSTOP);
        _exit(0);
    }
    waitpid(holder, nullptr, WUNTRACED);
    EXPECT_TRUE(mutex.isHeld());
    ASSERT_TRUE(signalOwn(holder, SIGKILL));
    // The child is not reaped until the last line, so its death alone must free the mutex.
    EXPECT_TRUE(mutex.waitUntilFree());
    EXPECT_EQ(mutex.tryTake(), taken);
    waitpid(holder, nullptr, 0);
}

TEST(NamedMutex, AskingDoesNotLookLikeHolding)
{
    NamedMutex mutex{mutexName};
    const std::jthread asker{[other = NamedMutex{mutexName}](const std::stop_token& stop) {
        while (!stop.stop_requested())
            other.isHeld();
    }};
    // If isHeld took the lock even briefly to look, one of these 500 takes could find it held.
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(mutex.tryTake(), taken);
        mutex.release();
    }
}

TEST(NamedMutex, ABrokenRuntimeFolderDoesNotLookLikeHolding)
{
    // A plain file stands where the folder should be, so nothing can be created beneath it.
    setenv("XDG_RUNTIME_DIR", scratchFile(L"not a folder", "").c_str(), 1);
    EXPECT_EQ(NamedMutex{mutexName}.tryTake(), unavailable);
    EXPECT_FALSE(NamedMutex{mutexName}.isHeld());
}

} // namespace
