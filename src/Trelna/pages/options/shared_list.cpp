#include "Trelna/pages/options/shared_list.h"

#include "Trelna/pages/common/form.h"

namespace options {

bool mayChangeSharedLists(const wux_raw& window)
{
    return !stateOf(window).userIs(userPosition::instructor);
}

void addSharedList(const wux::Page& page, wux::Rect area, SharedList layout)
{
    Form form{page, area};
    form.addHeading(layout.heading);
    if (mayChangeSharedLists(page.window())) {
        const wux::Rect row = form.row({}, 0);
        const wux::Rect button = row.place({64, row.height()}, 100, 0);
        layout.edit.rect = row.withWidth(button.left - row.left);
        layout.edit.enterId = layout.addId;
        addCountedEdit(page, layout.edit);
        page.addButton({.id = layout.addId, .rect = button, .caption = L"Add", .tooltip = layout.addTooltip});
        if (layout.progressId)
            page.addProgressBar({.id = layout.progressId, .rect = button.below(3, 3)});
    }

    wux::Rect list = form.remainder();
    list.bottom -= noteHeight;
    page.addListview({.id = layout.listId,
                      .rect = list,
                      .resize = wux::resize::taller,
                      .columns = {numberColumn, {layout.column, 240}},
                      .keyColumn = layout.column,
                      .menu = layout.menu});
    page.addImage({.rect = list.below(noteHeight - 6, 6),
                   .resize = wux::resize::down,
                   .icon = icon::attention,
                   .caption = layout.note,
                   .iconSize = 14,
                   .textColour = CAppState::clrTextGrey});
}

void fillSharedList(const wux::Page& page, int listId, const std::vector<std::wstring>& texts)
{
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& text : texts)
        rows.push_back({text});
    page.fillList(listId, rows);
}

bool confirmDeletion(wux_raw& window, const std::wstring& title, const std::wstring& noun, std::size_t count)
{
    return confirm(window, {title, L"Are you sure you would like to delete the " + noun + (count > 1 ? L"s?" : L"?")});
}

} // namespace options
