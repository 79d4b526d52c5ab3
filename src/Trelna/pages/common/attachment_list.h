#pragma once

#include "Trelna/pages/common/app_state.h"
#include "Trelna/tables/attachments.h"

// The files that a class register or a teaching log keeps: a list with its menu, and on a form the buttons that add
// and remove one. The files stay in the page's working record until the form is saved.

/// The list of attachments, with its menu; the ids of the menu's entries are 0 where the page lacks them.
void addAttachmentList(const wux::Page& page, wux::Rect rect, wux::onResize resize, int listId, int viewId,
                       int removeId);
void listAttachments(const wux::Page& page, int listId, const std::vector<FileAttachment>& attachments);

/// The files' names, as a refusal tells what another user attached: "plan.pdf, notes.txt".
std::wstring attachmentNames(const std::vector<FileAttachment>& attachments);

/// An attachment list's one selected file, written to this run's temporary folder and opened from there.
void openSelectedAttachment(const wux::Page& page, int listId, const std::vector<FileAttachment>& attachments);

/// The attachments of a form, and the ids of its list and its two buttons.
struct AttachmentTools {
    int listId = 0;
    int addId = 0;
    int removeId = 0;
};

/// Asks for a file and adds it when it is small enough, read whole, and the form has no other.
void addAttachmentFile(const wux::Page& page, const AttachmentTools& tools, std::vector<FileAttachment>& attachments);

/// Removes the selected files after a question.
void removeSelectedAttachments(const wux::Page& page, const AttachmentTools& tools,
                               std::vector<FileAttachment>& attachments);
