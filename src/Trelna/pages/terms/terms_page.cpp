#include "Trelna/core/statements.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/terms.h"

namespace {

namespace id {
enum : int {
    open = entry::terms.command,
    refresh,
    yearBox,
    add,
    edit,
    remove,
    list,
    shownTerm,
    shownStart,
    shownEnd,

    // The New and the Edit form
    year,
    name,
    start,
    end,
    saveNew,
    saveEdited,
    progress,
};
} // namespace id

const std::vector<int> listControls{id::yearBox, id::add, id::edit, id::remove};
const std::vector<int> formControls{id::year, id::name, id::start, id::end, id::saveNew, id::saveEdited, backId};
const std::vector<int> details{id::shownTerm, id::shownStart, id::shownEnd};

std::wstring termIdOf(const std::wstring& year, const std::wstring& name)
{
    return year + L" " + name;
}

/// A term that has marks or fee structures stays. Only a user who asked for this one term is told why.
bool deleteUnusedTerm(const std::wstring& termID, bool explain, std::wstring& error)
{
    int marks = 0;
    int structures = 0;
    if (!CMarks::countMarksOfTerm(termID, marks, error) ||
        !CStreamFeeStructure::countStreamFeeStructuresOfTerm(termID, structures, error))
        return false;
    if (marks == 0 && structures == 0)
        return CTerm::deleteTerm(termID, error);
    if (explain)
        error = L"The Term currently has " + counted(marks, L"mark") + L" and is used by " +
                counted(structures, L"Fee Structure");
    return false;
}

/// Takes the form's dates into the term.
bool readDates(const Action& action, CTerm::term& term)
{
    const Date start = action.page.date(id::start);
    const Date end = action.page.date(id::end);
    term.termStart = dateToText(start);
    term.termEnd = dateToText(end);
    return action.check(!isDateNotAfter(end, start), L"Start date should be before end date");
}

class TermsPage {
public:
    explicit TermsPage(wux_raw& window) : window{window} {}

    void open() const;
    void reloadTerms() const;
    void showDetails() const;
    void openNewTerm() const;
    void openEditTerm() const;
    void saveNewTerm() const;
    void saveEditedTerm() const;
    void keepDatesAroundIntervals() const;
    void deleteTerms() const;

private:
    void addListControls() const;
    void buildForm(const wux::Page& form, const std::wstring& description) const;
    bool listTerms(std::wstring& error) const;
    void showDetailsOf(const CTerm::term& term) const;
    std::optional<CTerm::term> readSelectedTerm(const Action& action) const;
    std::optional<CTerm::term> readEditedTerm(const Action& action) const;

    wux_raw& window;
    const wux::Page page{window, L"Terms/Semesters"};
    const wux::Page newForm{window, L"New Term/Semester"};
    const wux::Page editForm{window, L"Edit Term/Semester"};
};

void TermsPage::open() const
{
    const PageHeader header{icon::terms, Tint::terms,
                            L"Times of the year the institution is officially open for classes", id::refresh};
    buildOnce(page, termsPage, header, [this] { addListControls(); });
    page.show();
}

void TermsPage::addListControls() const
{
    const wux::Rect area = contentArea(page);
    const wux::Rect left = area.withWidth(480);

    Form chooser{page, left.withWidth(120)};
    chooser.addComboBox(L"Year", {.id = id::yearBox, .items = yearChoices()});

    wux::Listview list{.id = id::list,
                       .rect = chooser.remainder().withWidth(left.width()),
                       .resize = wux::resize::taller,
                       .columns = {numberColumn, {L"Term", 190}, {L"Start Date", 110}, {L"End Date", 110}},
                       .keyColumn = L"Term"};
    if (stateOf(window).mayManageRecords()) {
        addTools(page, left.moved(0, Form::labelHeight),
                 {{id::add, icon::add, L"Click to add a new term/semester"},
                  {id::edit, icon::edit, L"Click to edit the selected term/semester"},
                  {id::remove, icon::remove, L"Click to delete the selected term/semester(s)"}});
        list.menu = {{id::edit, L"Edit Term/Semester", icon::menuEdit},
                     {id::remove, L"Delete Term/Semester", icon::menuDelete}};
    }
    page.addListview(list);

    Form pane{page, {left.right + margin, list.rect.top, area.right, area.bottom}, wux::resize::wider};
    pane.addValue(L"Term/Semester", id::shownTerm);
    pane.addValue(L"Start Date", id::shownStart);
    pane.addValue(L"End Date", id::shownEnd);
    setRowsVisible(page, details, false);
}

/// Fills the list with the terms of the chosen year. A failure leaves it as it was.
bool TermsPage::listTerms(std::wstring& error) const
{
    std::vector<CTerm::term> terms;
    // A school that has no term yet has no table of terms either, which is nothing to complain of.
    if (!CTerm::readTermsOfYear(page.comboText(id::yearBox), terms, error) && !isMissingTableError(error))
        return false;
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& term : terms)
        rows.push_back({term.termID, term.termStart, term.termEnd});
    page.fillList(id::list, rows);
    setRowsVisible(page, details, false);
    return true;
}

