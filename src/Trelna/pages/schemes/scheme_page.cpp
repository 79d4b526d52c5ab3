/*
 * Shows the schemes of work of a class and course as a filter, a list of covers and entries, and a
 * pane for the selected record. schemeOfWorkPage makes a new SchemePages for each command, so what
 * must last between commands lies in the page's controls or in state(). The filter leads to
 * reloadList, which lists only keys; choosing a row reads that record by its ID and fills the
 * pane. showEntry leaves the field texts in state(), where showField looks them up by row number.
 */
#include "Trelna/core/texts.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/schemes/scheme_pages.h"
#include "Trelna/pages/schemes/week_span.h"
#include "Trelna/tables/courses.h"
#include "platform/system/failure.h"

namespace schemes {

namespace {

// The controls shown for a cover. Many of these IDs also stand in entryDetails, so a control that
// is added to the pane must be named in each list whose record type uses it, or hideDetails will
// not reach it.
const std::vector<int> coverDetails{id::shownYear,       id::shownTerm,        id::shownClass,     id::shownCourse,
                                    id::shownTemplate,   id::shownCover,       id::shownCreatedBy, id::shownDateCreated,
                                    id::shownModifiedBy, id::shownDateModified};
const std::vector<int> entryDetails{
    id::shownYear,       id::shownTerm,        id::shownClass, id::shownCourse,    id::shownTemplate,
    id::shownStart,      id::shownEnd,         id::shownDays,  id::shownDayWord,   id::shownWeek,
    id::fieldList,       id::shownDescription, id::shownField, id::shownCreatedBy, id::shownDateCreated,
    id::shownModifiedBy, id::shownDateModified};

const wux::Font contentFont{9, false, L"Calibri"};

} // namespace

// The template ID is part of the name, so new entries from two templates get two page names. The
// different prefix keeps them apart from the pages of editEntryPageName.
std::wstring newEntryPageName(const std::wstring& templateID)
{
    return L"New Scheme Entry | " + templateID;
}

std::wstring editEntryPageName(const std::wstring& templateID)
{
    return L"Edit Scheme Entry | " + templateID;
}

// Reads the course that a cover or an entry refers to. An item without a course ID is no error:
// the result is true and course stays as the caller passed it. An ID that finds no course is an
// error, reported with the text from goneText.
bool readCourseOf(const SchemeItem& item, CCourse::course& course, std::wstring& error)
{
    std::vector<CCourse::course> courses;
    if (item.courseID.empty())
        return true;
    if (!CCourse::readCourses({item.courseID}, courses, error))
        return false;
    if (courses.empty())
        return fail(error, goneText(CCourse::asParent(item.courseID)));
    course = courses.front();
    return true;
}

// The filter's callbacks hold this object's address, so they are valid only while this very object
// lives; a copy or a moved object would still call the old one.
SchemePages::SchemePages(wux_raw& window)
    : window{window}, filter{page,
                             {.year = id::year, .term = id::term, .classBox = id::classBox, .course = id::course},
                             {.busyControls = listControls,
                              .hideDetails = [this] { hideDetails(); },
                              .listRecords = [this] { listEntries(); }}}
{
}

void SchemePages::open() const
{
    const PageHeader header{icon::schemeOfWork, Tint::schemeOfWork, L"Systematically plan for a teaching period",
                            id::refresh};
    // The controls are added through the callback, so addListControls belongs to building the page
    // and not to each opening of it.
    buildOnce(page, schemeOfWorkPage, header, [this] { addListControls(); });
    page.show();
}

void SchemePages::addListControls() const
{
    const wux::Rect area = contentArea(page);
    const wux::Rect left = area.withWidth(340);
    Form form{page, left};
    // The filter takes its rows from the form first, since the tool row is placed in what remains
    // below them.
    filter.add(form);

    const wux::Rect tools = form.remainder().withHeight(toolHeight);
    std::vector<Tool> buttons{{id::add, icon::add, L"Click to add a new entry"},
                              {id::edit, icon::edit, L"Click to edit the selected entry"}};
    std::vector<wux::contextMenuItem> menu{{id::edit, L"Edit Entry", icon::menuEdit}};
    // Deleting is offered only to users who may manage records, in the tool row and in the menu
    // alike. Both lists must be complete before addTools and addRecordList receive them.
    if (stateOf(window).mayManageRecords()) {
        buttons.push_back({id::remove, icon::remove, L"Click to delete the selected entry(s)"});
        menu.push_back({id::remove, L"Delete Entry", icon::menuDelete});
    }
    menu.push_back(wux::menuSeparator);
    menu.push_back({id::print, L"Print", icon::menuPrint});
    addTools(page, tools, buttons);

    // addRecordList returns the area that the details may use, so the list has to be placed before
    // the pane. The pane then starts hidden, as no record has been read yet.
    addDetails(addRecordList(page, area, left, tools,
                             {.id = id::list,
                              .columns = {numberColumn, {L"Entry Type", 72}, {L"Week Number", 96}, {L"Entry ID", 124}},
                              .keyColumn = L"Entry ID",
                              .menu = menu}));
    hideDetails();
}

// Places the controls of both record types in one area. The cover's text and the entry's field
// list with its field text share the same rectangle, which works only because showDetails shows
// one type at a time.
void SchemePages::addDetails(wux::Rect area) const
{
    const wux::Rect column = area.withWidth(220);
    Form pane{page, column};
    pane.addValue(L"Year", id::shownYear);
    pane.addValue(L"Term", id::shownTerm);
    page.addText({.id = id::shownClass, .rect = pane.row(L"Class", id::shownClass, Form::labelHeight), .link = true});
    page.addText(
        {.id = id::shownCourse, .rect = pane.row(L"Course", id::shownCourse, 2 * Form::labelHeight), .link = true});
    pane.addValue(L"Template", id::shownTemplate);
    // An entry's span; a cover has none.
    auto dates = Form::columns(page, pane.remainder().withHeight(2 * Form::labelHeight + Form::rowGap), 2);
    dates[0].addValue(L"Start Date", id::shownStart);
    dates[1].addValue(L"End Date", id::shownEnd);
    // The two date columns are forms of their own and their rows do not count as rows of pane, so
    // their height is skipped here by hand. The height must match the one given to Form::columns
    // above.
    Form span{page, pane.remainder().moved(0, 2 * Form::labelHeight + Form::rowGap)};
    page.addText({.id = id::shownDays,
                  .rect = span.row({}, id::shownDays, 40),
                  .text = L"5",
                  .font = {.size = 25, .name = CAppState::lightFontName}});
    span.addValue({}, id::shownDayWord);
    span.addValue({}, id::shownWeek);

    // Who made it, at the foot of the column.
    const wux::Rect stamps{column.left, column.bottom - 4 * Form::labelHeight, column.right, column.bottom};
    const std::pair<int, const wchar_t*> audit[]{{id::shownCreatedBy, L"Created By:"},
                                                 {id::shownDateCreated, L"Date Created:"},
                                                 {id::shownModifiedBy, L"Modified By:"},
                                                 {id::shownDateModified, L"Date Modified:"}};
    for (int line = 0; const auto& [shownId, label] : audit) {
        // line counts from 0, so the rows lie 0, 1, 2 and 3 label heights below the top of the
        // block. The label is 85 wide and its value starts at 88, which leaves a gap of 3.
        const wux::Rect row = stamps.withHeight(Form::labelHeight).moved(0, Form::labelHeight * line++);
        page.addText({.id = labelOf(shownId), .rect = row.withWidth(85), .resize = wux::resize::down, .text = label});
        page.addText({.id = shownId,
                      .rect = {row.left + 88, row.top, row.right, row.bottom},
                      .resize = wux::resize::down,
                      .colour = CAppState::clrTextGrey});
    }

    const wux::Rect rest{column.right + margin, area.top, area.right, area.bottom};
    page.addRichEdit({.id = id::shownCover, .rect = rest, .resize = wux::resize::fill, .contentFont = contentFont});

    page.addListview({.id = id::fieldList,
                      .rect = rest.withWidth(170),
                      .resize = wux::resize::taller,
                      .columns = {numberColumn, {L"Field Name", 120, wux::columnType::text, CAppState::clrTheme}},
                      .keyColumn = L"Field Name"});
    // The field's text begins after the 170 of the list and one margin; a change to the width of
    // the list must be made here too.
    const wux::Rect field{rest.left + 170 + margin, rest.top, rest.right, rest.bottom};
    page.addText({.id = id::shownDescription,
                  .rect = field.withHeight(Form::labelHeight),
                  .resize = wux::resize::wider,
                  .colour = CAppState::clrTextGrey});
    page.addRichEdit({.id = id::shownField,
                      .rect = {field.left, field.top + Form::labelHeight + 6, field.right, field.bottom},
                      .resize = wux::resize::fill,
                      .contentFont = contentFont});
}

void SchemePages::hideDetails() const
{
    setRowsVisible(page, coverDetails, false);
    setRowsVisible(page, entryDetails, false);
}

void SchemePages::showDetails(const std::wstring& type) const
{
    // Everything is hidden first because the two types share controls. Hiding the other type's
    // list after showing this one would take the shared rows away again. A type that is neither
    // cover nor entry leaves the pane hidden.
    hideDetails();
    if (type == coverType)
        setRowsVisible(page, coverDetails, true);
    else if (type == entryType)
        setRowsVisible(page, entryDetails, true);
}

// Lists for the current filter and tells the user about a missing year or term, one message at a
// time, as the second check runs only if the first passes. A missing class or course gives no
// message: reloadList then simply returns true.
void SchemePages::listEntries() const
{
    const Action action{page, L"Reading Course Failed", listControls};
    hideDetails();
    const ClassChoice choice = filter.choice();
    if (!action.check(!choice.year.empty(), L"Please select the year") ||
        !action.check(!choice.termID.empty(), L"Please select the term"))
        return;
    if (std::wstring error; !reloadList(error))
        return action.fail(error);
}

// Fills the list without showing any message, so that the caller decides how a failure is told. An
// incomplete choice counts as success and leaves the list as it is. Both reads must succeed before
// fillList is called, so a failure also keeps the rows that were there.
bool SchemePages::reloadList(std::wstring& error) const
{
    const ClassChoice choice = filter.choice();
    if (choice.termID.empty() || choice.classID.empty() || choice.courseText.empty())
        return true;

    // Only the keys: the texts are read when a row is shown.
    const std::wstring courseID = textInParentheses(choice.courseText);
    std::vector<std::wstring> coverIDs;
    std::vector<Entry> entries;
    if (!CSchemeOfWorkCover::readSchemeOfWorkCoverIds(choice.termID, choice.classID, courseID, coverIDs, error) ||
        !CSchemeOfWorkEntry::readSchemeOfWorkEntryKeys(choice.termID, choice.classID, courseID, entries, error))
        return false;

    std::vector<std::vector<std::wstring>> rows;
    // A cover has no week of its own, so it is listed as week 0, ahead of the entries. Each row
    // has three values for the columns after the number column, in the order type, week, ID.
    for (const auto& coverID : coverIDs)
        rows.push_back({coverType, L"Week 0", coverID});
    for (const auto& entry : entries)
        rows.push_back({entryType, entry.weekNumber, entry.entryID});
    page.fillList(id::list, rows);
    return true;
}

/// The type and the ID of the one selected row. None, and no message, when no row is selected.
std::optional<std::pair<std::wstring, std::wstring>> SchemePages::selectedRecord(const Action& action) const
{
    const auto rows = page.selectedRows(id::list);
    if (rows.empty())
        return std::nullopt;
    // Two selected rows, or one row without an ID, are refused with a message, unlike an empty
    // selection.
    if (rows.size() > 1 || rows.front().text(L"Entry ID").empty())
        return action.refuse(L"Check to make sure a single entry is selected in the list");
    return std::pair{rows.front().text(L"Entry Type"), rows.front().text(L"Entry ID")};
}

void SchemePages::showSelected() const
{
    const Action action{page, L"Reading Entry Failed"};
    // The old details go first, so a failed read or a refused selection does not leave another
    // record's details on view. showDetails comes last, when the new texts are in place.
    hideDetails();
    const auto record = selectedRecord(action);
    if (!record)
        return;
    const auto& [type, recordID] = *record;
    if (std::wstring error;
        (type == coverType && !showCover(recordID, error)) || (type == entryType && !showEntry(recordID, error)))
        return action.fail(error);
    showDetails(type);
}

// Does the work of showSelected for callers that report errors themselves. No row or several rows
// is not an error here: the pane stays hidden and the result is true.
bool SchemePages::showSelectedRecord(std::wstring& error) const
{
    hideDetails();
    const auto rows = page.selectedRows(id::list);
    if (rows.size() != 1)
        return true;
    const std::wstring type = rows.front().text(L"Entry Type");
    const std::wstring recordID = rows.front().text(L"Entry ID");
    if ((type == coverType && !showCover(recordID, error)) || (type == entryType && !showEntry(recordID, error)))
        return false;
    showDetails(type);
    return true;
}

bool SchemePages::showCover(const std::wstring& coverID, std::wstring& error) const
{
    Cover cover;
    CCourse::course course;
    // Both reads come before the first setText, so a failure changes none of the pane's texts.
    if (!CSchemeOfWorkCover::readSchemeOfWorkCover(coverID, cover, error) || !readCourseOf(cover, course, error))
        return false;
    page.setText(id::shownYear, cover.year);
    page.setText(id::shownTerm, cover.termID);
    page.setText(id::shownClass, cover.classID);
    page.setText(id::shownCourse, courseTextOf(course));
    page.setText(id::shownTemplate, cover.templateID);
    // Only content marked as RTF is given to the control; any other type is shown as empty.
    page.setRichText(id::shownCover, cover.data.contentType == L"RTF" ? cover.data.content : std::string{});
    page.setText(id::shownDateModified, cover.dateModified);
    page.setText(id::shownModifiedBy, cover.modifiedBy);
    page.setText(id::shownDateCreated, cover.dateCreated);
    page.setText(id::shownCreatedBy, cover.createdBy);
    return true;
}

bool SchemePages::showEntry(const std::wstring& entryID, std::wstring& error) const
{
    Entry entry;
    CCourse::course course;
    if (!CSchemeOfWorkEntry::readSchemeOfWorkEntry(entryID, entry, error) || !readCourseOf(entry, course, error))
        return false;
    page.setText(id::shownYear, entry.year);
    page.setText(id::shownTerm, entry.termID);
    page.setText(id::shownClass, entry.classID);
    page.setText(id::shownCourse, courseTextOf(course));
    page.setText(id::shownTemplate, entry.templateID);
    page.setText(id::shownStart, entry.startDate);
    page.setText(id::shownEnd, entry.endDate);
    page.setText(id::shownWeek, entry.weekNumber);
    // Both end days count, hence the added 1: an entry that starts and ends on the same day lasts
    // 0 + 1 = 1 day and gets the word "day", while Monday to Friday gives 4 + 1 = 5 "days".
    const int days = daysBetween(storedDate(entry.startDate), storedDate(entry.endDate)) + 1;
    page.setText(id::shownDays, std::to_wstring(days));
    page.setText(id::shownDayWord, days == 1 ? L"day" : L"days");
    // No field is selected yet, so the description and text of a field from the entry viewed
    // before are cleared.
    page.setText(id::shownDescription, L"");
    page.setRichText(id::shownField, "");
    page.setText(id::shownDateModified, entry.dateModified);
    page.setText(id::shownModifiedBy, entry.modifiedBy);
    page.setText(id::shownDateCreated, entry.dateCreated);
    page.setText(id::shownCreatedBy, entry.createdBy);

    auto& viewed = state().viewedEntryFields;
    // The numbers start at 1 again for each entry. Without the clearing, an entry of 2 fields
    // viewed after one of 5 would keep the old fields 3 to 5.
    viewed.clear();
    std::vector<std::vector<std::wstring>> rows;
    // Row and map key must agree, as showField finds the field by the number in its row: the first
    // field is stored under 1, the second under 2. Keeping the order of entryData in both is what
    // links them.
    for (int number = 1; const auto& field : entry.entryData) {
        rows.push_back({field.fieldName});
        viewed[number++] = {field.fieldDescription,
                            field.data.contentType == L"RTF" ? field.data.content : std::string{}};
    }
    page.fillList(id::fieldList, rows);
    return true;
}

// Shows the field selected in the field list from the texts that showEntry stored, without reading
// the record again. The text control is hidden until its new content is set, and stays hidden when
// no single field is selected.
void SchemePages::showField(const void* data) const
{
    if (!opensRecord(window, data))
        return;
    const Action action{page, L"Reading Entry Failed"};
    page.setVisible(id::shownField, false);
    const auto rows = page.selectedRows(id::fieldList);
    if (rows.empty())
        return;
    if (rows.size() > 1 || rows.front().text(L"Field Name").empty())
        return action.fail(L"Check to make sure a single field is selected in the list");
    // Text that is not a number gives 0, and as the stored numbers start at 1, the lookup then
    // finds nothing and an empty field is shown.
    const int number = static_cast<int>(std::wcstol(rows.front().text(L"#").c_str(), nullptr, 10));
    const auto& viewed = state().viewedEntryFields;
    const auto found = viewed.find(number);
    const SchemeState::ViewedField field = found != viewed.end() ? found->second : SchemeState::ViewedField{};
    page.setText(id::shownDescription, field.description);
    page.setRichText(id::shownField, field.content);
    page.setVisible(id::shownField, true);
}

// Reads the record as it stands, asks the user, then deletes it against that reading. The reading
// must come before the question, or a change made while the user was deciding would go unnoticed.
void SchemePages::deleteSelected() const
{
    const Action action{page, L"Deleting Entry Failed", listControls};
    const auto record = selectedRecord(action);
    if (!record)
        return;
    const auto& [type, recordID] = *record;
    const bool isCover = type == coverType;
    // From here on whatever is not a cover is treated as an entry, so any other type has to leave
    // first.
    if (!isCover && type != entryType)
        return;
    // The record is deleted only as it stood when the user was asked; one that another user changed meanwhile stays.
    Rows shown;
    if (std::wstring error; !(isCover ? CSchemeOfWorkCover::readSchemeOfWorkCoverAsShown(recordID, shown, error)
                                      : CSchemeOfWorkEntry::readSchemeOfWorkEntryAsShown(recordID, shown, error)))
        return action.fail(error);
    if (!confirm(window, {L"Delete Entry", L"Are you sure you would like to delete the entry?"}))
        return;
    bool kept = false;
    if (std::wstring error;
        !(isCover ? CSchemeOfWorkCover::deleteSchemeOfWorkCoverAsShown(recordID, shown, kept, error)
                  : CSchemeOfWorkEntry::deleteSchemeOfWorkEntryAsShown(recordID, shown, kept, error)))
        return action.fail(error);
    // The call succeeded but deleted nothing. The list is read again before the message, so the
    // user returns to current rows.
    if (kept) {
        listEntries();
        return action.fail((isCover ? L"The Scheme Cover " : L"The Scheme Entry ") + recordID +
                           L" was changed by another user while you were asked, so it is kept. Nothing is deleted: "
                           L"please look at it again, and delete it then if you still wish to.");
    }
    // Deleted all the same where the list cannot be read again.
    hideDetails();
    const Message deleted{L"Entry Deleted", L"The entry has been deleted successfully!"};
    if (std::wstring error; reloadList(error))
        notifySuccess(window, deleted);
    else
        showSavedNotShown(window, deleted, error);
}

// Opens the class or course named by a link on the list page or on an editor page. The text of a
// class link is itself the key, while a course link carries its key in parentheses: "Biology
// (BIO1)" gives BIO1. Without a key, as with a blank link, nothing happens.
void SchemePages::openLink(const wux::Page& on, int link) const
{
    const bool isClass = link == id::shownClass || link == id::editorClass;
    const Action action{on, isClass ? L"Viewing Class Failed" : L"Viewing Course Failed"};
    const std::wstring text = on.text(link);
    const std::wstring key = isClass ? text : textInParentheses(text);
    if (key.empty())
        return;
    (isClass ? entry::viewClass : entry::viewCourse)(window, key);
}

} // namespace schemes

