#pragma once

#include "platform/system/file_descriptor.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

/// Always convert with these two: the standard library's own conversion depends on the locale, and throws.
std::filesystem::path toPath(std::wstring_view text);
std::wstring pathText(const std::filesystem::path& path);

/// What follows the last "\" or "/".
std::wstring fileNameFromPath(std::wstring_view path);

/// What follows the last "."; empty without one.
std::wstring fileExtension(std::wstring_view fileName);

/// The one way from a text of a user, the database or the network to a file name. Separators and the characters that
/// file systems refuse become "_", and the result is never empty, "." or "..", so it cannot leave its folder.
/// Ordinary names stay as they are; a very long one loses its middle.
std::filesystem::path safeFileName(std::wstring_view text);

/// The last component of a received file's name as a safe file name; empty when it is "", "." or "..".
std::filesystem::path safeLastComponent(std::wstring_view path);

/// The system's message for an errno value.
std::wstring systemErrorText(int code);

bool isRegularFile(const std::filesystem::path& path);

/// In bytes; 0 for a file that cannot be measured, which a caller must still try to read.
std::int64_t getFileSize(const std::filesystem::path& file);
bool readFile(const std::filesystem::path& file, std::string& contents, std::wstring& error);
bool writeFile(const std::filesystem::path& file, std::string_view contents, std::wstring& error);

/// A new owner-only file beside the one that it is to replace, so that a failure or a crash leaves the old contents.
/// It is removed with this object unless it was committed.
class DraftFile {
public:
    explicit DraftFile(std::filesystem::path target);
    ~DraftFile();

    /// Empty when the file could not be made.
    const std::filesystem::path& path() const { return draft; }
    const FileDescriptor& descriptor() const { return file; }

    bool write(std::string_view contents, std::wstring& error);

    /// Puts the draft on the disk and gives it the target's name.
    bool commit(std::wstring& error);

private:
    std::filesystem::path target;
    std::filesystem::path draft;
    FileDescriptor file;
};

/// Writes a whole file through a DraftFile.
bool replacePrivateFile(const std::filesystem::path& file, std::string_view contents, std::wstring& error);

/// Creates the folder and its missing parents, for the owner only.
bool createPrivateFolder(const std::filesystem::path& folder, std::wstring& error);

/// Removes a file, or a folder with its contents, as far as that is possible.
void removeQuietly(const std::filesystem::path& path);

std::filesystem::path userConfigFolder();
std::filesystem::path machineConfigFolder();
std::filesystem::path userDataFolder();

/// For locks and sockets. A session without one, such as a cron job's, gets the cache folder in the user's home.
std::filesystem::path userRuntimeFolder();

/// The folder that holds the programs and their libraries.
std::filesystem::path programFolder();

/// A new owner-only folder in the temporary folder, named by the prefix and a UUID; empty when none can be made.
std::filesystem::path createUniqueTempFolder(std::wstring_view prefix);

/// A unique temporary folder that is removed, with its contents, with this object.
class TempFolder {
public:
    explicit TempFolder(std::wstring_view prefix) : folder{createUniqueTempFolder(prefix)} {}
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() { removeQuietly(folder); }

    /// Empty when the folder could not be made.
    const std::filesystem::path& path() const { return folder; }

    /// A file in the folder, by safeFileName. Without a folder it is the empty path, which nothing can open.
    std::filesystem::path file(std::wstring_view name) const;

private:
    std::filesystem::path folder;
};
