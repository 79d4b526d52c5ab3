/*
 * Shows the terms of a chosen year with their dates and, where the mark journal is on, the
 * intervals inside each term, and lets them be added, edited and deleted. termsPage makes a
 * TermsPage for each command, so what must last from the opening of a form to its save is kept in
 * the window's working records. Dates picked on the edit and interval forms are corrected against
 * the term as stored at that moment. Intervals are part of CTerm::term, so an interval save gives
 * back the whole term, which then refreshes the details on the main page.
 */
#include "Trelna/core/statements.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/terms.h"

#include <algorithm>

namespace {

namespace id {
// Controls and commands share these numbers, which is how termsPage can switch on the ID of a
// control. They count up from the entry point's command, so inserting one shifts all that follow
// it.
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

    // The term's mark journal intervals, beneath its details
    intervals,
    intervalBar,
    addInterval,
    editInterval,
    deleteInterval,

    // The Add and the Edit interval pages
    intervalTerm,
    intervalTermStart,
    intervalTermEnd,
    intervalID,
    intervalName,
    intervalDays,
    intervalProgress,
    newStart,
    newEnd,
    saveNewInterval,
    editedStart,
    editedEnd,
    saveEditedInterval,
};
} // namespace id

const std::vector<int> listControls{id::yearBox, id::add, id::edit, id::remove};
// Serves both the New and the Edit form, so it names both save buttons although each form has only
// one of them.
const std::vector<int> formControls{id::year, id::name, id::start, id::end, id::saveNew, id::saveEdited, backId};
// The shorter list is for a page without the mark journal, where the interval list and its bar are
// not built.
const std::vector<int> termDetails{id::shownTerm, id::shownStart, id::shownEnd};
const std::vector<int> allDetails{id::shownTerm, id::shownStart, id::shownEnd, id::intervals, id::intervalBar};

constexpr const wchar_t* intervalNameCue = L"e.g. Mark Set 1 or Mark Order 1";
constexpr const wchar_t* missingInterval = L"Details for the selected Interval could not be retrieved";

// Builds the key of a term: "2024" and "Term 2" give "2024 Term 2". readEditedTerm rebuilds the
// key from the same two parts, so a change of format here would affect how stored terms are found.
std::wstring termIdOf(const std::wstring& year, const std::wstring& name)
{
    return year + L" " + name;
}

/// A term that has marks or fee structures stays, checked as it is deleted so that none can be stored under it
/// meanwhile. Only a user who asked for this one term is told why.
bool deleteUnusedTerm(const std::wstring& termID, bool explain, std::wstring& error)
{
    std::vector<int> counts;
    if (!CTerm::deleteUnusedTerm(termID, {CMarks::marksOfTerm(termID), CStreamFeeStructure::structuresOfTerm(termID)},
                                 counts, error))
        return false;
    // The counts come in the order in which the conditions were passed above: marks first, then
    // fee structures.
    const int marks = counts.at(0);
    const int structures = counts.at(1);
    if (marks == 0 && structures == 0)
        return true;
    // When several terms are being deleted the error is left as it was, and the false result alone
    // says that this term stays.
    if (explain)
        error = L"The Term currently has " + counted(marks, L"mark") + L" and is used by " +
                counted(structures, L"Fee Structure");
    return false;
}

/// Takes the form's dates into the term.
bool readDates(const Action& action, CTerm::term& term)
{
    // The dates are written into the term before they are checked, so a caller that gets false
    // must not use the term.
    const Date start = action.page.date(id::start);
    const Date end = action.page.date(id::end);
    term.termStart = dateToText(start);
    term.termEnd = dateToText(end);
    // Equal dates are refused too: a term from 5 May to 5 May fails, one from 5 May to 6 May
    // passes.
    return action.check(!isDateNotAfter(end, start), L"Start date should be before end date");
}

bool isDateBefore(const Date& a, const Date& b)
{
    // Strictly before: for two equal dates the inner call is true and the result is false.
    return !isDateNotAfter(b, a);
}

/// "30 days", "1 day"; the end day is not counted.
std::wstring dayCountText(const Date& start, const Date& end)
{
    // A reversed pair would give a negative number, which the conversion to an unsigned type would
    // turn into a huge one, so it is raised to 0 first. From 1 May to 31 May gives "30 days", and
    // the reverse gives "0 days".
    return counted(static_cast<std::size_t>(std::max(0, daysBetween(start, end))), L"day");
}

/// The key of the interval that the Add page is open for: made as it opens and sent with each of its saves, so that a
/// save pressed again after its reply was lost finds the interval that the first one stored.
struct AddedInterval {
    std::wstring intervalID;
};

