/*
 * Runs a server in a child process and gets its port back over a pipe. `start` execs this same
 * program with the pipe's writing end as the last argument, and `serve` writes the port there once
 * it can take clients.
 */
#include "server_program.h"

#include "local_server/local_server.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace fs = std::filesystem;

void serve(const fs::path& dbFile, const fs::path& caFile, int report)
{
    LocalServer server{{.dbFile = dbFile}};
    const ConnectionSettings settings = server.clientSettings();
    const fs::path fresh = caFile.string() + ".new";
    fs::copy_file(settings.caCertFile, fresh, fs::copy_options::overwrite_existing);
    // A rename within one folder replaces the file in one step, so a client reads the old
    // certificate or the new one, never half of either.
    fs::rename(fresh, caFile);
    require(write(report, &settings.port, sizeof settings.port) == sizeof settings.port, "The probe has gone");
    close(report);
    for (;;)
        pause();
}

int ServerProgram::start()
{
    int ends[2];
    require(pipe(ends) == 0, "Cannot make a pipe");
    const std::vector<std::string> arguments{"/proc/self/exe", "--serve", db.string(), ca.string(),
                                             std::to_string(ends[1])};
    // Built before the fork, since a child of a process with threads must not allocate memory.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid = fork();
    require(pid >= 0, "Cannot start the server");
    if (pid == 0) {
        close(ends[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this end open, the read below would wait forever for a child that died
    // early.
    close(ends[1]);
    int port = 0;
    const bool started = read(ends[0], &port, sizeof port) == sizeof port;
    close(ends[0]);
    require(started, "The server did not start");
    return port;
}

void ServerProgram::kill()
{
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}
