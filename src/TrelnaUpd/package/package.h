#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// An update package is a zip archive of the program files, encrypted by encryptFile. Its entry "VERSION" names the
// release, and ".executables" lists the files that are programs, one a line.

/// The password's place in the user's hive, or else the machine's. It is the same for every program and release, and
/// the packager, the server and the clients must all have the same value. Without one, a built-in default applies.
inline constexpr std::wstring_view packagePasswordKey = L"Software\\Tarnwick PL\\Trelna Updater";
inline constexpr std::wstring_view packagePasswordValue = L"PackagePassword";

std::wstring packagePassword();

/// Packs a program folder as "Trelna-VERSION.tnup" beside it, and gives that path. Hidden files and a school's own
/// (databases, backups, packages, certificates and keys) stay out.
bool makePackage(const std::filesystem::path& folder, std::filesystem::path& package, std::wstring& error);

/// Succeeds only for an undamaged package under this machine's password.
bool readPackageVersion(const std::filesystem::path& package, std::wstring& version, std::wstring& error);

/// Writes the program files into an empty folder, as regular files only. A name that would lead elsewhere is an error.
bool unpackPackage(const std::filesystem::path& package, const std::filesystem::path& folder, std::wstring& version,
                   std::wstring& error);