/// The terms that were stored as the New Term form opened: a key that the form's Save finds taken that is none of
/// these was stored by another user while the form was open.
struct NewTerm {
    std::vector<std::wstring> knownIDs;
};

/// The term that the Edit Term form opened on, and the interval that the Edit Interval form opened on: their saves
/// change what the user changed from these, in the term as it is stored by then.
struct EditedTerm {
    CTerm::term opened;
};

struct EditedInterval {
    CTerm::markJournalInterval opened;
};

// Returns null if the term has no such interval. The pointer leads into the term's own vector, so
// the term must outlive it and its intervals must not be changed while it is in use.
const CTerm::markJournalInterval* findInterval(const CTerm::term& term, const std::wstring& intervalID)
{
    const auto found =
        std::ranges::find(term.markJournalIntervals, intervalID, &CTerm::markJournalInterval::intervalID);
    return found == term.markJournalIntervals.end() ? nullptr : &*found;
}

// Holds the window and the five pages but no term data: its methods change controls and the
// window's working records, which is why they can all be const. A new object for each command
// therefore sees the same state as the last one.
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

    void openAddInterval() const;
    void keepNewStart() const;
    void keepNewEnd() const;
    void saveNewInterval() const;
    void openEditInterval() const;
    void keepEditedStart() const;
    void keepEditedEnd() const;
    void saveEditedInterval() const;
    void deleteIntervals() const;

private:
    void addListControls() const;
    void buildForm(const wux::Page& form, const std::wstring& description) const;
    bool listTerms(std::wstring& error) const;
    void showDetailsOf(const CTerm::term& term) const;
    std::optional<CTerm::term> readSelectedTerm(const Action& action) const;
    std::optional<CTerm::term> readEditedTerm(const Action& action) const;
    void refuseTakenTerm(const Action& action, const CTerm::term& sent) const;
    bool journalOn() const { return stateOf(window).markJournalEnabled; }
    void hideDetails() const { setRowsVisible(page, journalOn() ? allDetails : termDetails, false); }
    void buildIntervalForm(const wux::Page& form) const;
    std::optional<CTerm::term> readIntervalTerm(const Action& action, const wux::Page& form) const;
    void showDays(const wux::Page& form, int startId, int endId) const;

    // Must stay above the pages: members are initialised in order of declaration, and each page is
    // made from this reference.
    wux_raw& window;
    const wux::Page page{window, L"Terms/Semesters"};
    const wux::Page newForm{window, L"New Term/Semester"};
    const wux::Page editForm{window, L"Edit Term/Semester"};
    const wux::Page addIntervalForm{window, L"Add Mark Journal Interval"};
    const wux::Page editIntervalForm{window, L"Edit Mark Journal Interval"};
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
    const wux::Rect left = area.withWidth(440);

    Form chooser{page, left.withWidth(120)};
    chooser.addComboBox(L"Year", {.id = id::yearBox, .items = yearChoices()});

    // The "Term" column holds the full term ID and is the key column, so selections yield IDs that
    // can be read directly, and updateRow can find a row by the same value.
    wux::Listview list{.id = id::list,
                       .rect = chooser.remainder().withWidth(left.width()),
                       .resize = wux::resize::taller,
                       .columns = {numberColumn, {L"Term", 170}, {L"Start Date", 110}, {L"End Date", 110}},
                       .keyColumn = L"Term"};
    // The tools and both context menus depend on this right. Other users get the same lists
    // without them.
    const bool mayManage = stateOf(window).mayManageRecords();
    if (mayManage) {
        addTools(page, left.moved(0, Form::labelHeight),
                 {{id::add, icon::add, L"Click to add a new term/semester"},
                  {id::edit, icon::edit, L"Click to edit the selected term/semester"},
                  {id::remove, icon::remove, L"Click to delete the selected term/semester(s)"}});
        list.menu = {{id::edit, L"Edit Term/Semester", icon::menuEdit},
                     {id::remove, L"Delete Term/Semester", icon::menuDelete}};
        // Adding an interval starts from a term, so its entry sits in the menu of the term list
        // and not in that of the intervals.
        if (journalOn())
            list.menu.insert(list.menu.end(),
                             {wux::menuSeparator, {id::addInterval, L"Add Mark Journal Interval", icon::menuAdd}});
    }
    page.addListview(list);

    // Starts level with the top of the term list, not with the year box above it, and takes the
    // width that is left.
    Form pane{page, {left.right + margin, list.rect.top, area.right, area.bottom}, wux::resize::wider};
    pane.addValue(L"Term/Semester", id::shownTerm);
    pane.addValue(L"Start Date", id::shownStart);
    pane.addValue(L"End Date", id::shownEnd);
    if (journalOn()) {
        // Only those who may change a term may change the intervals that are stored in it.
        wux::Listview intervals{
            .id = id::intervals,
            .resize = wux::resize::wider + wux::resize::taller,
            .columns =
                {numberColumn, {L"Name", 100}, {L"Start Date", 90}, {L"End Date", 90}, {L"Days", 45}, {L"ID", 115}},
            .keyColumn = L"ID"};
        if (mayManage)
            intervals.menu = {{id::editInterval, L"Edit Mark Journal Interval", icon::menuEdit, true},
                              {id::deleteInterval, L"Delete Mark Journal Interval", icon::menuDelete}};
        // The list stops 40 short of the remaining height, which leaves room for the progress bar
        // placed beneath it.
        intervals.rect = pane.row(L"Mark Journal Intervals", id::intervals, pane.remainder().height() - 40);
        page.addListview(intervals);
        page.addProgressBar({.id = id::intervalBar,
                             .rect = intervals.rect.below(4, 2),
                             .resize = wux::resize::wider + wux::resize::down});
    }
    // No term is chosen yet, so the detail rows stay out of sight until showDetailsOf fills them.
    hideDetails();
}

