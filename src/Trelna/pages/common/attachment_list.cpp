#include "Trelna/pages/common/attachment_list.h"

#include "Trelna/pages/common/exported_file.h"
#include "Trelna/pages/common/lists.h"
#include "platform/system/files.h"

#include <algorithm>

namespace {

constexpr std::uintmax_t attachmentSizeLimit = 500 * 1024;

} // namespace

void addAttachmentList(const wux::Page& page, wux::Rect rect, wux::onResize resize, int listId, int viewId,
                       int removeId)
{
    std::vector<wux::contextMenuItem> menu{{viewId, L"View Attachment", icon::menuView, true}};
    if (removeId)
        menu.push_back({removeId, L"Remove Attachment", icon::menuDelete});
    page.addListview({.id = listId,
                      .rect = rect,
                      .resize = resize,
                      .columns = {numberColumn, {L"File Name", 350}},
                      .keyColumn = L"File Name",
                      .menu = menu});
}

void listAttachments(const wux::Page& page, int listId, const std::vector<FileAttachment>& attachments)
{
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& attachment : attachments)
        rows.push_back({attachment.fileName});
    page.fillList(listId, rows);
}

std::wstring attachmentNames(const std::vector<FileAttachment>& attachments)
{
    std::wstring names;
    for (const auto& attachment : attachments)
        names += (names.empty() ? L"" : L", ") + attachment.fileName;
    return names;
}

void openSelectedAttachment(const wux::Page& page, int listId, const std::vector<FileAttachment>& attachments)
{
    const Action action{page, L"Opening Attachment Failed"};
    const auto fileName = singleKey(action, listId, L"Attachment");
    if (!fileName)
        return;
    const auto found = std::ranges::find(attachments, *fileName, &FileAttachment::fileName);
    if (found == attachments.end())
        return;
    // The stored name is not trusted: what opens is the file that was written, and only once it was.
    std::filesystem::path written;
    if (std::wstring error; !saveAttachment(*found, stateOf(page.window()).tempFolder, written, error))
        return action.fail(error);
    openWithDesktop(page.window(), written);
}

void addAttachmentFile(const wux::Page& page, const AttachmentTools& tools, std::vector<FileAttachment>& attachments)
{
    const Action action{page, L"Adding Attachement Failed", {tools.addId, tools.removeId}};
    const auto file = page.window().openFile({CAppState::appName + L" - Add Attachment", {}});
    if (file.empty())
        return;
    const std::wstring name = fileNameFromPath(file.wstring());
    if (getFileSize(file) > static_cast<std::int64_t>(attachmentSizeLimit))
        return action.fail(L"Attachments in excess of 500KB are currently not permitted");
    if (!attachments.empty())
        return action.fail(L"A maximum of 1 (one) attachment is currently permitted");
    if (std::ranges::find(attachments, name, &FileAttachment::fileName) != attachments.end())
        return action.fail(L"The selected file has already been added as an attachment");
    // Only a file that was read whole is attached.
    FileAttachment attachment;
    if (std::wstring error; !loadAttachment(file, attachment, error))
        return action.fail(error);
    if (attachment.contents.size() > attachmentSizeLimit)
        return action.fail(L"Attachments in excess of 500KB are currently not permitted");
    attachments.push_back(std::move(attachment));
    listAttachments(page, tools.listId, attachments);
}

void removeSelectedAttachments(const wux::Page& page, const AttachmentTools& tools,
                               std::vector<FileAttachment>& attachments)
{
    const Action action{page, L"Removing Attachment Failed", {tools.addId, tools.removeId}};
    const auto names = someKeys(action, tools.listId, L"entry");
    if (names.empty())
        return;
    const bool one = names.size() == 1;
    if (!confirm(page.window(), {one ? L"Remove Attachment" : L"Remove Attachments",
                                 one ? L"Are you sure you would like to remove the attachment?"
                                     : L"Are you sure you would like to remove the attachments?"}))
        return;
    std::erase_if(attachments, [&](const FileAttachment& attachment) {
        return std::ranges::find(names, attachment.fileName) != names.end();
    });
    listAttachments(page, tools.listId, attachments);
}
