#pragma once

#include "platform/system/file_descriptor.h"
#include "processes/processes.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

/// The one engine of the server. With none, or with two (a killed one still ending beside its successor), a test
/// failure, and 0, which no signal takes: a test never signals a guess.
pid_t soleEngineOf(pid_t server);

/// Where the engines of the tests' servers tell of each request that they begin: a folder that the test program names
/// for its whole run, before any server starts.
inline constexpr const char* requestTallyVariable = "TRELNA_REQUEST_TALLY";

/// How many requests the engine has read whole and begun, as it tells: once this has grown past what it was before a
/// request was sent, the engine has taken that request. An engine that still opens the file has begun none.
std::size_t requestsBegun(pid_t engine);

/// The engine's main thread, which opens the file and runs the requests, is in a timed sleep: while it opens, only
/// between its tries for a file that another program holds.
bool pausesBetweenTries(pid_t engine);

/// The most bytes that one local stream socket of this process has sent and its peer has not yet read.
std::size_t mostUnreadByALocalPeer();

/// Stops a process of this test's as SIGSTOP does (a test failure for any other), and lets it go on at the end unless
/// it has ended: none is left stopped.
class Frozen {
public:
    explicit Frozen(pid_t process);
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;
    ~Frozen();

    pid_t id() const { return process; }

private:
    const pid_t process;
};

/// Holds a process of this test's as a debugger attached to it would: once it has ended, the process that started it
/// cannot reap it until this lets go. The tracer is a process of its own, for one that is the parent reaps its child
/// itself.
class Traced {
public:
    explicit Traced(pid_t process);
    Traced(const Traced&) = delete;
    Traced& operator=(const Traced&) = delete;
    ~Traced();

    /// Empty once it holds the process; otherwise why the system refused it.
    const std::string& refusal() const { return refused; }

private:
    pid_t tracer = -1;
    FileDescriptor hold; ///< Closed, it lets go
    std::string refused;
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
