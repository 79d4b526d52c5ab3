#pragma once

#include <filesystem>
#include <string>

/// Puts all of a package's files into the folder, or none, and gives the package's version. Files that the package
/// does not name stay, and running programs keep the files that they have open. The caller holds the updater's mutex.
bool applyPackage(const std::filesystem::path& package, const std::filesystem::path& folder, std::wstring& version,
                  std::wstring& error);