// Entry point for the commands of the list page, the wizard and the editors. A command without a
// case does nothing.
void schemeOfWorkPage(wux_raw& window, int command, void* data)
{
    using namespace schemes;
    const SchemePages pages{window};
    switch (command) {
    case id::open: return pages.open();
    case id::refresh:
    case id::reload: return pages.listEntries();
    case id::year: return pages.chooseYear();
    case id::term: return pages.chooseTerm();
    case id::classBox: return pages.chooseClass(data);
    case id::course: return pages.chooseCourse(data);
    // The list sends more than one kind of notification, and only those that opensRecord accepts
    // show the record. id::showSelected does the same without that test.
    case id::list: return opensRecord(window, data) ? pages.showSelected() : void();
    case id::showSelected: return pages.showSelected();
    case id::fieldList: return pages.showField(data);
    case id::remove: return pages.deleteSelected();
    case id::print: return pages.printSelected();
    case id::shownClass:
    // These links always lie on the list page, so it is named outright; the editor's links are
    // read from the page that is current.
    case id::shownCourse: return pages.openLink({window, listPageName}, command);
    case id::editorClass:
    case id::editorCourse: return pages.openLink(pages.currentPage(), command);
    case id::add: return pages.openWizard();
    case id::next: return pages.openNewEditor();
    case id::edit: return pages.openEditor();
    case id::saveNewCover: return pages.saveNewCover();
    case id::saveEditedCover: return pages.saveEditedCover();
    case id::saveNewEntry: return pages.saveNewEntry();
    case id::saveEditedEntry: return pages.saveEditedEntry();
    case id::editorStart:
    case id::editorEnd: return pages.spanChanged(pages.currentPage());
    case id::editorWeek: return pages.copyWeek(pages.currentPage());
    }
}
