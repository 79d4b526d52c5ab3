#pragma once

#include "platform/system/file_descriptor.h"

#include <sys/types.h>

#include <filesystem>
#include <vector>

/// The database engine processes that a process has started and not yet reaped.
std::vector<pid_t> enginesOf(pid_t process);

/// Gone, or ended and waiting for its parent.
bool hasEnded(pid_t process);

/// The engine's main thread, which opens the file and runs the requests, is in a timed sleep: while it opens, only
/// between its tries for a file that another program holds.
bool pausesBetweenTries(pid_t engine);

/// The engine's main thread runs, out of its wait for the next request.
bool atWork(pid_t engine);

/// The most bytes that one local stream socket of this process has sent and its peer has not yet read.
std::size_t mostUnreadByALocalPeer();

/// Stops a process as SIGSTOP does, and lets it go on at the end unless it has ended: none is left stopped.
class Frozen {
public:
    explicit Frozen(pid_t process);
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;
    ~Frozen();

private:
    const pid_t process;
};

/// Holds a file as a disk that does not answer would: a process that opens it waits in the system until this lets
/// go. A lease, which the system grants once nobody else has the file open (the threads of a killed process may still
/// hold it a moment after the process has ended), and breaks by itself after 45 seconds. It tells of an open that
/// waits by SIGIO, which this process ignores meanwhile.
class StuckFile {
public:
    explicit StuckFile(const std::filesystem::path& file);
    StuckFile(const StuckFile&) = delete;
    StuckFile& operator=(const StuckFile&) = delete;
    ~StuckFile();

    /// A process waits to open it.
    bool awaited() const;

private:
    FileDescriptor descriptor;
    void (*const earlier)(int);
};
