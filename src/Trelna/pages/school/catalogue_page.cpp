/*
 * Runs a list page with a details pane, a New form and an Edit form for entries in the school's
 * record, all laid out from the text fields that a derived page describes. Commands enter through
 * handle. The list is filled from a fresh read of the school, while the pane and the Edit form
 * take their texts from the selected row. Changes go through the derived page's insert, update and
 * deleteUnused. The Edit form must be opened before it saves, because opening it notes the entry
 * that the save starts from.
 */
#include "Trelna/pages/school/catalogue_page.h"

#include "Trelna/pages/common/resent_save.h"
#include "Trelna/tables/marks/grading.h"

#include <algorithm>
#include <map>

namespace {

namespace id {
enum : int {
    refresh = 17100,
    add,
    edit,
    remove,
    list,
    saveNew,
    saveEdited,

    // In the pane and on the forms
    scheme,
    name, ///< The other fields follow it.
};
} // namespace id

const std::wstring schemeLabel = L"Grading Scheme";
const std::wstring fetchingFailed = L"Fetching School Information Failed";
const std::vector<int> formControls{id::saveNew, id::saveEdited, backId};

/// "$" separates the texts of a stored entry.
const std::wstring refusedChars = CAppState::forbiddenNameChars + L"$";

/// What each Edit form opened with, by the noun of its page.
template <class Entry>
using OpenedEntries = std::map<std::wstring, Entry>;

} // namespace

void CataloguePage::handle(int command, const void* data) const
{
    // The open command differs from page to page, so it is no constant and cannot be a case of the
    // switch.
    if (command == kind.openCommand)
        return open();
    switch (command) {
    case id::refresh: return refresh();
    case id::list: return opensRecord(window, data) ? showDetails() : void();
    case id::add: return openNew();
    case id::saveNew: return saveNew();
    case id::edit: return openEdit();
    case id::saveEdited: return saveEdited();
    case id::remove: return deleteSelected();
    }
}

Action CataloguePage::listAction(const std::wstring& failureTitle) const
{
    std::vector<int> buttons{id::refresh, id::add, id::edit, id::remove};
    std::ranges::copy(extraButtons(), std::back_inserter(buttons));
    return {page, failureTitle, buttons};
}

// The list and its pane

void CataloguePage::open() const
{
    CSchool::school school;
    if (std::wstring error; !CSchool::readSchoolInformation(school, error))
        return showError(window, {fetchingFailed, error});
    buildOnce(page, kind.procedure, {kind.icon, Tint::school, kind.description, id::refresh},
              [this] { addListControls(); });
    fillList(school);
    page.show();
}

void CataloguePage::addListControls() const
{
    // Rows are told apart by the last field, the one that the kind promises to be unique.
    wux::Listview list{.id = id::list,
                       .resize = wux::resize::taller,
                       .columns = {numberColumn},
                       .keyColumn = kind.fields.back().label};
    for (const Field& field : kind.fields)
        list.columns.push_back({field.label, field.columnWidth});
    list.columns.push_back({schemeLabel, 160});

    const wux::Rect area = contentArea(page);
    // Starts one margin wide and grows by each column below, so the list is as wide as its columns
    // and a scroll bar.
    list.rect = area.withWidth(margin); // for the scroll bar
    for (const auto& column : list.columns)
        list.rect.right += column.width;
    if (stateOf(window).mayManageRecords()) {
        addTools(page, list.rect,
                 {{id::add, icon::add, L"Click to add a new " + kind.noun},
                  {id::edit, icon::edit, L"Click to edit the selected " + kind.noun},
                  {id::remove, icon::remove, L"Click to delete the selected " + kind.noun + L"(s)"}});
        list.rect.top += toolHeight + 4;
        list.menu = {{id::edit, L"Edit " + kind.noun, icon::menuEdit},
                     {id::remove, L"Delete " + kind.noun, icon::menuDelete}};
    }
    page.addListview(list);

    Form pane{page, {list.rect.right + margin, list.rect.top, area.right, area.bottom}, wux::resize::wider};
    // Fields get consecutive ids from `name` on, in the order of kind.fields. fillList, fillPane,
    // setPaneVisible and the forms count on the same rule.
    for (int fieldId = id::name; const Field& field : kind.fields)
        pane.addValue(field.label, fieldId++);
    pane.addValue(schemeLabel, id::scheme);
    addExtras(pane.remainder());
    setPaneVisible(false);
}

