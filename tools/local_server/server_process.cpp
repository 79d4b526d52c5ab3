#include "local_server/server_process.h"

#include "platform/system/file_descriptor.h"
#include "platform/system/text.h"
#include "processes/processes.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::filesystem::path logFile(const TempFolder& folder)
{
    return folder.file(L"activity.log");
}

/// Under a sanitizer, the engines that this server starts leave the signals of a crash to the system. A test that
/// sends one means an engine that dies at once, which the sanitizer's handler would keep alive, writing a report of a
/// fault that is the test's, until the statement's limit. Set before the server starts its first engine.
void leaveCrashSignalsToTheSystem()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    for (const char* variable : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* earlier = std::getenv(variable);
        std::string options = earlier && *earlier ? std::string{earlier} + ':' : std::string{};
        options += "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
        setenv(variable, options.c_str(), 1);
    }
#endif
}

[[noreturn]] void serve(const LocalServer::Options& options, const TempFolder& folder, int report,
                        rlim_t openFiles) noexcept
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (openFiles > 0) {
        const rlimit limit{openFiles, openFiles};
        require(setrlimit(RLIMIT_NOFILE, &limit) == 0, L"Cannot limit the open files");
    }
    setenv("TMPDIR", folder.path().c_str(), 1); // so that the parent can clear up after a kill
    leaveCrashSignalsToTheSystem();
    // Open before the server starts, as one of its own files, so that the descriptors that it holds stay as many.
    std::ofstream log{logFile(folder)};
    LocalServer server{options};
    const ConnectionSettings settings = server.clientSettings();
    std::filesystem::copy_file(settings.caCertFile, folder.file(L"ca.crt"));
    require(write(report, &settings.port, sizeof settings.port) > 0, L"The parent has gone");
    CServerState& state = server.state();
    for (std::size_t written = 0;; std::this_thread::sleep_for(std::chrono::milliseconds{20})) {
        std::vector<CServerState::logEntry> entries;
        {
            const std::lock_guard lock{state.stateLock};
            entries.assign(state.activityLog.begin() + static_cast<std::ptrdiff_t>(written), state.activityLog.end());
        }
        written += entries.size();
        for (const auto& entry : entries)
            log << toNarrow(entry.event) << '\n';
        log.flush();
    }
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

std::vector<std::string> ServerProcess::log() const
{
    std::vector<std::string> events;
    std::ifstream file{logFile(folder)};
    for (std::string line; std::getline(file, line);)
        events.push_back(line);
    return events;
}