void TermsPage::reloadTerms() const
{
    const Action action{page, L"Reading Terms Failed", listControls};
    setRowsVisible(page, details, false);
    if (std::wstring error; !listTerms(error))
        action.fail(error);
}

std::optional<CTerm::term> TermsPage::readSelectedTerm(const Action& action) const
{
    const auto termID = singleKey(action, id::list, L"Term");
    if (!termID)
        return std::nullopt;
    CTerm::term term;
    if (std::wstring error; !CTerm::readTerm(*termID, term, error))
        return action.refuse(error);
    return term;
}

void TermsPage::showDetails() const
{
    const Action action{page, L"Reading Term/Semester Failed", listControls};
    setRowsVisible(page, details, false);
    if (const auto term = readSelectedTerm(action))
        showDetailsOf(*term);
}

void TermsPage::showDetailsOf(const CTerm::term& term) const
{
    page.setText(id::shownTerm, term.termID);
    page.setText(id::shownStart, term.termStart);
    page.setText(id::shownEnd, term.termEnd);
    setRowsVisible(page, details, true);
}

void TermsPage::buildForm(const wux::Page& formPage, const std::wstring& description) const
{
    buildOnce(formPage, termsPage, {icon::terms, Tint::terms, description}, [&] {
        const bool isNew = formPage.name() == newForm.name();
        Form form{formPage};
        if (isNew) {
            form.addComboBox(L"Year", {.id = id::year, .items = yearChoices()});
            form.addEdit(L"Name", {.id = id::name, .cue = L"e.g. Term 2", .refused = CAppState::forbiddenNameChars});
        } else {
            form.addValue(L"Year", id::year);
            form.addValue(L"Name", id::name);
        }
        form.addDate(L"Start Date", {.id = id::start});
        form.addDate(L"End Date", {.id = id::end});
        form.addSubmit({.id = isNew ? id::saveNew : id::saveEdited,
                        .caption = L"Save",
                        .tooltip = isNew ? L"Save Term/Semester" : L"Save changes to Term/Semester"},
                       id::progress);
    });
}

void TermsPage::openNewTerm() const
{
    buildForm(newForm, L"Add a new Term to the database");
    newForm.show();
}

void TermsPage::saveNewTerm() const
{
    const Action action{newForm, L"Saving Term/Semester Failed", formControls};
    CTerm::term term{.termYear = newForm.comboText(id::year), .termName = newForm.editText(id::name)};
    term.termID = termIdOf(term.termYear, term.termName);
    if (!action.check(!term.termYear.empty(), L"Please select the Year") ||
        !action.check(!term.termName.empty(), L"Please enter the name of the Term/Semester") ||
        !readDates(action, term))
        return;
    if (std::wstring error; !CTerm::insertTerm(term, error))
        return action.fail(error);

    if (std::wstring ignored; page.comboText(id::yearBox) == term.termYear)
        listTerms(ignored);
    showSuccess(window, {L"Term/Semester Added", L"The term/semester has been added successfully to the database!"});
    newForm.leave();
}

