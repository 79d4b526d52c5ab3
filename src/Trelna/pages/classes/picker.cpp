/*
 * Runs a list page whose texts, columns and callbacks come from a Picker object. open builds the
 * page, notes which page opened it, fills the list and hides old details; handle then turns
 * commands into the Picker's callbacks, and returnToOpener leads back. The page's handler keeps a
 * pointer to the Picker, so that object must live as long as its page.
 */
#include "Trelna/pages/classes/picker.h"

#include "Trelna/pages/common/form.h"

namespace {

namespace id {
enum : int { list = Picker::listId, view, select };
}

// Keyed by the picker page's name, so two pickers in one window do not overwrite each other's
// opener.
struct Openers {
    std::map<std::wstring, std::wstring> byPicker;
};

std::wstring& openerOf(const wux::Page& page)
{
    // A name not yet in the map gets an empty entry, so open must store the opener before
    // returnToOpener reads it.
    return stateOf(page.window()).working<Openers>().byPicker[page.name()];
}

void addControls(const Picker& picker, const wux::Page& page)
{
    auto columns = picker.columns;
    columns.insert(columns.begin(), numberColumn);
    // Columns of 240 and 120 give a list width of 360 plus the number column and one margin; the
    // details get the rest.
    int width = margin;
    for (const auto& column : columns)
        width += column.width;

    wux::Rect area = contentArea(page);
    Form side{page, area.withWidth(width)};
    page.addListview(
        {.id = id::list,
         .rect = side.row(picker.heading, id::list, area.height() - (picker.heading.empty() ? 0 : Form::labelHeight)),
         .resize = wux::resize::taller,
         .columns = columns,
         .keyColumn = columns.back().caption,
         .menu = {{id::view, L"View " + picker.noun, icon::menuView},
                  {id::select, L"Select " + picker.noun, icon::menuEdit}}});
    area.left += width + margin;
    picker.addDetails(page, area);
}

bool opensRow(const Picker& picker, const wux::Page& page, const void* listEvent)
{
    // With two rows marked in a picker for several records, the list event opens nothing; with one
    // row, opensRecord decides.
    const bool gathering = picker.selectsSeveral && page.selectedKeys(id::list).size() > 1;
    return !gathering && opensRecord(page.window(), listEvent);
}

void handle(const Picker& picker, const wux::Page& page, int command, const void* data)
{
    if (command == id::view || (command == id::list && opensRow(picker, page, data)))
        picker.view(page);
    else if (command == id::select)
        picker.select(page);
    else if (command == picker.analyticsId)
        picker.viewAnalytics(page);
}

} // namespace

void Picker::open(const wux::Page& opener, const std::vector<std::vector<std::wstring>>& rows) const
{
    const wux::Page page{opener.window(), pageName};
    const auto procedure = [this, page](wux_raw&, int command, void* data) { handle(*this, page, command, data); };
    buildOnce(page, procedure, header, [&] { addControls(*this, page); });
    openerOf(page) = opener.name();
    page.fillList(listId, rows);
    // The page may still show the details of a record viewed on an earlier visit.
    hideDetails(page);
    page.show();
}

void Picker::returnToOpener(const wux::Page& page)
{
    page.window().showPage(openerOf(page));
}
