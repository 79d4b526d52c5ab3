#include "platform/system/process.h"

#include "platform/system/failure.h"
#include "platform/system/file_descriptor.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace {

std::mutex commandLineLock;
std::vector<std::wstring> commandLine;

std::atomic<int> endsHeld = 0;
std::mutex heldLock;
std::multiset<int> heldChildren;

bool endHeld(int child)
{
    if (endsHeld > 0)
        return true;
    const std::lock_guard lock{heldLock};
    return heldChildren.contains(child);
}

/// The pause between looks at a child that has not been reaped. Its descriptor reads ready once it has ended, which
/// is waited for; but one that has ended may not be reaped yet, while a tracer (a debugger, say) holds it, and then
/// the descriptor reads ready at once, however often it is looked at. Such a child is looked at again after a
/// pause, of a millisecond at first and twice as long each time, up to a bound.
class EndWatch {
public:
    EndWatch(pid_t pid, int end) : pid{pid}, end{end} {}

    /// For at most so long: until it may be reaped, or until the next look at one that is held, or without a
    /// descriptor.
    void await(std::chrono::milliseconds most)
    {
        if (end < 0 || endHeld(pid)) {
            std::this_thread::sleep_for(most);
            return;
        }
        pollfd watched{.fd = end, .events = POLLIN, .revents = 0};
        if (::poll(&watched, 1, 0) == 0) {
            ::poll(&watched, 1, static_cast<int>(most.count()));
            return;
        }
        std::this_thread::sleep_for(std::min(pause, most));
        pause = std::min(2 * pause, longestPause);
    }

private:
    static constexpr std::chrono::milliseconds longestPause{32};

    const pid_t pid;
    const int end;
    std::chrono::milliseconds pause{1};
};

/// Reaps a child that was let go unreaped, once it ends, on a thread of its own: one that the system held past its
/// kill must not stay behind as a zombie for as long as this process lives, through many stops and starts of a server.
void reapOnceEnded(pid_t pid, int end)
{
    std::thread{[pid, end = FileDescriptor{end}] {
        EndWatch watch{pid, end.get()};
        while (true) {
            if (!endHeld(pid)) {
                const pid_t result = ::waitpid(pid, nullptr, WNOHANG);
                if (result == pid || (result < 0 && errno != EINTR))
                    return;
            }
            watch.await(std::chrono::milliseconds{100});
        }
    }}.detach();
}

/// A command line in the form that the system takes.
class ArgumentVector {
public:
    ArgumentVector(const std::filesystem::path& program, const std::vector<std::wstring>& arguments)
        : words{program.native()}
    {
        for (const auto& argument : arguments)
            words.push_back(toNarrow(argument));
        for (auto& word : words)
            pointers.push_back(word.data());
        pointers.push_back(nullptr);
    }

    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    char* const* get() const { return pointers.data(); }

private:
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

/// Starts programs without our descriptors, or the signals that we block or ignore.
class Spawner {
public:
    /// A detached program gets a session of its own and /dev/null for its streams. A child keeps our standard error,
    /// and gets a process group of its own and the descriptors given as its descriptors from 3.
    explicit Spawner(const std::vector<int>& childSockets = {})
    {
        const bool child = !childSockets.empty();
        posix_spawn_file_actions_init(&actions);
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            if (!child || stream != STDERR_FILENO)
                posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_RDWR, 0);
        const int firstClosed =
            child ? childSocketDescriptor + static_cast<int>(childSockets.size()) : STDERR_FILENO + 1;
        for (std::size_t index = 0; index < childSockets.size(); ++index)
            posix_spawn_file_actions_adddup2(&actions, childSockets[index],
                                             childSocketDescriptor + static_cast<int>(index));
        posix_spawn_file_actions_addclosefrom_np(&actions, firstClosed);

        sigset_t signals;
        posix_spawnattr_init(&attributes);
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, static_cast<short>((child ? POSIX_SPAWN_SETPGROUP : POSIX_SPAWN_SETSID) |
                                                                 POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    }

    Spawner(const Spawner&) = delete;
    Spawner& operator=(const Spawner&) = delete;

    ~Spawner()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    /// 0 or an errno value.
    int spawn(pid_t& program, char* const* argv) const
    {
        return ::posix_spawn(&program, argv[0], &actions, &attributes, argv, environ);
    }

