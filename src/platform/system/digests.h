#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The digests of FIPS 180-4, as hexadecimal text.

/// 40 upper-case digits. This is how update packages are identified.
std::wstring sha1Hex(std::string_view bytes);

/// As sha1Hex, without holding the file in memory. Empty when the file cannot be read to its end.
std::wstring sha1FileHex(const std::filesystem::path& file);

/// 64 and 128 lower-case digits.
std::string sha256Hex(std::string_view bytes);
std::string sha512Hex(std::string_view bytes);

/// What the users table holds in place of a password: the unsalted sha512Hex of its lowBytes.
std::string passwordDigest(std::wstring_view password);