/// Fills the list with the terms of the chosen year. A failure leaves it as it was.
bool TermsPage::listTerms(std::wstring& error) const
{
    std::vector<CTerm::term> terms;
    // A school that has no term yet has no table of terms either, which is nothing to complain of.
    if (!CTerm::readTermsOfYear(page.comboText(id::yearBox), terms, error) && !isMissingTableError(error))
        return false;
    // Where the table does not exist yet, there are no rows and the list is emptied. True is then
    // returned although the error may hold text, so callers must go by the result.
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& term : terms)
        rows.push_back({term.termID, term.termStart, term.termEnd});
    page.fillList(id::list, rows);
    // The details may belong to a term that is no longer listed. Whoever wants to show details
    // after a refill has to do so after this call.
    hideDetails();
    return true;
}

void TermsPage::reloadTerms() const
{
    const Action action{page, L"Reading Terms Failed", listControls};
    // Done before the reading as well, so that a failure does not leave old details on show beside
    // the list.
    hideDetails();
    if (std::wstring error; !listTerms(error))
        action.fail(error);
}

std::optional<CTerm::term> TermsPage::readSelectedTerm(const Action& action) const
{
    // An empty result stands both for a selection that gives no single key and for a failed
    // reading. The action is handed on in either case, so callers only have to stop.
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
    // If the reading fails, the details of the term selected before must not remain beside the new
    // selection.
    hideDetails();
    if (const auto term = readSelectedTerm(action))
        showDetailsOf(*term);
}

void TermsPage::showDetailsOf(const CTerm::term& term) const
{
    page.setText(id::shownTerm, term.termID);
    page.setText(id::shownStart, term.termStart);
    page.setText(id::shownEnd, term.termEnd);
    setRowsVisible(page, journalOn() ? allDetails : termDetails, true);
    // The interval list was built only with the mark journal on, so it must not be filled
    // otherwise.
    if (!journalOn())
        return;
    std::vector<std::vector<std::wstring>> rows;
    // The names are bound by position, so they rely on the field order ID, name, start, end. The
    // row is arranged in the order of the columns, with the ID last, and the days are worked out
    // here because the interval does not store them.
    for (const auto& [intervalID, name, start, end] : term.markJournalIntervals)
        rows.push_back(
            {name, start, end, std::to_wstring(daysBetween(storedDate(start), storedDate(end))), intervalID});
    page.fillList(id::intervals, rows);
}