    /// 0 or an errno value. A go-between starts the program and ends at once with that number, so the program is
    /// nobody's child here and cannot become our zombie.
    int spawnOrphan(char* const* argv) const
    {
        const pid_t goBetween = ::fork();
        if (goBetween < 0)
            return errno;
        if (pid_t program = 0; goBetween == 0)
            ::_exit(spawn(program, argv));

        int status = 0;
        while (::waitpid(goBetween, &status, 0) < 0)
            if (errno != EINTR)
                return errno;
        return WIFEXITED(status) ? WEXITSTATUS(status) : EINTR;
    }

private:
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

bool startDetached(const std::filesystem::path& program, const std::vector<std::wstring>& arguments,
                   std::wstring& error)
{
    const int code = Spawner{}.spawnOrphan(ArgumentVector{program, arguments}.get());
    return code == 0 || fail(error, systemErrorText(code));
}

std::wstring replaceProcess(const std::filesystem::path& program, const std::vector<std::wstring>& arguments)
{
    const ArgumentVector argv{program, arguments};
    std::fflush(nullptr);
    ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(program.c_str(), argv.get());
    return systemErrorText(errno);
}

std::vector<std::wstring> commandLineArguments()
{
    const std::scoped_lock lock{commandLineLock};
    return commandLine;
}

void setCommandLineArguments(std::vector<std::wstring> arguments)
{
    const std::scoped_lock lock{commandLineLock};
    commandLine = std::move(arguments);
}

bool hasSwitch(std::wstring_view name)
{
    const auto arguments = commandLineArguments();
    return std::ranges::find(arguments, name) != arguments.end();
}

std::unique_ptr<ChildProcess> ChildProcess::start(const std::filesystem::path& program,
                                                  const std::vector<std::wstring>& arguments, std::wstring& error)
{
    std::array<FileDescriptor, socketCount> ours;
    std::vector<FileDescriptor> theirs;
    std::vector<int> handedOver;
    for (auto& own : ours) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            error = systemErrorText(errno);
            return nullptr;
        }
        own = FileDescriptor{ends[0]};
        // Above the descriptors that they become in the child, where a duplicate onto itself would stay closed on
        // exec, and no other would be overwritten before it is duplicated.
        theirs.emplace_back(::fcntl(ends[1], F_DUPFD_CLOEXEC, childSocketDescriptor + socketCount));
        ::close(ends[1]);
        if (!theirs.back()) {
            error = systemErrorText(errno);
            return nullptr;
        }
        handedOver.push_back(theirs.back().get());
    }
    pid_t pid = 0;
    if (const int code = Spawner{handedOver}.spawn(pid, ArgumentVector{program, arguments}.get()); code != 0) {
        error = systemErrorText(code);
        return nullptr;
    }
    // Before anything else may reap it, so that the id is its own. Without one, its end is looked for by its id.
    const int end = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    std::array<int, socketCount> ends{};
    for (std::size_t index = 0; index < ours.size(); ++index)
        ends[index] = ours[index].release();
    return std::unique_ptr<ChildProcess>{new ChildProcess{pid, end, ends}};
}

ChildProcess::~ChildProcess()
{
    kill();
    closeSockets();
    if (waitForEnd(moment)) {
        if (end >= 0)
            ::close(end);
    } else {
        reapOnceEnded(pid, end);
    }
}

void ChildProcess::closeSockets()
{
    for (int& end : ourEnds)
        if (end >= 0)
            ::close(std::exchange(end, -1));
}

bool ChildProcess::reap()
{
    while (!ended && !endHeld(pid)) {
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        if (result == pid)
            ended = true;
        else if (result == 0 || errno != EINTR)
            break;
    }
    return ended;
}

void ChildProcess::kill()
{
    if (!reap())
        ::kill(pid, SIGKILL);
}

bool ChildProcess::pause()
{
    if (reap() || ::kill(pid, SIGSTOP) != 0)
        return false;
    // The signal takes effect once the system next runs it, which its state tells.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds{200};
    do {
        char state = 0;
        if (FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
            // Its name, within parentheses, may hold anything but the last ')'.
            char line[512]{};
            const std::size_t length = std::fread(line, 1, sizeof line - 1, stat);
            std::fclose(stat);
            if (const char* closing = std::strrchr(line, ')'); closing && closing + 2 < line + length)
                state = closing[2];
        }
        if (state == 'T' || state == 't')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

void ChildProcess::resume()
{
    if (!reap())
        ::kill(pid, SIGCONT);
}

bool ChildProcess::waitForEnd(std::chrono::milliseconds longest, const std::function<bool()>& goOn)
{
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + longest;
    EndWatch watch{pid, end};
    while (!reap()) {
        const auto now = Clock::now();
        if (now >= until || (goOn && !goOn()))
            break;
        watch.await(std::chrono::ceil<std::chrono::milliseconds>(
            std::min<Clock::duration>(until - now, std::chrono::milliseconds{end >= 0 || endHeld(pid) ? 100 : 5})));
    }
    return ended;
}

ChildProcess::EndsHeld::EndsHeld()
{
    ++endsHeld;
}

ChildProcess::EndsHeld::EndsHeld(int child) : child{child}
{
    const std::lock_guard lock{heldLock};
    heldChildren.insert(child);
}

ChildProcess::EndsHeld::~EndsHeld()
{
    if (child == 0) {
        --endsHeld;
        return;
    }
    const std::lock_guard lock{heldLock};
    heldChildren.erase(heldChildren.find(child));
}

std::wstring ChildProcess::howItEnded() const
{
    if (!ended)
        return {};
    if (WIFSIGNALED(status))
        return L"it was ended by signal " + std::to_wstring(WTERMSIG(status)) + L" (" +
               toWide(::strsignal(WTERMSIG(status))) + L")";
    return L"it ended with code " + std::to_wstring(WEXITSTATUS(status));
}
