#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// A file that is kept inside a class register or a teaching log.
struct FileAttachment {
    std::wstring fileName; ///< Without a folder.
    std::vector<signed char> contents;

    bool operator==(const FileAttachment&) const = default;
};

template <class Archive>
void serialize(Archive& archive, FileAttachment& attachment)
{
    archive(attachment.fileName, attachment.contents);
}

/// The attachment changes only on success.
bool loadAttachment(const std::filesystem::path& file, FileAttachment& attachment, std::wstring& error);

/// Writes the attachment into the folder, replacing a file of its name. The name comes from the database and is not
/// trusted, so the file may be named otherwise: open `written`, which is empty after a failure.
bool saveAttachment(const FileAttachment& attachment, const std::filesystem::path& folder,
                    std::filesystem::path& written, std::wstring& error);
