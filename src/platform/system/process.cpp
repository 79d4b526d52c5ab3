#include "platform/system/process.h"

#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>

namespace {

std::mutex commandLineLock;
std::vector<std::wstring> commandLine;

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

/// Starts programs without our descriptors, our session, or the signals that we block or ignore.
class Spawner {
public:
    Spawner()
    {
        posix_spawn_file_actions_init(&actions);
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_RDWR, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

        sigset_t signals;
        posix_spawnattr_init(&attributes);
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    Spawner(const Spawner&) = delete;
    Spawner& operator=(const Spawner&) = delete;

    ~Spawner()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    /// 0 or an errno value. A go-between starts the program and ends at once with that number, so the program is
    /// nobody's child here and cannot become our zombie.
    int spawnOrphan(char* const* argv) const
    {
        const pid_t goBetween = ::fork();
        if (goBetween < 0)
            return errno;
        if (pid_t program = 0; goBetween == 0)
            ::_exit(::posix_spawn(&program, argv[0], &actions, &attributes, argv, environ));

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
