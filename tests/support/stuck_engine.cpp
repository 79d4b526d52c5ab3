#include "support/stuck_engine.h"

#include "support/eventually.h"

#include <fcntl.h>
#include <gtest/gtest.h>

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
