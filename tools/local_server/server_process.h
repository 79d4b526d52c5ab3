#pragma once

#include "local_server/local_server.h"

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

/// A LocalServer in a process of its own, to be killed or measured. It forks, so make it before any thread.
class ServerProcess {
public:
    /// With a number of open files, the process may have no more, as a system's usual limit says.
    explicit ServerProcess(const LocalServer::Options& options, rlim_t openFiles = 0);
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { kill(); }

    /// As `kill -9` does: the server gets no chance to finish anything.
    void kill();

    pid_t id() const { return pid; }
    const ConnectionSettings& clientSettings() const { return settings; }

    /// The events of the server's activity log, oldest first, as its process has written them out by now: it does so
    /// every few milliseconds, to a file that it holds open from its start.
    std::vector<std::string> log() const;

private:
    TempFolder folder{L"ServerProcess_"};
    ConnectionSettings settings;
    pid_t pid = 0;
};
