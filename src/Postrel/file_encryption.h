#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Whole files, encrypted and authenticated under a pass phrase, in the format of Crypto++'s DefaultEncryptorWithMAC.
// Of the pass phrase only the low byte of each UTF-16 unit counts, up to the first zero; existing files depend on it.
// The target is owner-only, and appears only on success: after a failure an existing one is unchanged.

bool encryptFile(const std::filesystem::path& source, const std::filesystem::path& target, std::wstring_view passPhrase,
                 std::wstring& error);
bool decryptFile(const std::filesystem::path& source, const std::filesystem::path& target, std::wstring_view passPhrase,
                 std::wstring& error);
