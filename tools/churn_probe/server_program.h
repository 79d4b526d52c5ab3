#pragma once

#include <sys/types.h>

#include <filesystem>

/// Runs a server over the file until it is killed. Its certificate authority replaces the file at `caFile` whole, so
/// that a client that connects again verifies the server that runs now; the port goes back on `report`.
[[noreturn]] void serve(const std::filesystem::path& dbFile, const std::filesystem::path& caFile, int report);

/// The server in a program of its own, this one started with "--serve", to be killed as by kill -9 and started again
/// over the same file.
class ServerProgram {
public:
    ServerProgram(std::filesystem::path dbFile, std::filesystem::path caFile)
        : db{std::move(dbFile)}, ca{std::move(caFile)}
    {
    }
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;
    ~ServerProgram() { kill(); }

    /// Starts the program and gives the port that it listens on. It execs at once after the fork, as a process with
    /// threads must.
    int start();

    void kill();

private:
    std::filesystem::path db, ca;
    pid_t pid = 0;
};
