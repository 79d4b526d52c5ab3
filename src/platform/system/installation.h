#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// What the client, the server and the updater have to agree on.

/// The programs' file names, in the program folder.
inline constexpr std::string_view clientLauncherName = "TrelnaLauncher32";
inline constexpr std::string_view serverLauncherName = "TrelnaSvrLauncher32";
inline constexpr std::string_view updaterLauncherName = "TrelnaUpdLauncher32";

/// Held by the running client.
inline constexpr std::wstring_view clientMutexName = L"Global\\{2E9A61D4-F08B-4C7E-A35D-16B8E4C90F27}";

/// Held by the running server.
inline constexpr std::wstring_view serverMutexName = L"Global\\{B6D35F92-1C08-4E7A-9A44-0F83E7C2D5A1}";

/// Held while an update is under way. The client and the server do not start meanwhile.
inline constexpr std::wstring_view updaterMutexName = L"Global\\{7C41B0E8-93A5-4D26-8F1B-C5E20D6A47B9}";

inline constexpr std::wstring_view databaseExtension = L".tndb";
inline constexpr std::wstring_view backupExtension = L".tnbk";
inline constexpr std::wstring_view packageExtension = L".tnup";

inline constexpr std::wstring_view restartedSwitch = L"/restarted";
inline constexpr std::wstring_view fileAssociationSwitch = L"/fileassoc";
inline constexpr std::wstring_view waitForClientSwitch = L"/waitfortrelna";

/// In the current user's hive.
inline constexpr std::wstring_view uninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{3F1A7C20-5D4E-4B61-A2C9-7E80D1B3F456}_is1";
inline constexpr std::wstring_view installLocationValue = L"InstallLocation";

/// The folder that updates go into: "InstallLocation" when that is set, else the program folder when
/// `cmake --install` made it. Empty otherwise, so that a build tree is never updated or registered.
std::filesystem::path installationFolder();

/// The file beside the programs that names their release.
inline constexpr std::string_view versionFileName = "VERSION";

/// The release in the program folder when this was first asked. Packages take their version from the same file, so
/// this is the text to compare with theirs.
std::wstring runningVersion();

/// The server offers its package at every connect. A client that took one again that cannot be applied would never
/// get as far as signing in, so the updater notes the last such package, by its sha1FileHex, for the client to pass
/// over.
void noteFailedUpdate(const std::wstring& digest, const std::wstring& reason);
void forgetFailedUpdate();

/// Why this package could not be applied; nothing when it is not known to fail.
std::optional<std::wstring> failedUpdateReason(const std::wstring& digest);
