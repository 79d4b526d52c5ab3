/*
 * Installs the build with CMake, writes files for tests and runs programs through a shell pipe. A
 * Program is read line by line while it runs, and finish() collects the rest with the exit code.
 */
#include "support/installed/installed.h"

#include "platform/system/files.h"
#include "platform/system/text.h"
#include "support/scratch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Thanks to exec the program takes the shell's place, so pclose reports its own status, including
// death by a signal.
std::string commandOf(const fs::path& file, std::vector<std::string> words)
{
    words.insert(words.begin(), file);
    for (auto& word : words)
        word = '\'' + replaceAll(word, "'", "'\\''") + '\'';
    return "exec " + join(words, " ") + " 2>&1";
}

} // namespace

fs::path installCopy(std::wstring_view name)
{
    // CMake itself does not cope with every character that a folder's name may have.
    const fs::path prefix = scratchPath(L"prefix"), folder = scratchPath(name);
    outputOf(commandOf(CMAKE_PROGRAM, {"--install", BUILD_FOLDER, "--prefix", prefix}));
    rename(prefix, folder);
    return folder;
}

void putFile(const fs::path& file, std::string_view contents, bool executable)
{
    create_directories(file.parent_path());
    std::wstring error;
    ASSERT_TRUE(replacePrivateFile(file, contents, error)) << error;
    permissions(file, fs::perms(executable ? 0755 : 0644));
}

// The "e" keeps programs that are started later from inheriting this pipe.
Program::Program(const fs::path& file, const std::vector<std::string>& arguments)
    : pipe{popen(commandOf(file, arguments).c_str(), "re"), pclose}
{
}

std::string Program::readLine()
{
    std::string line;
    // Only the end of the output gives an empty string: an empty line still has its newline, and a
    // last line without one is returned as it is.
    for (int character; !line.ends_with('\n') && (character = std::fgetc(pipe.get())) != EOF;)
        line += static_cast<char>(character);
    return line;
}

Program::Result Program::finish()
{
    std::string output;
    for (std::string line; !(line = readLine()).empty();)
        output += line;
    // release() keeps the destructor from closing the pipe again, so finish() works once.
    const int status = pclose(pipe.release());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}
