#include "local_server/server_process.h"

#include "platform/system/file_descriptor.h"
#include "processes/processes.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

namespace {

[[noreturn]] void serve(const LocalServer::Options& options, const TempFolder& folder, int report,
                        rlim_t openFiles) noexcept
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (openFiles > 0) {
        const rlimit limit{openFiles, openFiles};
        require(setrlimit(RLIMIT_NOFILE, &limit) == 0, L"Cannot limit the open files");
    }
    setenv("TMPDIR", folder.path().c_str(), 1); // so that the parent can clear up after a kill
    const LocalServer server{options};
    const ConnectionSettings settings = server.clientSettings();
    std::filesystem::copy_file(settings.caCertFile, folder.file(L"ca.crt"));
    require(write(report, &settings.port, sizeof settings.port) > 0, L"The parent has gone");
    while (true)
        pause();
}

} // namespace

ServerProcess::ServerProcess(const LocalServer::Options& options, rlim_t openFiles)
{
    int ends[2];
    require(pipe(ends) == 0, L"Cannot make a pipe");
    FileDescriptor reading{ends[0]}, writing{ends[1]};
    pid = fork();
    require(pid >= 0, L"Cannot start the server process");
    if (pid == 0)
        serve(options, folder, writing.get(), openFiles);
    writing.close();

    int port = 0;
    require(read(reading.get(), &port, sizeof port) == sizeof port, L"The server process did not start");
    settings = localClientSettings(port, folder.file(L"ca.crt"));
}

void ServerProcess::kill()
{
    if (signalOwn(pid, SIGKILL))
        waitpid(pid, nullptr, 0);
    pid = 0;
}
