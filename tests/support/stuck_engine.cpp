/*
 * Finds a server's engines, watches what they do through their tally files and /proc, and holds
 * processes or files still for a test. The holders work by lifetime: the constructor takes hold by
 * a signal, a trace or a file lease, and the destructor lets go.
 */
#include "support/stuck_engine.h"

#include "support/eventually.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    // On an error file_size gives the largest possible number, which must not pass for a count.
    return absent ? 0 : tally;
}

namespace {

/// What the process's main thread is doing: the number of the system call that it waits in, or "running".
std::string mainThreadCall(pid_t process)
{
    std::ifstream call{"/proc/" + std::to_string(process) + "/syscall"};
    std::string word;
    // If the process is gone, the word stays empty and matches no call number.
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
        // getsockopt writes to length as well, so it is set anew for the second call.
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
    // SIGKILL ends even a stopped process, so it may be gone by now.
    if (!hasEnded(process))
        std::ignore = signalOwn(process, SIGCONT);
}

Traced::Traced(pid_t process)
{
    // The first pipe brings the tracer's result here; the second keeps the tracer waiting until
    // this side closes it.
    int told[2], held[2];
    if (::pipe2(told, O_CLOEXEC) != 0) {
        refused = std::strerror(errno);
        return;
    }
    FileDescriptor toldRead{told[0]}, toldWrite{told[1]};
    if (::pipe2(held, O_CLOEXEC) != 0) {
        refused = std::strerror(errno);
        return;
    }
    FileDescriptor heldRead{held[0]};
    hold = FileDescriptor{held[1]};
    tracer = ::fork();
    if (tracer < 0) {
        refused = std::strerror(errno);
        return;
    }
    // With pipe ends 5 and 8, the child closes 3 to 4, 6 to 7 and everything from 9 up. That
    // includes its own copy of the write end in hold; were it left open, the child's last read
    // would never see the pipe end.
    if (tracer == 0) {
        // Only system calls here, in a copy of a process of many threads; and none of its descriptors but the two
        // pipe ends that it needs, so that it holds no socket of the server's open.
        const auto [low, high] = std::minmax({toldWrite.get(), heldRead.get()});
        ::close_range(STDERR_FILENO + 1, low - 1, 0);
        ::close_range(low + 1, high - 1, 0);
        ::close_range(high + 1, ~0U, 0);
        // Unlike PTRACE_ATTACH, PTRACE_SEIZE does not stop the process.
        const int code = ::ptrace(PTRACE_SEIZE, process, nullptr, nullptr) == 0 ? 0 : errno;
        std::ignore = ::write(toldWrite.get(), &code, sizeof code);
        char byte = 0;
        while (::read(heldRead.get(), &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0); // and lets go of it
    }
    // Without this copy closed, a tracer that died early would leave the read below waiting
    // forever instead of returning 0.
    toldWrite.close();
    heldRead.close();
    int code = 0;
    ssize_t read = -1;
    while ((read = ::read(toldRead.get(), &code, sizeof code)) < 0 && errno == EINTR) {
    }
    if (read != sizeof code)
        refused = "the tracer ended before it could try";
    else if (code != 0)
        refused = std::strerror(code);
}

Traced::~Traced()
{
    // The tracer exits only once this pipe end is closed, so waiting for it first would never
    // return.
    hold.close();
    // After a failed pipe or fork tracer is not positive, and waitpid(-1) would reap some other
    // child.
    if (tracer > 0)
        while (::waitpid(tracer, nullptr, 0) < 0 && errno == EINTR) {
        }
}

StuckFile::StuckFile(const std::filesystem::path& file)
    : descriptor{::open(file.c_str(), O_RDONLY | O_CLOEXEC)}, earlier{std::signal(SIGIO, SIG_IGN)}
{
    // SIGIO is already ignored here, since by default it would end this process as soon as someone
    // opened the leased file.
    EXPECT_TRUE(eventually([&] { return ::fcntl(descriptor.get(), F_SETLEASE, F_WRLCK) == 0; }))
        << std::strerror(errno);
}

StuckFile::~StuckFile()
{
    // Closing gives up the lease, so the earlier handler returns only when no more SIGIO can come
    // from it.
    descriptor.close();
    std::signal(SIGIO, earlier);
}

bool StuckFile::awaited() const
{
    // While an open for writing waits, the system already reports the type that the lease must
    // fall to, F_UNLCK.
    return ::fcntl(descriptor.get(), F_GETLEASE) == F_UNLCK;
}
