#include "support/stuck_engine.h"

#include "support/eventually.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <csignal>
#include <cstring>
#include <fstream>

std::vector<pid_t> enginesOf(pid_t process)
{
    std::vector<pid_t> engines;
    std::error_code ignored;
    for (const auto& thread :
         std::filesystem::directory_iterator{"/proc/" + std::to_string(process) + "/task", ignored}) {
        std::ifstream children{thread.path() / "children"};
        for (pid_t child = 0; children >> child;) {
            std::ifstream name{"/proc/" + std::to_string(child) + "/comm"};
            // The system keeps the first 15 bytes of a program's name.
            if (std::string word; name >> word && std::string_view{"TrelnaSvrEngine32"}.starts_with(word))
                engines.push_back(child);
        }
    }
    return engines;
}

bool hasEnded(pid_t process)
{
    std::ifstream status{"/proc/" + std::to_string(process) + "/stat"};
    std::string id, name, state;
    return !(status >> id >> name >> state) || state == "Z";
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

bool atWork(pid_t engine)
{
    return mainThreadCall(engine) == "running";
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
    if (process > 0) // never 0, which names a process group
        ::kill(process, SIGSTOP);
}

Frozen::~Frozen()
{
    if (process > 0 && !hasEnded(process))
        ::kill(process, SIGCONT);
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
