/*
 * Turns a name into a lock file in the user's runtime folder and treats an exclusive lock on that
 * file as the mutex. Whether it is held is found by trying a shared lock on a LockFile of the
 * probe's own, which ends with the probe.
 */
#include "platform/system/named_mutex.h"

#include "platform/system/files.h"

#include <cerrno>
#include <thread>

using namespace std::chrono;

NamedMutex::NamedMutex(std::wstring_view name) : file{userRuntimeFolder() / "Trelna" / safeFileName(name)} {}

NamedMutex::Outcome NamedMutex::tryTake()
{
    while (!held) {
        if (LockFile lock{file}; lock.tryLock())
            held = std::move(lock);
        else if (errno != EWOULDBLOCK)
            return Outcome::unavailable;
        else if (isHeld())
            return Outcome::heldElsewhere;
        else
            std::this_thread::yield(); // Only the brief shared lock of someone's isHeld was in the way.
    }
    return Outcome::taken;
}

bool NamedMutex::isHeld() const
{
    LockFile probe{file};
    // Shared locks do not exclude each other, so simultaneous probes of a free mutex all find it
    // free.
    return !probe.tryLockShared() && errno == EWOULDBLOCK;
}

bool NamedMutex::waitUntilFree(milliseconds limit) const
{
    const auto start = steady_clock::now();
    while (isHeld()) {
        // The time elapsed is compared with the limit because adding the default,
        // milliseconds::max(), to the start would overflow.
        if (duration_cast<milliseconds>(steady_clock::now() - start) >= limit)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}
