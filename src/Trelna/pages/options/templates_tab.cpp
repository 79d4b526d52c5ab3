#include "Trelna/pages/options/options_page.h"
#include "Trelna/pages/options/templates.h"

namespace options {
namespace {

namespace id {
enum : int { name = templateIds, add, list, view, remove, shownName, shownDescription, shownFields };
}

const std::vector<int> templateView{id::shownName, id::shownDescription, id::shownFields};

void viewTemplate(const wux::Page& page)
{
    const Action action{page, L"Reading Template Failed"};
    page.setVisible(templateView, false);
    if (const auto name = singleKey(action, id::list, L"Template"))
        showTemplate(page, *name);
}

void addTemplate(const wux::Page& page)
{
    const Action action{page, L"Adding Template Failed"};
    const std::wstring name = page.editText(id::name);
    if (name.empty())
        return action.fail(L"Please enter a template name");
    Presence presence{};
    if (std::wstring error; !CSchemeOfWorkTemplate::probeSchemeOfWorkTemplate(name, presence, error))
        return action.fail(error);
    if (presence == Presence::present)
        return action.fail(L"A template with this name already exists");
    openNewTemplate(page.window(), name);
}

/// Schemes of work refer to their template, so none is ever deleted.
void refuseDeletion(const wux::Page& page)
{
    const Action action{page, L"Deleting Template Failed"};
    const auto names = someKeys(action, id::list, L"Template");
    if (!names.empty() && confirmDeletion(page.window(), L"Delete Template", L"Template", names.size()))
        action.fail(L"Deleting templates is currently not permitted");
}

} // namespace

void addTemplatesTab(const wux::Page& page, wux::Rect area)
{
    std::vector<wux::contextMenuItem> menu{{id::view, L"View Template", icon::menuView}};
    if (mayChangeSharedLists(page.window()))
        menu.push_back({id::remove, L"Delete Template", icon::menuDelete});

    const wux::Rect left = area.withWidth(330);
    page.addTab(L"Scheme of Work", L"Scheme of Work settings");
    addSharedList(page, left,
                  {.heading = L"Scheme of Work Template Name",
                   .edit = {.id = id::name,
                            .cue = L"e.g. New Curriculum Template 2017",
                            .limit = CAppState::commentMaxLength,
                            .refused = CAppState::forbiddenNameChars},
                   .addId = id::add,
                   .addTooltip = L"Add a new Scheme of Work template",
                   .listId = id::list,
                   .column = L"Template Name",
                   .menu = menu,
                   .note = L"These templates are visible to all users"});

    Form view{page, {left.right + margin, area.top, area.right, area.bottom - noteHeight}, wux::resize::wider};
    view.addHeading({}, id::shownName);
    page.addText({.id = id::shownDescription,
                  .rect = view.row({}, id::shownDescription),
                  .resize = wux::resize::wider,
                  .alignment = wux::textAlignment::middleLeft});
    addFieldList(page, {.id = id::shownFields, .rect = view.remainder(), .resize = wux::resize::fill});
}

void fillTemplatesTab(const wux::Page& page, const std::vector<std::wstring>& names)
{
    fillSharedList(page, id::list, names);
    page.setVisible(templateView, false);
}

void showTemplate(const wux::Page& page, const std::wstring& name)
{
    const Action action{page, L"Reading Template Failed"};
    page.setVisible(templateView, false);
    SchemeTemplate record;
    if (std::wstring error; !CSchemeOfWorkTemplate::readSchemeOfWorkTemplate(name, record, error))
        return action.fail(error);

    page.setText(id::shownName, record.templateID);
    page.setText(id::shownDescription, record.templateDescription);
    fillFieldList(page, id::shownFields, record.fields);
    page.setVisible(templateView, true);
}

bool listSavedTemplate(const wux::Page& page, std::wstring& error)
{
    std::vector<std::wstring> names;
    if (!CSchemeOfWorkTemplate::readSchemeOfWorkTemplateIds(names, error))
        return false;
    setCountedText(page, id::name, {});
    fillSharedList(page, id::list, names);
    return true;
}

void handleTemplatesCommand(const wux::Page& page, int command, const void* data)
{
    switch (command) {
    case id::name: return showCharsLeft(page, id::name);
    case id::add: return addTemplate(page);
    case id::list: return opensRecord(page.window(), data) ? viewTemplate(page) : void();
    case id::view: return viewTemplate(page);
    case id::remove: return refuseDeletion(page);
    }
}

void addFieldList(const wux::Page& page, wux::Listview list)
{
    list.columns = {numberColumn, {L"Field Name", 130}, {L"Field Description", 220}};
    list.keyColumn = L"Field Name";
    page.addListview(list);
}

void fillFieldList(const wux::Page& page, int listId, const TemplateFields& fields)
{
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& [name, description] : fields)
        rows.push_back({name, description});
    page.fillList(listId, rows);
}

} // namespace options
