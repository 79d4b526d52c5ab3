#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Installs this build into a new folder of the test's temporary folder.
std::filesystem::path installCopy(std::wstring_view name);

/// Writes a file, with its folders. It never changes the contents of a program that is running.
void putFile(const std::filesystem::path& file, std::string_view contents, bool executable = false);

/// A running program. Its output, standard and error, stays open until the program has ended.
class Program {
public:
    Program(const std::filesystem::path& file, const std::vector<std::string>& arguments);

    /// Waits for the next line.
    std::string readLine();

    struct Result {
        int exitCode; ///< -1 after a signal.
        std::string output;
    };

    /// Waits for the end.
    Result finish();

private:
    std::unique_ptr<FILE, int (*)(FILE*)> pipe;
};
