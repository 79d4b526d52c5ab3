/*
 * Lets tests handle files and shell commands in one call; trouble is recorded as a non-fatal test
 * failure, and the caller still gets a value back.
 */
#include "support/scratch.h"

#include "platform/system/files.h"

#include <gtest/gtest.h>

#include <cstdio>

std::filesystem::path scratchPath(std::wstring_view name)
{
    return std::filesystem::temp_directory_path() / toPath(name);
}

std::filesystem::path scratchFile(std::wstring_view name, std::string_view contents)
{
    const auto file = scratchPath(name);
    std::wstring error;
    EXPECT_TRUE(writeFile(file, contents, error)) << error;
    return file;
}

std::string contentsOf(const std::filesystem::path& file)
{
    std::string contents;
    std::wstring error;
    EXPECT_TRUE(readFile(file, contents, error)) << error;
    return contents;
}

std::string outputOf(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot start " << command;
        return {};
    }
    std::string output;
    char buffer[4096];
    // A count of 0, at the end or on an error, ends the loop.
    while (const auto count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    // pclose gives the shell's wait status, so a death by signal fails here too.
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output;
    return output;
}
