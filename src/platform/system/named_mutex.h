#pragma once

#include "platform/system/lock_file.h"

#include <chrono>
#include <optional>
#include <string_view>

/// A mutex that all programs of one user share by its name. It is held until release, the end of this object or the
/// end of the process, however that comes; programs that the holder starts do not inherit it.
class NamedMutex {
public:
    enum class Outcome {
        taken,
        heldElsewhere,
        unavailable, ///< There is nowhere to keep the lock, so nobody holds it.
    };

    explicit NamedMutex(std::wstring_view name);

    Outcome tryTake();
    void release() { held.reset(); }

    /// Whether anyone holds it, this object included. Asking never makes another's tryTake fail.
    bool isHeld() const;

    /// Does not take it. False when it is still held at the end of the time limit.
    bool waitUntilFree(std::chrono::milliseconds limit = std::chrono::milliseconds::max()) const;

private:
    std::filesystem::path file;
    std::optional<LockFile> held;
};
