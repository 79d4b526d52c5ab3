#pragma once

#include "platform/system/file_descriptor.h"

#include <filesystem>

/// An empty owner-only file to `flock`, made with its folders when it is missing. Two objects exclude each other even
/// within one process. The lock ends with the object, or with the process. The file stays: removing it would let two
/// holders lock two different files of one name.
class LockFile {
public:
    explicit LockFile(const std::filesystem::path& path);

    /// Waits for the lock. After a failure of any of these three, errno tells why.
    bool lock();
    bool tryLock();
    bool tryLockShared();

private:
    bool apply(int operation);

    FileDescriptor file;
    int openError = 0;
};
