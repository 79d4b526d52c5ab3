#pragma once

#include <filesystem>
#include <string>

/// Creates a school's database: the version table, and the school table with its one row. Clients create every other
/// table with its first row. A failure leaves nothing behind that this call made.
bool createDatabase(const std::filesystem::path& path, const std::wstring& password, const std::wstring& schoolName,
                    std::string& error);
