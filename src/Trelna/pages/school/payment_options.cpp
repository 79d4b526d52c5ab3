/*
 * Keeps a school's payment options in a list control, which is the only store here: a change reads
 * the rows, alters them and shows the result. A command enters through handle, which either opens
 * one of two forms over the list or applies what a form holds. The forms leave only once their
 * input has been accepted. The owner of the page calls show to fill the list and listed to collect
 * it when it saves.
 */
#include "Trelna/pages/school/payment_options.h"

#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/entry_points.h"

#include <algorithm>

namespace {

constexpr int titleLimit = 60;
constexpr int detailsLimit = 100;

const std::wstring noun = L"Payment Option";

// Finds the cells by column heading, so the headings here must match the columns that addList
// gives the list.
CSchool::paymentOption optionOf(const wux::listviewRow& row)
{
    return {row.text(L"Title"), row.text(L"Details")};
}

} // namespace

wux::Rect PaymentOptions::addList(wux::Rect area, wux::onResize resize, bool editable) const
{
    const wux::Rect top = area.withHeight(toolHeight);
    page.addText({.rect = top.withWidth(200),
                  .text = L"Payment Options",
                  .alignment = wux::textAlignment::bottomLeft,
                  .colour = CAppState::clrTextGrey});
    wux::Listview view{.id = list,
                       .rect = top.below(100, 2),
                       .resize = resize,
                       .columns = {numberColumn, {L"Title", 170}, {L"Details", 250}},
                       .keyColumn = L"Title"};
    // A list that is only for viewing gets neither the buttons nor the menu, so nothing on its
    // page offers to change it.
    if (editable) {
        addTools(page, top,
                 {{add, icon::add, L"Click to add a payment option"},
                  {remove, icon::remove, L"Click to delete the selected payment option(s)"}},
                 {.moveRight = resize.wider});
        view.menu = {{edit, L"Edit Payment Option", icon::menuEdit, true},
                     {remove, L"Delete Payment Option", icon::menuDelete}};
    }
    page.addListview(view);
    return view.rect.below(Form::fieldHeight, Form::rowGap);
}

void PaymentOptions::show(const std::vector<CSchool::paymentOption>& options) const
{
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& option : options)
        rows.push_back({option.title, option.details});
    page.fillList(list, rows);
}

// Reads the control itself, in the order shown, so additions, edits and deletions that are not yet
// saved are included.
std::vector<CSchool::paymentOption> PaymentOptions::listed() const
{
    std::vector<CSchool::paymentOption> options;
    std::ranges::transform(page.rows(list), std::back_inserter(options), optionOf);
    return options;
}

// Any other command falls through the switch without effect, so a page can pass on whatever it
// does not handle itself.
void PaymentOptions::handle(int command) const
{
    switch (command) {
    case add: return openNew();
    case saveNew: return addNew();
    case edit: return openEdit();
    case saveEdited: return applyEdit();
    case remove: return removeSelected();
    }
}

// Serves both forms, which share the ids title and details. The title is an edit only on the new
// form; on the edit form it is plain text, which is why openEdit fills it with setText and not
// setEditText.
void PaymentOptions::buildForm(const wux::Page& formPage, const std::wstring& description) const
{
    buildOnce(formPage, schoolPage, {icon::school, Tint::school, description}, [&] {
        const bool isNew = formPage.name() == newForm.name();
        Form form{formPage, contentArea(formPage).withWidth(480)};
        if (isNew)
            form.addEdit(L"Title", {.id = title, .cue = L"e.g. Standard Chartered Bank", .limit = titleLimit});
        else
            form.addValue(L"Title", title);
        form.addEdit(
            L"Details",
            {.id = details, .cue = L"e.g. Trelna Academy, A/C 1234567890, Trelna Way Branch", .limit = detailsLimit});
        form.addSubmit({.id = isNew ? saveNew : saveEdited,
                        .caption = isNew ? L"Add" : L"Save",
                        .tooltip = isNew ? L"Add Payment Option" : L"Save changes to Payment Option"});
    });
}

void PaymentOptions::openNew() const
{
    buildForm(newForm, L"Add a payment option to the School");
    // The controls are shared by successive openings of the form, so what was typed last time has
    // to be cleared.
    newForm.setEditText(title, {});
    newForm.setEditText(details, {});
    newForm.show();
}

void PaymentOptions::addNew() const
{
    const Action action{newForm, L"Adding Payment Option Failed", {saveNew}};
    const CSchool::paymentOption option{newForm.editText(title), newForm.editText(details)};
    auto options = listed();
    // The count is taken before the new option joins the list: with a maximum of 3, a list of 2
    // takes one more and a list of 3 refuses.
    if (!action.check(!option.title.empty(), L"Please enter the Title of the Payment Option") ||
        !action.check(!option.details.empty(), L"Please enter the Details of the Payment Option") ||
        !action.check(options.size() < CSchool::maxPaymentOptions,
                      L"A maximum of 3 (three) payment options currently permitted"))
        return;
    options.push_back(option);
    show(options);
    newForm.leave();
}

void PaymentOptions::openEdit() const
{
    const Action action{page, L"Reading Payment Option Failed"};
    if (!singleKey(action, list, noun))
        return;
    // front() needs at least one selected row, so the check above has to come first.
    const auto option = optionOf(page.selectedRows(list).front());
    if (option.details.empty())
        return action.fail(L"Check to make sure a single Payment Option is selected in the list");
    buildForm(editForm, L"Edit a Payment Option");
    editForm.setText(title, option.title);
    editForm.setEditText(details, option.details);
    editForm.show();
}

void PaymentOptions::applyEdit() const
{
    const Action action{editForm, L"Editing Payment Option Failed", {saveEdited}};
    const std::wstring text = editForm.editText(details);
    if (!action.check(!text.empty(), L"Please enter the payment option details"))
        return;
    // Titles may repeat, so the row goes by its place. The selection cannot change while the form is open.
    for (const auto& row : page.selectedRows(list))
        page.setCell(list, row.index(), {L"Details", text});
    editForm.leave();
}

void PaymentOptions::removeSelected() const
{
    const Action action{page, L"Deleting Payment Option Failed", {add, remove}};
    // Counted before the question is asked: it sets the plural in the text, and a count of zero
    // returns below without opening the dialog.
    const std::size_t count = someKeys(action, list, noun).size();
    const Message question{L"Delete Payment Options",
                           L"Are you sure you would like to delete the " + noun + (count > 1 ? L"s" : L"") +
                               L"? (Changes will take effect after clicking the Save button)"};
    if (count == 0 || !confirm(page.window(), question))
        return;

    // Goes by row index and not by title. If two rows are titled "Bank" and only the second is
    // selected, the first is kept. The list is then refilled with the kept rows in their old
    // order.
    const auto selected = page.selectedRows(list);
    std::vector<CSchool::paymentOption> kept;
    for (const auto& row : page.rows(list))
        if (std::ranges::count(selected, row.index(), &wux::listviewRow::index) == 0)
            kept.push_back(optionOf(row));
    show(kept);
}
