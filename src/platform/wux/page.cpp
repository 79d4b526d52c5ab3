/*
 * Implements the longer members of Page: the forms that take several ids repeat the single-id
 * form, and fillList builds rows from plain texts by asking the window for the list's columns.
 */
#include "platform/wux/page.h"

namespace libtov::wux {

void Page::leave() const
{
    // If another page has been shown since, switching would pull the user away from it.
    if (isCurrent())
        owner->showPage(owner->previousPage());
}

void Page::setVisible(int id, bool visible) const
{
    visible ? owner->showControl(pageName, id) : owner->hideControl(pageName, id);
}

void Page::setVisible(const std::vector<int>& ids, bool visible) const
{
    for (const int id : ids)
        setVisible(id, visible);
}

void Page::enable(int id, bool enabled) const
{
    enabled ? owner->enableControl(pageName, id) : owner->disableControl(pageName, id);
}

void Page::enable(const std::vector<int>& ids, bool enabled) const
{
    for (const int id : ids)
        enable(id, enabled);
}

std::vector<listviewRow> Page::rows(int id) const
{
    std::vector<listviewColumn> columns;
    std::vector<listviewRow> rows;
    std::wstring ignored;
    owner->getListview(pageName, id, columns, rows, ignored);
    return rows;
}

void Page::fillList(int id, const std::vector<std::vector<std::wstring>>& texts) const
{
    const auto columns = get(&wux_raw::getListviewColumns, id);
    std::vector<listviewRow> rows;
    rows.reserve(texts.size());
    for (const auto& cells : texts) {
        auto& row = rows.emplace_back();
        auto cell = cells.begin();
        for (const auto& column : columns) {
            // The new row is already in rows, so numbering starts at 1. Columns "#", "Name",
            // "Size" with {"a", "5"} as the second entry give "2", "a", "5"; with {"a"} alone
            // "Size" gets no item, and surplus texts are dropped.
            if (column.caption == L"#")
                row.push_back({column.caption, std::to_wstring(rows.size())});
            else if (cell != cells.end())
                row.push_back({column.caption, *cell++});
        }
    }
    setRows(id, rows);
}

void Page::setIcon(int id, int icon) const
{
    // An overloaded changeImage cannot be deduced by set, so it is called directly and the int
    // picks the overload.
    std::wstring ignored;
    owner->changeImage(pageName, id, icon, ignored);
}

bool Page::setPicture(int id, Path file) const
{
    std::wstring ignored;
    return owner->changeImage(pageName, id, file, ignored);
}

} // namespace libtov::wux