void TermsPage::buildForm(const wux::Page& formPage, const std::wstring& description) const
{
    buildOnce(formPage, termsPage, {icon::terms, Tint::terms, description}, [&] {
        // The page's name decides which form is built. The Edit form shows year and name as fixed
        // values, since together they make up the term's key.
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
    // Without them a taken key is told as stored meanwhile, which is all that is lost.
    if (std::wstring ignored; !CTerm::readTermIds(stateOf(window).working<NewTerm>().knownIDs, ignored))
        stateOf(window).working<NewTerm>().knownIDs.clear();
    newForm.show();
}

/// Tells the user of the stored term whose key a new term finds taken, in the page's words: one that was there as the
/// form opened exists already, and one that another user stored while it was open is shown.
void TermsPage::refuseTakenTerm(const Action& action, const CTerm::term& sent) const
{
    const std::wstring name = L"The Term/Semester " + sent.termID;
    // A key known since the form opened needs no further reading; the message alone tells the user
    // enough.
    if (std::ranges::count(stateOf(window).working<NewTerm>().knownIDs, sent.termID))
        return action.fail(name + L" exists already");
    CTerm::term stored;
    if (std::wstring error; !CTerm::readTerm(sent.termID, stored, error))
        return action.fail(error);
    // The list is refreshed only if it is showing the stored term's year, and details follow only
    // a successful refresh. They have to come second, because listTerms hides them. An error here
    // is dropped in favour of the message about the clash.
    if (std::wstring ignored; page.comboText(id::yearBox) == stored.termYear && listTerms(ignored))
        showDetailsOf(stored);
    action.fail(storedMeanwhileText(name));
}

void TermsPage::saveNewTerm() const
{
    const Action action{newForm, L"Saving Term/Semester Failed", formControls};
    CTerm::term term{.termYear = newForm.comboText(id::year), .termName = newForm.editText(id::name)};
    // Made before the checks below, so with an empty year or name the ID is incomplete for a
    // moment. The checks end the function before such a term could be sent.
    term.termID = termIdOf(term.termYear, term.termName);
    // The checks run in this order and stop at the first failure, so the user gets one message at
    // a time. readDates comes last and completes the term, whose dates are then part of what the
    // save is recognised by.
    if (!action.check(!term.termYear.empty(), L"Please select the Year") ||
        !action.check(!term.termName.empty(), L"Please enter the name of the Term/Semester") ||
        !readDates(action, term))
        return;
    // A Save sent again after its reply was lost finds the term that its first try stored; see ResentSave.
    const ResentSave save{window, newForm.name(), {term.termYear, term.termName, term.termStart, term.termEnd}};
    const auto store = [&](Sending sending, std::wstring& error) { return CTerm::insertTerm(term, error, sending); };
    // Only a taken key gets the special treatment that compares it with the IDs known at opening.
    // Any other error is shown as it came, and the form stays open in both cases.
    if (std::wstring error; !save.run(store, error))
        return isDuplicateKeyError(error) ? refuseTakenTerm(action, term) : action.fail(error);

    // The list is read again only if it shows the year of the new term. For another year there is
    // nothing to refresh and the plain success is shown.
    const Message added{L"Term/Semester Added", L"The term/semester has been added successfully to the database!"};
    // Stored either way: a list that cannot be read again is told beside the success.
    if (std::wstring readError; page.comboText(id::yearBox) == term.termYear && !listTerms(readError))
        showSavedNotShown(window, added, readError);
    else
        showSuccess(window, added);
    newForm.leave();
}

void TermsPage::openEditTerm() const
{
    const Action action{page, L"Reading Term/Semester Failed", listControls};
    const auto term = readSelectedTerm(action);
    if (!term)
        return;
    // The controls have to exist before the lines below can fill them.
    buildForm(editForm, L"Make changes to an existing term/semester");
    editForm.setText(id::year, term->termYear);
    editForm.setText(id::name, term->termName);
    setStoredDate(editForm, id::start, term->termStart);
    setStoredDate(editForm, id::end, term->termEnd);
    // The whole term is kept, not just its dates: saveEditedTerm starts its edited copy from this
    // record.
    stateOf(window).working<EditedTerm>().opened = *term;
    editForm.show();
}

/// The stored term that the Edit form is about.
std::optional<CTerm::term> TermsPage::readEditedTerm(const Action& action) const
{
    CTerm::term term;
    // The key is rebuilt from the year and name on the form, so it does not depend on what is
    // selected in the list behind it.
    if (std::wstring error; !CTerm::readTerm(termIdOf(editForm.text(id::year), editForm.text(id::name)), term, error))
        return action.refuse(error);
    return term;
}

/// A term cannot start after its first mark journal interval does, nor end before its last.
void TermsPage::keepDatesAroundIntervals() const
{
    // The New form uses the same IDs for its dates and so sends the same commands, but it has no
    // stored term to compare with.
    if (!editForm.isCurrent())
        return;
    const auto term = readEditedTerm({editForm, L"Editing Term/Semester Failed"});
    if (!term)
        return;
    // The form's dates are read again for each interval, so the widest need wins in whatever order
    // the intervals come. With intervals from 5 May to 31 May and from 1 June to 30 June, a start
    // of 10 May goes back to 5 May and an end of 20 June goes on to 30 June.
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
    CTerm::term& opened = stateOf(window).working<EditedTerm>().opened;
    // Each date is held to the year of its own stored date, not to the term's year. A term stored
    // from November 2024 to January 2025 can thus be edited while its two dates keep their
    // different years.
    if (editForm.date(id::start).year != storedDate(opened.termStart).year ||
        editForm.date(id::end).year != storedDate(opened.termEnd).year)
        return action.fail(L"Changing the year when editing a term is currently not permitted");
    // Starts as a copy, so that the dates are the only fields in which it can differ from the
    // opened term.
    CTerm::term edited = opened;
    if (!readDates(action, edited))
        return;
    const ProgressBar progress{editForm, id::progress};
    // Receives the term as the save leaves it. The row and the details below are taken from it and
    // not from the form, since the stored term may also hold changes made by others.
    CTerm::term term;
    EditClash<CTerm::term> clash;
    if (std::wstring error; !CTerm::saveTermDates(opened, edited, term, progress, error, &clash)) {
        // The form keeps the dates as chosen, and a second Save stores them over those that the other user stored.
        if (!clash.fields.empty())
            opened = clash.stored;
        return action.fail(error);
    }

    // The year and name cannot be changed on this form, so the row keeps its key and its place in
    // the chosen year, and changing two cells replaces a new reading of the list.
    updateRow(page, id::list, {L"Term", term.termID}, {{L"Start Date", term.termStart}, {L"End Date", term.termEnd}});
    showDetailsOf(term);
    showSuccess(window, {L"Term/Semester Updated", L"The term/semester has been updated successfully!"});
    editForm.leave();
}

void TermsPage::deleteTerms() const
{
    const Action action{page, L"Deleting Term Failed", listControls};
    const auto termIDs = someKeys(action, id::list, L"Term");
    // The refresh passed here reads the list whether or not a term could be deleted. listTerms
    // also hides the details, which might be those of a term that is now gone.
    confirmAndApply(
        action, termIDs, deletionTexts(L"Term", L"Terms"),
        [&](const std::wstring& termID, std::wstring& error) {
            // The reason for keeping a term is asked for only when it is the only one selected.
            return deleteUnusedTerm(termID, termIDs.size() == 1, error);
        },
        [&](std::wstring& error) { return listTerms(error); });
}

void TermsPage::buildIntervalForm(const wux::Page& form) const
{
    // As in buildForm, the page's name decides between the two variants, which share their layout
    // but differ in captions and in the IDs of their dates and button.
    const bool isNew = form.name() == addIntervalForm.name();
    const PageHeader header{icon::markJournal, Tint::terms,
                            isNew ? L"Add a Mark Journal Interval to a Term/Semester"
                                  : L"Edit a Mark Journal Interval"};
    buildOnce(form, termsPage, header, [&] {
        auto columns = Form::columns(form, contentArea(form).withWidth(560), 2);
        Form& term = columns[0];
        Form& interval = columns[1];
        term.addValue(L"Term", id::intervalTerm);
        term.addValue(L"Start Date", id::intervalTermStart);
        term.addValue(L"End Date", id::intervalTermEnd);
        if (!isNew)
            term.addValue(L"Mark Journal Interval ID", id::intervalID);
        // The line stands at 280, halfway across the 560 that the two columns share.
        form.addHairLine({.rect = contentArea(form).withWidth(1).moved(280, 0).withHeight(260)});
        interval.addEdit(L"Mark Journal Interval Name",
                         {.id = id::intervalName, .cue = intervalNameCue, .refused = CAppState::forbiddenNameChars});
        // Unlike the dates of a term, these have separate IDs for each form, because termsPage
        // sends them to different methods: a new interval is limited by the first free day, an
        // edited one by its neighbours.
        interval.addDate(L"Start Date", {.id = isNew ? id::newStart : id::editedStart});
        interval.addDate(L"End Date", {.id = isNew ? id::newEnd : id::editedEnd});
        // Has no label of its own; showDays writes the number of days into it.
        interval.addValue({}, id::intervalDays);
        interval.addSubmit(
            {.id = isNew ? id::saveNewInterval : id::saveEditedInterval,
             .caption = isNew ? L"Add" : L"Save",
             .tooltip = isNew ? L"Add Interval to Term/Semester" : L"Save changes to Mark Journal Interval"},
            id::intervalProgress);
    });
}

void TermsPage::showDays(const wux::Page& form, int startId, int endId) const
{
    // Reads the dates back from the controls, so it has to be called after any correction, or it
    // would count the days of the dates as first picked.
    form.setText(id::intervalDays, dayCountText(form.date(startId), form.date(endId)));
}

/// The stored term that an interval page is about.
std::optional<CTerm::term> TermsPage::readIntervalTerm(const Action& action, const wux::Page& form) const
{
    CTerm::term term;
    // The term comes from the form's own field, so a different selection on the main page does not
    // matter.
    if (std::wstring error; !CTerm::readTerm(form.text(id::intervalTerm), term, error))
        return action.refuse(error);
    return term;
}

void TermsPage::openAddInterval() const
{
    const Action action{page, L"Adding Interval Failed", listControls};
    const auto term = readSelectedTerm(action);
    // Without a term that could be read, the details on show may be out of date and are hidden.
    if (!term)
        return hideDetails();
    const Date termEnd = storedDate(term->termEnd);
    // Checked before the form is built or filled, so a full term leaves the user on the main page.
    if (!hasRoomForInterval(*term))
        return action.fail(L"There is no more room within the selected Term/Semester for another Mark Journal "
                           L"Interval. To create some room, shorten the span of the latest Interval first.");

    buildIntervalForm(addIntervalForm);
    addIntervalForm.setText(id::intervalTerm, term->termID);
    addIntervalForm.setText(id::intervalTermStart, term->termStart);
    addIntervalForm.setText(id::intervalTermEnd, term->termEnd);
    addIntervalForm.setEditText(id::intervalName, L"");
    const Date start = firstFreeDay(*term);
    // Suggests 30 days, cut short at the end of the term. From 1 May the end would be 31 May, but
    // in a term that ends on 20 May it is 20 May.
    const Date thirtyDaysOn = addDays(start, 30);
    addIntervalForm.setDate(id::newStart, start);
    addIntervalForm.setDate(id::newEnd, isDateBefore(termEnd, thirtyDaysOn) ? termEnd : thirtyDaysOn);
    showDays(addIntervalForm, id::newStart, id::newEnd);
    stateOf(window).working<AddedInterval>().intervalID = makeRecordId(L"MJI-");
    addIntervalForm.show();
}

void TermsPage::keepNewStart() const
{
    const Action action{addIntervalForm, L"Setting Date Failed"};
    const auto term = readIntervalTerm(action, addIntervalForm);
    if (!term)
        return;
    const Date start = addIntervalForm.date(id::newStart);
    const Date end = addIntervalForm.date(id::newEnd);
    // The interval's own ID is passed along because a save whose reply was lost may have stored it
    // already. If the first free day is 10 May and the end 20 May, a start of 5 May becomes 10 May
    // and one of 25 May becomes 20 May, which leaves 0 days.
    if (const Date lower = firstFreeDay(*term, stateOf(window).working<AddedInterval>().intervalID);
        isDateBefore(start, lower))
        addIntervalForm.setDate(id::newStart, lower);
    else if (isDateBefore(end, start))
        addIntervalForm.setDate(id::newStart, end);
    showDays(addIntervalForm, id::newStart, id::newEnd);
}

void TermsPage::keepNewEnd() const
{
    const Action action{addIntervalForm, L"Setting Date Failed"};
    const auto term = readIntervalTerm(action, addIntervalForm);
    if (!term)
        return;
    const Date start = addIntervalForm.date(id::newStart);
    const Date end = addIntervalForm.date(id::newEnd);
    // Mirrors keepNewStart with the end of the term as the limit. In a term that ends on 30 June,
    // with a start of 10 June, an end of 5 July becomes 30 June and one of 1 June becomes 10 June.
    if (const Date termEnd = storedDate(term->termEnd); isDateBefore(termEnd, end))
        addIntervalForm.setDate(id::newEnd, termEnd);
    else if (isDateBefore(end, start))
        addIntervalForm.setDate(id::newEnd, start);
    showDays(addIntervalForm, id::newStart, id::newEnd);
}

void TermsPage::saveNewInterval() const
{
    const Action action{addIntervalForm, L"Adding Interval Failed", {id::saveNewInterval, backId}};
    // The ID comes from the working record and not from a control, so it stays the same however
    // often the button is pressed while the page is open.
    const CTerm::markJournalInterval interval{
        stateOf(window).working<AddedInterval>().intervalID, addIntervalForm.editText(id::intervalName),
        dateToText(addIntervalForm.date(id::newStart)), dateToText(addIntervalForm.date(id::newEnd))};
    if (!action.check(!interval.intervalName.empty(), L"Please name the Mark Journal Interval"))
        return;
    const ProgressBar progress{addIntervalForm, id::intervalProgress};
    CTerm::term term;
    if (std::wstring error;
        !CTerm::addInterval(addIntervalForm.text(id::intervalTerm), interval, term, progress, error))
        return action.fail(error);

    // addInterval has filled the term with its new state, so the details can be shown without
    // another reading.
    showDetailsOf(term);
    notifySuccess(window, {L"Term/Semester Updated", term.termID + L" has been updated successfully!"});
    addIntervalForm.leave();
}

void TermsPage::openEditInterval() const
{
    const Action action{page, L"Editing Interval Failed", listControls};
    // Checked on the command itself as well, not only where the menu is built.
    if (!stateOf(window).mayManageRecords())
        return action.fail(noClearance);
    CTerm::term term;
    // The intervals on show belong to the term in the details, so its ID is taken from there and
    // not from the selection in the term list.
    if (std::wstring error; !CTerm::readTerm(page.text(id::shownTerm), term, error))
        return action.fail(error);
    const auto intervalID = singleKey(action, id::intervals, L"Interval");
    if (!intervalID)
        return;
    const auto* interval = findInterval(term, *intervalID);
    // The term was just read, while the interval list may be older: an interval that another user
    // has deleted since can still be selected there.
    if (!interval)
        return action.fail(missingInterval);

    buildIntervalForm(editIntervalForm);
    editIntervalForm.setText(id::intervalTerm, term.termID);
    editIntervalForm.setText(id::intervalTermStart, term.termStart);
    editIntervalForm.setText(id::intervalTermEnd, term.termEnd);
    // keepEditedStart, keepEditedEnd and the save read the ID back from this field to know which
    // interval they are about.
    editIntervalForm.setText(id::intervalID, interval->intervalID);
    editIntervalForm.setEditText(id::intervalName, interval->intervalName);
    setStoredDate(editIntervalForm, id::editedStart, interval->startDate);
    setStoredDate(editIntervalForm, id::editedEnd, interval->endDate);
    showDays(editIntervalForm, id::editedStart, id::editedEnd);
    stateOf(window).working<EditedInterval>().opened = *interval;
    editIntervalForm.show();
}

void TermsPage::keepEditedStart() const
{
    const Action action{editIntervalForm, L"Setting Date Failed"};
    const auto term = readIntervalTerm(action, editIntervalForm);
    const auto* interval = term ? findInterval(*term, editIntervalForm.text(id::intervalID)) : nullptr;
    // The check is skipped when there is no term, so a failed reading is not followed by a second
    // message about the interval.
    if (!term || !action.check(interval != nullptr, missingInterval))
        return;
    Date start = editIntervalForm.date(id::editedStart);
    // The corrected value is also stored in start, so that the comparison with the end below works
    // on it. With room from 10 May and an end of 20 May, 3 May becomes 10 May and 25 May becomes
    // 20 May.
    if (const Date lower = roomBetweenNeighbours(*term, *interval).first; isDateBefore(start, lower))
        editIntervalForm.setDate(id::editedStart, start = lower);
    if (const Date end = editIntervalForm.date(id::editedEnd); isDateBefore(end, start))
        editIntervalForm.setDate(id::editedStart, end);
    showDays(editIntervalForm, id::editedStart, id::editedEnd);
}

void TermsPage::keepEditedEnd() const
{
    const Action action{editIntervalForm, L"Setting Date Failed"};
    const auto term = readIntervalTerm(action, editIntervalForm);
    const auto* interval = term ? findInterval(*term, editIntervalForm.text(id::intervalID)) : nullptr;
    if (!term || !action.check(interval != nullptr, missingInterval))
        return;
    Date end = editIntervalForm.date(id::editedEnd);
    // The same two steps for the end: first the limit set by the next neighbour or the term, then
    // the start. The local value is updated along with the control, because the second comparison
    // needs the corrected date.
    if (const Date upper = roomBetweenNeighbours(*term, *interval).second; isDateBefore(upper, end))
        editIntervalForm.setDate(id::editedEnd, end = upper);
    if (const Date start = editIntervalForm.date(id::editedStart); isDateBefore(end, start))
        editIntervalForm.setDate(id::editedEnd, start);
    showDays(editIntervalForm, id::editedStart, id::editedEnd);
}

void TermsPage::saveEditedInterval() const
{
    const Action action{editIntervalForm, L"Editing Interval Failed", {id::saveEditedInterval, backId}};
    // A reference into the working record, so the replacement made after a clash is still there at
    // the next save.
    CTerm::markJournalInterval& opened = stateOf(window).working<EditedInterval>().opened;
    const CTerm::markJournalInterval edited{
        editIntervalForm.text(id::intervalID), editIntervalForm.editText(id::intervalName),
        dateToText(editIntervalForm.date(id::editedStart)), dateToText(editIntervalForm.date(id::editedEnd))};
    if (!action.check(!edited.intervalID.empty(), L"Mark Journal Interval ID missing") ||
        !action.check(!edited.intervalName.empty(), L"Mark Journal Interval name missing"))
        return;
    const ProgressBar progress{editIntervalForm, id::intervalProgress};
    CTerm::term term;
    // Refused where another user changed a field that this user changed too: the form keeps what was typed and opens
    // now on what is stored, so that a second Save writes it.
    CTerm::markJournalInterval clash = opened;
    if (std::wstring error;
        !CTerm::editInterval(editIntervalForm.text(id::intervalTerm), opened, edited, term, progress, error, &clash)) {
        // The copy began equal to the opened interval, so an error that reports no clash changes
        // nothing here.
        opened = clash;
        return action.fail(error);
    }

    showDetailsOf(term);
    notifySuccess(window, {L"Term/Semester Updated", term.termID + L" has been updated successfully!"});
    editIntervalForm.leave();
}

void TermsPage::deleteIntervals() const
{
    const Action action{page, L"Deleting Interval Failed", listControls};
    if (!stateOf(window).mayManageRecords())
        return action.fail(noClearance);
    const auto intervalIDs = someKeys(action, id::intervals, L"Mark Journal Interval");
    // The keys serve only to tell whether one, several or no intervals are selected; the deletion
    // itself goes by the rows read further down.
    const bool one = intervalIDs.size() == 1;
    if (intervalIDs.empty() ||
        !confirm(window, {L"Delete Interval", one ? L"Are you sure you would like to delete the Interval?"
                                                  : L"Are you sure you would like to delete the Intervals?"}))
        return;
    // As the list shows them: the question may stay open while another user changes the list.
    std::vector<CTerm::markJournalInterval> shown;
    // The cells are fetched by column title because the list shows them in another order than the
    // fields of the interval. The days are left out, being worked out and not stored.
    for (const auto& row : page.selectedRows(id::intervals))
        shown.push_back({row.text(L"ID"), row.text(L"Name"), row.text(L"Start Date"), row.text(L"End Date")});
    const std::wstring termID = page.text(id::shownTerm);
    // Together these texts tell one deletion from another: the term's ID, then four for each
    // interval, so two intervals give nine entries. The same rows sent again give the same texts.
    std::vector<std::wstring> sent{termID};
    for (const auto& [intervalID, name, start, end] : shown)
        sent.insert(sent.end(), {intervalID, name, start, end});
    const ResentSave save{window, L"Delete Mark Journal Intervals", sent};
    const ProgressBar progress{page, id::intervalBar};
    CTerm::term term;
    // The term is captured by reference: a successful run fills it, and the details below are
    // shown from it.
    const auto remove = [&](Sending sending, std::wstring& error) {
        return CTerm::deleteIntervals(termID, shown, term, progress, error, sending);
    };
    if (std::wstring error; !save.run(remove, error))
        return action.fail(error);
    showDetailsOf(term);
    notifySuccess(window,
                  one ? Message{L"Interval Deleted", L"The Mark Journal Interval has been deleted successfully!"}
                      : Message{L"Intervals Deleted", L"The Mark Journal Intervals have been deleted successfully!"});
}

} // namespace

void termsPage(wux_raw& window, int command, void* data)
{
    const TermsPage page{window};
    // An ID without a case, such as that of the name field, is ignored.
    switch (command) {
    case id::open: return page.open();
    case id::refresh:
    case id::yearBox: return page.reloadTerms();
    case id::list: return opensRecord(window, data) ? page.showDetails() : void();
    case id::add: return page.openNewTerm();
    case id::saveNew: return page.saveNewTerm();
    case id::edit: return page.openEditTerm();
    // Both forms for a term send these two; keepDatesAroundIntervals acts only if the Edit form is
    // on show.
    case id::start:
    case id::end: return page.keepDatesAroundIntervals();
    case id::saveEdited: return page.saveEditedTerm();
    case id::remove: return page.deleteTerms();
    case id::addInterval: return page.openAddInterval();
    case id::newStart: return page.keepNewStart();
    case id::newEnd: return page.keepNewEnd();
    case id::saveNewInterval: return page.saveNewInterval();
    case id::editInterval: return page.openEditInterval();
    case id::editedStart: return page.keepEditedStart();
    case id::editedEnd: return page.keepEditedEnd();
    case id::saveEditedInterval: return page.saveEditedInterval();
    case id::deleteInterval: return page.deleteIntervals();
    }
}
