/*
 * Reads a file into an attachment in memory, and writes an attachment out to a folder under the
 * name that safeLastComponent makes of its own.
 */
#include "Trelna/tables/attachments.h"

#include "platform/system/failure.h"
#include "platform/system/files.h"

bool loadAttachment(const std::filesystem::path& file, FileAttachment& attachment, std::wstring& error)
{
    std::string bytes;
    if (!readFile(file, bytes, error))
        return false;
    attachment = {fileNameFromPath(pathText(file)), {bytes.begin(), bytes.end()}};
    return true;
}

bool saveAttachment(const FileAttachment& attachment, const std::filesystem::path& folder,
                    std::filesystem::path& written, std::wstring& error)
{
    written.clear();
    const auto name = safeLastComponent(attachment.fileName);
    if (name.empty())
        return fail(error, L"The attachment has no valid file name");
    // With an empty folder, folder / name would be the bare name, and the file would land in the
    // current directory.
    if (folder.empty())
        return fail(error, L"There is no folder to write the attachment to");
    if (!writeFile(folder / name, std::string(attachment.contents.begin(), attachment.contents.end()), error))
        return false;
    written = folder / name;
    return true;
}
