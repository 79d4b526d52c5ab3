/*
 * Opens a file and takes exclusive or shared flock locks on it, keeping an open failure for the
 * lock calls to report.
 */
#include "platform/system/lock_file.h"

#include "platform/system/files.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

LockFile::LockFile(const std::filesystem::path& path)
{
    std::wstring ignored; // Without the folder the file does not open either.
    createPrivateFolder(path.parent_path(), ignored);
    file = FileDescriptor{::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)};
    openError = file ? 0 : errno;
}

bool LockFile::lock()
{
    return apply(LOCK_EX);
}

bool LockFile::tryLock()
{
    return apply(LOCK_EX | LOCK_NB);
}

bool LockFile::tryLockShared()
{
    return apply(LOCK_SH | LOCK_NB);
}

bool LockFile::apply(int operation)
{
    if (!file) {
        // Other calls may have changed errno since the constructor ran, so its error is put back.
        errno = openError;
        return false;
    }
    // A signal may interrupt the wait, which then starts again; a lock held elsewhere ends a
    // non-blocking try with false.
    while (::flock(file.get(), operation) != 0)
        if (errno != EINTR)
            return false;
    return true;
}