void CataloguePage::fillList(const CSchool::school& school) const
{
    // The pane's control for the last field, which is the key: with two fields its id is name + 1.
    const std::wstring shownKey = page.text(id::name + static_cast<int>(kind.fields.size()) - 1);
    const auto entries = entriesOf(school);
    // Hides the pane when the entry it shows is no longer in the list, for example because it was
    // just deleted.
    if (std::ranges::count(entries, shownKey, kind.fields.back().value) == 0)
        setPaneVisible(false);

    std::vector<std::vector<std::wstring>> rows;
    for (const Entry& entry : entries) {
        auto& row = rows.emplace_back();
        for (const Field& field : kind.fields)
            row.push_back(entry.*field.value);
        row.push_back(entry.gradingScheme);
    }
    page.fillList(id::list, rows);
}

bool CataloguePage::reloadList(std::wstring& error) const
{
    CSchool::school school;
    if (!CSchool::readSchoolInformation(school, error))
        return false;
    fillList(school);
    return true;
}

void CataloguePage::refresh() const
{
    const Action action = listAction(fetchingFailed);
    // Hidden before the read, so a failed refresh leaves the old rows but no details.
    setPaneVisible(false);
    if (std::wstring error; !reloadList(error))
        action.fail(error);
}

// Rebuilds an entry from the cells of its row, found by column label, so these labels must match
// those that addListControls gave the columns.
CataloguePage::Entry CataloguePage::entryOf(const wux::listviewRow& row) const
{
    Entry entry{.gradingScheme = row.text(schemeLabel)};
    for (const Field& field : kind.fields)
        entry.*field.value = row.text(field.label);
    return entry;
}

std::optional<CataloguePage::Entry> CataloguePage::selectedEntry(const Action& action) const
{
    if (!singleKey(action, id::list, kind.noun))
        return std::nullopt;
    return entryOf(page.selectedRows(id::list).front());
}

void CataloguePage::showDetails() const
{
    const Action action = listAction(L"Reading " + kind.noun + L" Failed");
    // Hidden until fillPane succeeds, so that a failed read does not leave the details of the
    // entry selected before.
    setPaneVisible(false);
    const auto entry = selectedEntry(action);
    if (!entry)
        return;
    if (std::wstring error; !fillPane(*entry, error))
        return action.fail(error);
}

bool CataloguePage::fillPane(const Entry& entry, std::wstring& error) const
{
    // The part that can fail comes first: on failure the entry's texts stay as they were and the
    // pane is not shown.
    if (!fillExtras(entry, error))
        return false;
    for (int fieldId = id::name; const Field& field : kind.fields)
        page.setText(fieldId++, entry.*field.value);
    page.setText(id::scheme, entry.gradingScheme);
    setPaneVisible(true);
    return true;
}

void CataloguePage::setPaneVisible(bool visible) const
{
    std::vector<int> controls = extraControls();
    // The scheme's id comes directly before `name`, so the offsets from 0 to the field count cover
    // the scheme and each field: with two fields, 17107 to 17109.
    for (int offset = 0; offset <= std::ssize(kind.fields); ++offset)
        controls.push_back(id::scheme + offset);
    setRowsVisible(page, controls, visible);
}

std::wstring CataloguePage::shownName() const
{
    return page.text(id::name);
}

void CataloguePage::deleteSelected() const
{
    const Action action = listAction(L"Deleting " + kind.noun + L" Failed");
    // Whole entries by key, because confirmAndApply hands its callback a key while deleteUnused
    // takes an Entry.
    std::map<std::wstring, Entry> selected;
    for (const auto& row : page.selectedRows(id::list))
        selected[row.text(kind.fields.back().label)] = entryOf(row);
    confirmAndApply(
        action, someKeys(action, id::list, kind.noun), deletionTexts(kind.noun, kind.noun + L"s"),
        [&](const std::wstring& key, std::wstring& error) {
            return deleteUnused(selected[key], selected.size() == 1, error);
        },
        [&](std::wstring& error) { return reloadList(error); });
}

// The New and the Edit form

/// Builds the form if need be, and offers the school's present grading schemes on it.
bool CataloguePage::prepareForm(const wux::Page& form) const
{
    const Action action = listAction(L"Reading Grading Schemes Failed");
    std::vector<std::wstring> schemes;
    if (std::wstring error; !action.check(CGrading::readGradingIds(SchemeKind::school, schemes, error), error))
        return false;
    const std::wstring description = isNew(form) ? L"Add a new " + kind.noun + L" to the School" : kind.editDescription;
    buildOnce(form, kind.procedure, {kind.icon, Tint::school, description}, [&] { addFormControls(form); });
    // Offered anew at each opening: the form is built once, but the school's schemes can change in
    // between.
    form.repopulateCombo(id::scheme, schemes);
    return true;
}

