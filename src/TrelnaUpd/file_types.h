#pragma once

#include <filesystem>
#include <string>

/// Tells the user's desktop of databases, backups and update packages, and that the programs in the folder open them.
/// Changes nothing when that is known already.
bool registerFileTypes(const std::filesystem::path& folder, std::wstring& error);

/// The definitions of those file types, for the desktop's database of them.
std::string mimeDefinitions();
