#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The registry is a tree of keys that hold named values. A key's path is its names joined by "\"; names keep their
// case but compare without regard to it. Each root is one owner-only text file, its hive (see hive.h).
//
// Any thread and any process may call these at any time. Reading creates nothing. A hive that cannot be read makes
// every operation on it fail, and is left as it is.

enum class RegistryRoot { currentUser, localMachine };

struct RegistryBinary {
    std::string bytes;
};

using RegistryData = std::variant<std::wstring, RegistryBinary>;

std::filesystem::path registryFile(RegistryRoot root);

/// Binary data reads as UTF-16 text with a terminator. After a failure `value` is unchanged.
bool readRegistryValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, std::wstring& value,
                       std::wstring& error);

/// Creates the missing keys. The text counts up to its first zero character. The empty name is the key's default value.
bool writeRegistryValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, std::wstring_view value,
                        std::wstring& error);

/// The empty name deletes the key itself, unless it has sub-keys. A missing key is a success, a missing value is not.
bool deleteRegistryValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, std::wstring& error);

bool enumerateRegistryKey(RegistryRoot root, std::wstring_view subKey, std::vector<std::wstring>& subKeys,
                          std::vector<std::wstring>& valueNames, std::wstring& error);

/// Deletes the key with everything below it, if that is possible. A root is never deleted.
void deleteRegistryTree(RegistryRoot root, std::wstring_view subKey);

// For callers that tell text from binary data. Here the empty name is a value's name like any other, and deleting
// under a missing key fails.

bool readRegistryData(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, RegistryData& data,
                      std::wstring& error);
bool writeRegistryData(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, const RegistryData& data,
                       std::wstring& error);
bool deleteRegistryData(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, std::wstring& error);
