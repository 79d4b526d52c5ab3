#include "Postrel/mail.h"
#include "Postrel/work.h"
#include "platform/system/files.h"

#include <cerrno>

bool CMail::makeAttachment(const std::wstring& path, attachment& out, std::wstring& error)
{
    return attempt(error, [&] {
        std::string bytes;
        if (!readFile(toPath(path), bytes, error))
            return false;
        out = {fileNameFromPath(path), {bytes.begin(), bytes.end()}};
        return true;
    });
}

bool CMail::extractAttachment(const attachment& attachment, const std::wstring& folder, std::wstring& error)
{
    const auto name = safeLastComponent(attachment.name);
    if (name.empty())
        return fail(error, L"Invalid attachment name: " + attachment.name);
    if (folder.empty()) // a temporary folder that could not be made, not the current one
        return fail(error, systemErrorText(ENOENT));
    return writeFile(toPath(folder) / name, {attachment.data.data(), attachment.data.size()}, error);
}
