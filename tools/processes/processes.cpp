#include "processes/processes.h"

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

std::string procOf(pid_t process)
{
    return "/proc/" + std::to_string(process);
}

/// Its parent's id, or 0 once it has been reaped.
pid_t parentOf(pid_t process)
{
    std::ifstream status{procOf(process) + "/status"};
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("PPid:"))
            return std::stoi(line.substr(5));
    return 0;
}

} // namespace

std::vector<pid_t> childrenOf(pid_t process)
{
    std::vector<pid_t> children;
    std::error_code ignored;
    for (const auto& thread : std::filesystem::directory_iterator{procOf(process) + "/task", ignored}) {
        std::ifstream list{thread.path() / "children"};
        for (pid_t child = 0; list >> child;)
            children.push_back(child);
    }
    return children;
}

std::vector<pid_t> enginesOf(pid_t server)
{
    std::vector<pid_t> engines;
    for (const pid_t child : childrenOf(server)) {
        std::ifstream name{procOf(child) + "/comm"};
        // The system keeps the first 15 bytes of a program's name.
        if (std::string word; name >> word && std::string_view{"TrelnaSvrEngine32"}.starts_with(word))
            engines.push_back(child);
    }
    return engines;
}

bool hasEnded(pid_t process)
{
    std::ifstream status{procOf(process) + "/stat"};
    std::string id, name, state;
    if (!(status >> id >> name >> state))
        return true;
    if (state != "Z")
        return false;
    // Its first thread is shown as ended while the others still end, and they hold its files and sockets until the
    // last has.
    std::error_code error;
    std::ptrdiff_t threads = 0;
    for (std::filesystem::directory_iterator task{procOf(process) + "/task", error}, end; !error && task != end;
         task.increment(error))
        ++threads;
    return threads <= 1;
}

bool startedByUs(pid_t process)
{
    const pid_t self = ::getpid();
    // Up the line of parents, which ends at the first process of the system.
    for (pid_t ancestor = process > 0 ? parentOf(process) : 0; ancestor > 1; ancestor = parentOf(ancestor))
        if (ancestor == self)
            return true;
    return false;
}

bool signalOwn(pid_t process, int signal, const std::filesystem::path& ownPrograms)
{
    const auto runsOwnProgram = [&] {
        std::error_code gone;
        return !ownPrograms.empty() &&
               std::filesystem::read_symlink(procOf(process) + "/exe", gone).parent_path() == ownPrograms;
    };
    return process > 0 && (startedByUs(process) || runsOwnProgram()) && ::kill(process, signal) == 0;
}
