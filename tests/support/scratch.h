#pragma once

#include <filesystem>
#include <string>
#include <string_view>

/// A path in the running test's own temporary folder.
std::filesystem::path scratchPath(std::wstring_view name);

/// Writes a file into the running test's own temporary folder and returns its path.
std::filesystem::path scratchFile(std::wstring_view name, std::string_view contents);

/// The bytes of a file. The test fails if it cannot be read.
std::string contentsOf(const std::filesystem::path& file);

/// What a shell command prints. The test fails if the command does.
std::string outputOf(const std::string& command);