void CataloguePage::addFormControls(const wux::Page& formPage) const
{
    Form form{formPage};
    for (int fieldId = id::name; const Field& field : kind.fields) {
        // The New form takes typed texts. The Edit form shows the same fields as plain values,
        // since only the scheme can be changed there.
        if (isNew(formPage))
            form.addEdit(field.label, {.id = fieldId++, .cue = field.cue, .refused = refusedChars});
        else
            form.addValue(field.label, fieldId++);
    }
    form.addComboBox(schemeLabel, {.id = id::scheme});
    form.addSubmit(
        {.id = isNew(formPage) ? id::saveNew : id::saveEdited, .caption = L"Save", .tooltip = L"Save " + kind.noun});
}

std::optional<CataloguePage::Entry> CataloguePage::readForm(const Action& action) const
{
    const wux::Page& form = action.page;
    Entry entry{.gradingScheme = form.comboText(id::scheme)};
    for (int fieldId = id::name; const Field& field : kind.fields) {
        // A field is an edit on the New form and a plain text on the Edit form, as addFormControls
        // built it, so each needs its own way of reading.
        entry.*field.value = isNew(form) ? form.editText(fieldId++) : form.text(fieldId++);
        if ((entry.*field.value).empty())
            return action.refuse(field.whenEmpty);
    }
    if (entry.gradingScheme.empty())
        return action.refuse(L"Please select the Grading Scheme that the " + kind.noun + L" uses");
    return entry;
}

void CataloguePage::openNew() const
{
    if (prepareForm(newForm))
        newForm.show();
}

void CataloguePage::saveNew() const
{
    const Action action{newForm, L"Saving " + kind.noun + L" Failed", formControls};
    const auto entry = readForm(action);
    if (!entry)
        return;
    // Gets everything that the save stores, and hands `store` a Sending that tells a first try
    // from a repeated one.
    const ResentSave save{window, newForm.name(), {entry->name, entry->id, entry->gradingScheme}};
    const auto store = [&](Sending sending, std::wstring& error) { return insert(*entry, sending, error); };
    if (std::wstring error; !save.run(store, error))
        return action.fail(error);
    // Stored: a list that cannot be read again now does not make it a failure.
    const Message saved{kind.noun + L" Saved", L"The " + kind.noun + L" has been saved successfully!"};
    if (std::wstring error; !reloadList(error)) {
        save.remember();
        showSavedNotShown(window, saved, error);
    } else
        showSuccess(window, saved);
    newForm.setEditText(id::name, {});
    newForm.leave();
}

CataloguePage::Entry& CataloguePage::openedEntry() const
{
    // One entry for each noun, so that pages of different kinds do not overwrite each other's.
    // Where none was opened yet, the index creates an empty one.
    return stateOf(window).working<OpenedEntries<Entry>>()[kind.noun];
}

void CataloguePage::openEdit() const
{
    const auto entry = selectedEntry(listAction(L"Reading " + kind.noun + L" Failed"));
    if (!entry || !prepareForm(editForm))
        return;
    // Noted only once the form is ready, so an opening that fails keeps the entry noted before.
    openedEntry() = *entry;
    // `*entry.*field.value` reads as (*entry).*(field.value): the field's member pointer applied
    // to the entry.
    for (int fieldId = id::name; const Field& field : kind.fields)
        editForm.setText(fieldId++, *entry.*field.value);
    editForm.selectComboItem(id::scheme, entry->gradingScheme);
    editForm.show();
}

void CataloguePage::saveEdited() const
{
    const Action action{editForm, L"Saving " + kind.noun + L" Failed", formControls};
    const auto entry = readForm(action);
    if (!entry)
        return;
    // Saved into the list as it is now, so that what another user changed meanwhile stays, or refuses this. Then the
    // list shows what the refusal is about, and the form keeps the user's choice, opened now as it is stored.
    if (std::wstring error; !update(openedEntry(), *entry, error)) {
        // An error of this reload is dropped, so that the user is told why the save was refused.
        std::wstring ignored;
        reloadList(ignored);
        return action.fail(error);
    }

    const Field& key = kind.fields.back();
    // Only the scheme's cell is written, as the form cannot change the other texts. The row is
    // found by its key.
    updateRow(page, id::list, {key.label, *entry.*key.value}, {{schemeLabel, entry->gradingScheme}});
    // Stored: a pane that cannot be read again now does not make it a failure.
    const Message updated{kind.noun + L" Updated", L"The " + kind.noun + L" has been updated successfully!"};
    // If fillPane fails after this, the pane stays hidden instead of showing the old scheme.
    setPaneVisible(false);
    if (std::wstring error; !fillPane(*entry, error))
        showSavedNotShown(window, updated, error);
    else
        showSuccess(window, updated);
    editForm.leave();
}
