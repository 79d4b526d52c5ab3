#pragma once

#include "Trelna/pages/common/counted_edit.h"
#include "Trelna/pages/common/lists.h"

namespace options {

/// The layout of a tab that keeps a list of texts for the whole school: an edit with its Add button, the list, and a
/// note beneath it. An Instructor gets only the list and the note.
struct SharedList {
    std::wstring heading;
    wux::Edit edit;
    int addId = 0;
    std::wstring addTooltip;
    int progressId = 0; ///< With an id there is a progress bar beneath the button.
    int listId = 0;
    std::wstring column;
    std::vector<wux::contextMenuItem> menu;
    std::wstring note;
};

/// What the note takes of the area, beneath the list.
constexpr int noteHeight = 28;

bool mayChangeSharedLists(const wux_raw& window);

void addSharedList(const wux::Page& page, wux::Rect area, SharedList layout);
void fillSharedList(const wux::Page& page, int listId, const std::vector<std::wstring>& texts);

/// "Are you sure you would like to delete the field?", or "the fields" for several.
bool confirmDeletion(wux_raw& window, const std::wstring& title, const std::wstring& noun, std::size_t count);

} // namespace options
