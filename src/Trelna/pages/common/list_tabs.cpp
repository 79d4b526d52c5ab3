/*
 * Lays out tabs down the left of a page, with a list for each tab, its count beneath the strip and
 * free room to the right. `addTabStrip` comes first and gives the places that `ListTab::add`
 * needs; that adds its tab before the tab's controls, and returns the room left beside the list.
 */
#include "Trelna/pages/common/list_tabs.h"

#include "Trelna/pages/common/form.h"

TabPlaces addTabStrip(const wux::Page& page)
{
    const wux::Rect content = contentArea(page);
    const wux::Rect strip = content.withWidth(140);
    // The count takes the lowest 17 pixels of the strip, and the tabs end 4 above it.
    const wux::Rect count{strip.left, strip.bottom - Form::labelHeight, strip.right, strip.bottom};
    page.addTabControl({.rect = strip.withHeight(count.top - strip.top - 4), .resize = wux::resize::taller});
    return {{strip.right + margin, content.top, content.right, content.bottom}, count};
}

wux::Rect ListTab::add(const wux::Page& page, const TabPlaces& places, std::vector<wux::listviewColumn> columns) const
{
    page.addTab(caption, tooltip);
    page.addText({.id = countId, .rect = places.count, .resize = wux::resize::down, .colour = CAppState::clrTextGrey});

    columns.insert(columns.begin(), numberColumn);
    int width = margin; // For the scroll bar.
    for (const auto& column : columns)
        width += column.width;
    // The last column is the key, so callers must put the key's column at the end; the number
    // column goes in front and leaves that alone.
    wux::Listview list{.id = listId,
                       .rect = places.area.withWidth(width),
                       .resize = wux::resize::halfWider + wux::resize::taller,
                       .columns = columns,
                       .keyColumn = columns.back().caption,
                       .menu = menu};
    if (stateOf(page.window()).mayManageRecords()) {
        addTools(page, list.rect, tools, wux::resize::halfRight);
        // Done before the list is added, so that both the list and the returned room start beneath
        // the tools.
        list.rect.top += toolHeight + 4;
    } else {
        // Keeps the first `menuItemsForAll` items, so those that manage records must stand after
        // them in `menu`.
        list.menu.resize(menuItemsForAll);
    }
    page.addListview(list);
    return {list.rect.right + margin, list.rect.top, places.area.right, places.area.bottom};
}

std::vector<int> ListTab::toolIds() const
{
    std::vector<int> ids;
    for (const Tool& tool : tools)
        ids.push_back(tool.id);
    return ids;
}
