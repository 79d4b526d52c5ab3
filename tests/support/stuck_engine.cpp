#include "support/stuck_engine.h"

#include "support/eventually.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <tuple>

pid_t soleEngineOf(pid_t server)
{
    std::vector<pid_t> engines;
    // A killed engine is reaped a moment after its successor has started.
    if (eventually([&] { return (engines = enginesOf(server)).size() == 1; }))
        return engines.front();
    ADD_FAILURE() << "The server has " << engines.size() << " engines where one was expected";
    return 0;
}

std::size_t requestsBegun(pid_t engine)
{
    std::error_code absent; // before its first request
    const char* folder = std::getenv(requestTallyVariable);
    const auto tally =
        folder ? std::filesystem::file_size(std::filesystem::path{folder} / std::to_string(engine), absent) : 0;
    return absent ? 0 : tally;
}

namespace {

/// What the process's main thread is doing: the number of the system call that it waits in, or "running".
std::string mainThreadCall(pid_t process)
{
    std::ifstream call{"/proc/" + std::to_string(process) + "/syscall"};
    std::string word;
    call >> word;
    return word;
}

} // namespace

bool pausesBetweenTries(pid_t engine)
{
    const std::string call = mainThreadCall(engine);
#ifdef SYS_nanosleep
    if (call == std::to_string(SYS_nanosleep))
        return true;
#endif
    return call == std::to_string(SYS_clock_nanosleep);
}

std::size_t mostUnreadByALocalPeer()
{
    std::size_t most = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator{"/proc/self/fd", ignored}) {
        int descriptor = -1;
        try {
            descriptor = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        int domain = 0, type = 0;
        socklen_t length = sizeof domain;
        if (::getsockopt(descriptor, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 || domain != AF_UNIX)
            continue;
        length = sizeof type;
        if (::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
            continue;
        if (int unread = 0; ::ioctl(descriptor, SIOCOUTQ, &unread) == 0 && unread > 0)
            most = std::max(most, static_cast<std::size_t>(unread));
    }
    return most;
}

Frozen::Frozen(pid_t process) : process{process}
{
    EXPECT_TRUE(signalOwn(process, SIGSTOP)) << process;
}

Frozen::~Frozen()
{
    if (!hasEnded(process))
        std::ignore = signalOwn(process, SIGCONT);
}

StuckFile::StuckFile(const std::filesystem::path& file)
    : descriptor{::open(file.c_str(), O_RDONLY | O_CLOEXEC)}, earlier{std::signal(SIGIO, SIG_IGN)}
{
    EXPECT_TRUE(eventually([&] { return ::fcntl(descriptor.get(), F_SETLEASE, F_WRLCK) == 0; }))
        << std::strerror(errno);
}

StuckFile::~StuckFile()
{
    descriptor.close();
    std::signal(SIGIO, earlier);
}

bool StuckFile::awaited() const
{
    return ::fcntl(descriptor.get(), F_GETLEASE) == F_UNLCK;
}