void TermsPage::openEditTerm() const
{
    const Action action{page, L"Reading Term/Semester Failed", listControls};
    const auto term = readSelectedTerm(action);
    if (!term)
        return;
    buildForm(editForm, L"Make changes to an existing term/semester");
    editForm.setText(id::year, term->termYear);
    editForm.setText(id::name, term->termName);
    setStoredDate(editForm, id::start, term->termStart);
    setStoredDate(editForm, id::end, term->termEnd);
    editForm.show();
}

/// The stored term that the Edit form is about.
std::optional<CTerm::term> TermsPage::readEditedTerm(const Action& action) const
{
    CTerm::term term;
    if (std::wstring error; !CTerm::readTerm(termIdOf(editForm.text(id::year), editForm.text(id::name)), term, error))
        return action.refuse(error);
    return term;
}

/// A term cannot start after its first mark journal interval does, nor end before its last.
void TermsPage::keepDatesAroundIntervals() const
{
    if (!editForm.isCurrent())
        return;
    const auto term = readEditedTerm({editForm, L"Editing Term/Semester Failed"});
    if (!term)
        return;
    for (const auto& interval : term->markJournalIntervals) {
        if (const Date first = storedDate(interval.startDate); !isDateNotAfter(editForm.date(id::start), first))
            editForm.setDate(id::start, first);
        if (const Date last = storedDate(interval.endDate); !isDateNotAfter(last, editForm.date(id::end)))
            editForm.setDate(id::end, last);
    }
}

void TermsPage::saveEditedTerm() const
{
    const Action action{editForm, L"Saving Term/Semester Failed", formControls};
    auto term = readEditedTerm(action);
    if (!term)
        return;
    if (editForm.date(id::start).year != storedDate(term->termStart).year ||
        editForm.date(id::end).year != storedDate(term->termEnd).year)
        return action.fail(L"Changing the year when editing a term is currently not permitted");
    if (!readDates(action, *term))
        return;
    const ProgressBar progress{editForm, id::progress};
    if (std::wstring error; !CTerm::updateTerm(*term, progress, error))
        return action.fail(error);

    updateRow(page, id::list, {L"Term", term->termID},
              {{L"Start Date", term->termStart}, {L"End Date", term->termEnd}});
    showDetailsOf(*term);
    showSuccess(window, {L"Term/Semester Updated", L"The term/semester has been updated successfully!"});
    editForm.leave();
}

void TermsPage::deleteTerms() const
{
    const Action action{page, L"Deleting Term Failed", listControls};
    const auto termIDs = someKeys(action, id::list, L"Term");
    confirmAndApply(
        action, termIDs, deletionTexts(L"Term", L"Terms"),
        [&](const std::wstring& termID, std::wstring& error) {
            return deleteUnusedTerm(termID, termIDs.size() == 1, error);
        },
        [&](std::wstring& error) { return listTerms(error); });
}

} // namespace

void termsPage(wux_raw& window, int command, void* data)
{
    const TermsPage page{window};
    switch (command) {
    case id::open: return page.open();
    case id::refresh:
    case id::yearBox: return page.reloadTerms();
    case id::list: return opensRecord(window, data) ? page.showDetails() : void();
    case id::add: return page.openNewTerm();
    case id::saveNew: return page.saveNewTerm();
    case id::edit: return page.openEditTerm();
    case id::start:
    case id::end: return page.keepDatesAroundIntervals();
    case id::saveEdited: return page.saveEditedTerm();
    case id::remove: return page.deleteTerms();
    }
}
