#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

/// The processes that a test or a tool starts, and the signals that it sends them. A test signals only what it has
/// made sure is its own: `kill(0, ...)` would end its whole process group, its runner and the shell that started
/// that among them.

/// The processes that it started and that have not been reaped.
std::vector<pid_t> childrenOf(pid_t process);

/// The database engine processes that a server has started and not yet reaped.
std::vector<pid_t> enginesOf(pid_t server);

/// Gone, or ended with all its threads and waiting for its parent.
bool hasEnded(pid_t process);

/// This process started it, itself or through a process that it started: a server's engine, a script's server.
bool startedByUs(pid_t process);

/// Sends the signal to a process that this one started, and to no other: never to 0 or a negative id, which name
/// process groups. Programs that start one another detached are known by where they lie: given a folder of programs
/// that is this process's alone, a process that runs one of them counts as its own too. False, with nothing sent, for
/// any other process, or one that has been reaped.
[[nodiscard]] bool signalOwn(pid_t process, int signal, const std::filesystem::path& ownPrograms = {});
