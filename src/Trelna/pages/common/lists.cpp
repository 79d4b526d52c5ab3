/*
 * Lays out a list of records with its tool buttons, reads which records are selected, and runs one
 * action over them. Selected rows travel as key texts: singleKey and someKeys take them from the
 * page and tell the user when the selection does not fit, and confirmAndApply hands each key to
 * the page's callback. Nothing is kept here between calls.
 */
#include "Trelna/pages/common/lists.h"

void addTools(const wux::Page& page, wux::Rect area, const std::vector<Tool>& tools, wux::onResize resize)
{
    constexpr int pitch = toolHeight + 4;
    // Counts back from the right edge: with area.right 500 and three tools the buttons start at
    // 414, 444 and 474, and the last ends at 500. The cast keeps the subtraction signed when there
    // are no tools.
    int left = area.right - toolHeight - pitch * (static_cast<int>(tools.size()) - 1);
    for (const auto& [id, picture, tooltip] : tools) {
        page.addImage({.id = id,
                       .rect = wux::Rect::at(left, area.top, toolHeight, toolHeight),
                       .resize = resize,
                       .icon = picture,
                       .tooltip = tooltip,
                       .iconSize = CAppState::smallIconSize});
        left += pitch;
    }
}

wux::Rect addRecordList(const wux::Page& page, wux::Rect area, wux::Rect left, wux::Rect tools, wux::Listview list)
{
    // Replaces whatever rectangle the caller set; `left` gives only the horizontal bounds.
    list.rect = {left.left, tools.bottom + 6, left.right, area.bottom};
    list.resize = wux::resize::taller;
    page.addListview(list);
    page.addHairLine({.rect = {left.right + margin / 2, area.top, left.right + margin / 2 + 1, area.bottom},
                      .resize = wux::resize::taller});
    return {left.right + margin, area.top, area.right, area.bottom};
}

void updateRow(const wux::Page& page, int listId, const wux::listviewItem& key, const wux::listviewRow& cells)
{
    // Goes through all rows, so each one with this key is changed; without a match nothing
    // happens.
    for (const auto& row : page.rows(listId))
        if (row.text(key.column) == key.text)
            for (const auto& cell : cells)
                page.setCell(listId, row.index(), cell);
}

bool opensRecord(const wux_raw& window, const void* listEvent)
{
    return !stateOf(window).doubleClickForSettings || wux::isDoubleClick(listEvent);
}

std::optional<std::wstring> singleKey(const Action& action, int listId, const std::wstring& noun)
{
    const auto keys = action.page.selectedKeys(listId);
    if (keys.empty())
        return std::nullopt;
    // A single selected row whose key is empty is refused too, as it names no record.
    if (keys.size() > 1 || keys.front().empty())
        return action.refuse(L"Check to make sure a single " + noun + L" is selected in the list");
    return keys.front();
}

std::vector<std::wstring> someKeys(const Action& action, int listId, const std::wstring& noun)
{
    auto keys = action.page.selectedKeys(listId);
    action.check(!keys.empty(), L"Check to make sure at least one " + noun + L" is selected in the list");
    return keys;
}

BatchTexts deletionTexts(const std::wstring& singular, const std::wstring& plural)
{
    const std::wstring question = L"Are you sure you would like to delete the ";
    return {{L"Delete " + singular, question + singular + L"?"},
            {L"Delete " + singular, question + plural + L"?"},
            {singular + L" Deleted", L"The " + singular + L" has been deleted successfully!"},
            {plural + L" Deleted", L"The " + plural + L" have been deleted successfully!"}};
}

void confirmAndApply(const Action& action, const std::vector<std::wstring>& keys, const BatchTexts& texts,
                     const RecordAction& apply, const Refresh& refresh, RefreshFailure refreshFailure)
{
    wux_raw& window = action.page.window();
    if (keys.empty() || !confirm(window, keys.size() == 1 ? texts.askOne : texts.askSeveral))
        return;

    int changed = 0;
    std::wstring lastError;
    // One failure does not stop the rest. The error text starts empty for each key, and a record
    // left alone without a text counts neither as changed nor as failed.
    for (const auto& key : keys) {
        if (std::wstring error; apply(key, error))
            ++changed;
        else if (!error.empty())
            lastError = error;
    }
    std::wstring refreshError;
    const bool refreshed = refresh(refreshError);
    // Goes by what changed, not by what was selected: three keys with one change give the singular
    // text.
    const Message& done = changed == 1 ? texts.doneOne : texts.doneSeveral;
    // An action's error outranks a refresh error and the success text. No change and no error ends
    // without a message.
    if (!lastError.empty())
        action.fail(lastError);
    else if (!refreshed && changed > 0 && refreshFailure == RefreshFailure::toldAsDone) // It is done all the same.
        showSavedNotShown(window, done, refreshError);
    else if (!refreshed)
        action.fail(refreshError);
    else if (changed > 0)
        showSuccess(window, done);
}
