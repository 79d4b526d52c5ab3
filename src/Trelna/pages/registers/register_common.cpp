#include "Trelna/pages/common/exported_file.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/registers/registers.h"

#include <algorithm>

wux::PieChartContent attendanceChart(const CAppState& state, const std::wstring& title, double present, double absent)
{
    return {title,
            {{1, present, L"Present", CAppState::presentColour}, {2, absent, L"Absent", CAppState::absentColour}},
            state.pieChartHoverEffect,
            state.pieChartDoughnut};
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
