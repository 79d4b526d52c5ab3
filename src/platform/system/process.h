#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Starts a program that lives on by itself: in a session of its own, with none of our descriptors, and with its
/// standard streams on /dev/null. No shell sees the arguments, and PATH is not searched. The error is the system's
/// message.
bool startDetached(const std::filesystem::path& program, const std::vector<std::wstring>& arguments,
                   std::wstring& error);

/// Turns this process into a run of the program, with the same id and standard streams but no other descriptor. No
/// destructor runs. Returns only when that fails, with the system's message.
std::wstring replaceProcess(const std::filesystem::path& program, const std::vector<std::wstring>& arguments);

/// The arguments after the program's own name. The launcher sets them; until then there are none.
std::vector<std::wstring> commandLineArguments();
void setCommandLineArguments(std::vector<std::wstring> arguments);

/// Only a whole argument counts, in the same case: "/home/a/cleanup/x" is a path, not "/cleanup".
bool hasSwitch(std::wstring_view name);

/// A program that this process started and owns, with one end of each of two local stream sockets as its descriptors
/// 3 and 4: one for its work, and one for what must reach it while it works. It runs in a process group of its own,
/// so that a terminal's Ctrl-C reaches only us; its standard error is ours, its other streams are on /dev/null, and it
/// has none of our other descriptors.
class ChildProcess {
public:
    static constexpr int socketCount = 2;

    /// Null when it cannot be started, with the system's message.
    static std::unique_ptr<ChildProcess> start(const std::filesystem::path& program,
                                               const std::vector<std::wstring>& arguments, std::wstring& error);

    /// Kills it unless it has ended, and reaps it if it ends within a moment. One that the system holds past that is
    /// let go, and reaped on a thread of its own once it ends: no wait here outlasts the moment.
    ~ChildProcess();
    static constexpr std::chrono::milliseconds moment{100};
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Our end of a socket, which this object closes.
    int socket(int index) const { return ourEnds[index]; }
    void closeSockets();
    pid_t id() const { return pid; }

    /// As `kill -9` does. It ends a moment later, unless the system holds it (in a disk's wait, say): waitForEnd
    /// tells when.
    void kill();

    /// Stops it where it is, as SIGSTOP does; true once it no longer runs, which takes at most a moment unless the
    /// system holds it.
    bool pause();
    /// Lets it go on after pause().
    void resume();

    /// Waits up to so long for it to end, and reaps it; true once it has. While it waits, `goOn` is asked at least
    /// every tenth of a second; false ends the wait. One that has ended but cannot be reaped yet, while a tracer holds
    /// it, is looked at after pauses that grow to a few hundredths of a second.
    bool waitForEnd(std::chrono::milliseconds longest, const std::function<bool()>& goOn = {});

    /// While one lives, no child of this process is seen to end, or not the one named, as if each were held by the
    /// system past SIGKILL. For the tests of what waits for an end.
    class EndsHeld {
    public:
        EndsHeld();
        explicit EndsHeld(int child);
        EndsHeld(const EndsHeld&) = delete;
        EndsHeld& operator=(const EndsHeld&) = delete;
        ~EndsHeld();

    private:
        const int child = 0; ///< 0 for all
    };

    /// How it ended, in words: "it ended with code 3", "it was ended by signal 9 (Killed)". Empty while it runs.
    std::wstring howItEnded() const;

private:
    ChildProcess(pid_t pid, int end, std::array<int, socketCount> ourEnds) : pid{pid}, end{end}, ourEnds{ourEnds} {}
    /// Without waiting.
    bool reap();

    pid_t pid;
    int end; ///< A descriptor of the process, readable once it has ended
    std::array<int, socketCount> ourEnds;
    bool ended = false;
    int status = 0;
};

/// The descriptor that a ChildProcess has as its end of its first socket; the others follow.
inline constexpr int childSocketDescriptor = 3;
