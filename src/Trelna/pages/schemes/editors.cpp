/*
 * Takes scheme of work records from the list page through their editors into the database. The
 * wizard turns the list's choice into a new cover or entry, while a stored record opens straight
 * from the list; both ways end in the same page builder. Opening an editor leaves in the shared
 * scheme state what its save needs: the record ID or the record as opened, the term, and the
 * contents as first shown. So an opener must run before the matching save. A save reads the
 * controls back, stamps the record, gathers the clearance, stores it and refreshes the list page;
 * a refused edit renews the kept state so that the user can save again.
 */
#include "Trelna/core/texts.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/schemes/scheme_pages.h"
#include "Trelna/pages/schemes/week_span.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/courses.h"
#include "platform/wux/desktop.h"

#include <algorithm>

namespace schemes {

namespace {

const wux::Font contentFont{9, false, L"Calibri"};
const wux::Font valueFont{.size = CAppState::largeFontSize};

const std::vector<int> wizardControls{id::wizardTemplate, id::wizardType, id::next};

struct EditorKind {
    bool entry = false;
    bool stored = false;
};

/// A text of the editor, or its error text.
std::optional<std::wstring> readText(const Action& action, int id)
{
    // An empty optional means that the control could not be read and the action was refused. An
    // empty text is a valid result, so callers that need a value, such as a template or a record
    // ID, test for that themselves.
    std::wstring text, error;
    if (!action.page.window().getText(action.page.name(), id, text, error))
        return action.refuse(error);
    return text;
}

/// What an editor shows of where its record belongs: the year, the term, the class, the course and the template.
constexpr int placeIds[]{id::editorYear, id::editorTerm, id::editorClass, id::editorCourse, id::editorTemplate};

/// Where the editor's record belongs, as the editor shows it.
bool readPlace(const Action& action, SchemeItem& item)
{
    // Runs parallel to placeIds: the text of the control at an index goes into the member at the
    // same index, so both lists must keep the same order.
    std::wstring* const texts[]{&item.year, &item.termID, &item.classID, &item.courseID, &item.templateID};
    // Stops at the first control that cannot be read and leaves the item partly filled, so a
    // caller must drop the item when this returns false.
    for (std::size_t index = 0; index < std::size(placeIds); ++index) {
        const auto text = readText(action, placeIds[index]);
        if (!text)
            return false;
        *texts[index] = *text;
    }
    // The editor shows the course as a longer text, while the record keeps just the part in
    // parentheses. Code that needs the whole text after this must read the control again, as the
    // saves do for the clearance.
    item.courseID = textInParentheses(item.courseID);
    return true;
}

/// The programme and the stream of the record's class.
bool readClassOf(SchemeItem& item, std::wstring& error)
{
    // Needs the class ID, so readPlace must have filled the item before.
    CClass::classInfo record;
    if (!CClass::readClass(item.classID, record, error))
        return false;
    // The class record holds its programme as a text with the ID in parentheses, but its stream is
    // taken as it stands.
    item.programmeID = textInParentheses(record.programme);
    item.streamID = record.stream;
    return true;
}

/// Who writes, and when: for a new record both stamps.
bool stamp(const wux_raw& window, ChangeStamps& stamps, bool created, std::wstring& error)
{
    // The author comes first: if he cannot be read, neither date is set and the save stops with
    // the error.
    if (!readAuthor(stateOf(window), stamps.modifiedBy, error))
        return false;
    stamps.dateModified = currentTimeStampText();
    // For an edit the creation stamps stay as they were copied from the opened record. For a new
    // record they are copied from the modification stamps, so the two pairs are equal rather than
    // taken from two readings of the clock.
    if (created) {
        stamps.createdBy = stamps.modifiedBy;
        stamps.dateCreated = stamps.dateModified;
    }
    return true;
}

/// For an Instructor, what his save of a scheme is stored under: its class, while he still leads it or teaches the
/// course in it, as the filters offered them. Nothing for others.
bool readSchemeClearance(const CAppState& state, const std::wstring& classID, const std::wstring& courseText,
                         Parents& clearance, std::wstring& error)
{
    return readInstructorClearance(
        state, clearance, error, [&](const std::wstring& instructorID, Parent& teaching, std::wstring& failure) {
            // Takes the course as the editor shows it, not the ID that readPlace leaves in the
            // record.
            if (!CClass::readCourseClearanceAsParent(classID, courseText, instructorID, teaching, failure))
                return false;
            // The refusal is worded here, where the class and the course are at hand, and travels
            // with the clearance into the insert or update.
            teaching.gone = L"Another user gave the Class " + classID + L" or its Course " + courseText +
                            L" to another instructor meanwhile, and your clearance level does not permit you to write "
                            L"its scheme of work any more. Nothing is saved.";
            return true;
        });
}

} // namespace

// First step of adding a record: takes the year, term, class and course chosen on the list page
// and asks for a template and an entry type. Its Next button leads on to openNewEditor, which
// reads the answers back from the wizard's controls.
void SchemePages::openWizard() const
{
    const Action action{page, L"Adding Entry Failed", listControls};
    const auto choice = filter.chooser.require(action);
    if (!choice)
        return;
    // The templates and whether a cover exists are both read before the page is touched, so a
    // failed read leaves the wizard as it was.
    std::vector<std::wstring> templateIDs;
    bool hasCover = false;
    if (std::wstring error;
        !CSchemeOfWorkTemplate::readSchemeOfWorkTemplateIds(templateIDs, error) ||
        !CSchemeOfWorkCover::hasSchemeOfWorkCover(choice->termID, choice->classID,
                                                  textInParentheses(choice->courseText), hasCover, error))
        return action.fail(error);

    buildOnce(wizard, schemeOfWorkPage, {icon::schemeOfWork, Tint::schemeOfWork, L"Add a new Scheme of Work entry"},
              [this] {
                  const wux::Rect area = contentArea(wizard);
                  Form form{wizard, area.place({300, 360}, 50, 40), wux::resize::centre};
                  form.addValue(L"Year", id::wizardYear);
                  form.addValue(L"Term", id::wizardTerm);
                  form.addValue(L"Class", id::wizardClass);
                  form.addValue(L"Course", id::wizardCourse, 2);
                  form.addComboBox(L"Template", {.id = id::wizardTemplate});
                  form.addComboBox(L"Entry Type", {.id = id::wizardType});
                  form.addSubmit(
                      {.id = id::next, .caption = L"Next", .tooltip = L"Proceed to the next step in this process"});
              });
    // Set outside the builder, so each opening shows the present choice even when the page itself
    // exists already.
    wizard.setText(id::wizardYear, choice->year);
    wizard.setText(id::wizardTerm, choice->termID);
    wizard.setText(id::wizardClass, choice->classID);
    wizard.setText(id::wizardCourse, choice->courseText);
    wizard.repopulateCombo(id::wizardTemplate, templateIDs);
    // A scheme has one cover. Without one the list is cover, entry and the cover is preselected;
    // with one it is just entry, which is then the first item and preselected instead.
    std::vector<std::wstring> types{entryType};
    if (!hasCover)
        types.insert(types.begin(), coverType);
    wizard.repopulateCombo(id::wizardType, types);
    wizard.selectComboItem(id::wizardType, types.front());
    wizard.show();
}

// Builds the page for all four editors. Without fields it is a cover's, with one rich text; with
// fields it is an entry's, with dates, a week and one tab for each template field. A stored record
// adds its ID and a progress bar. It places controls but fills in no record: that is left to the
// openers.
void SchemePages::buildEditor(const wux::Page& editor, const std::wstring& title, const std::wstring& description,
                              bool stored, const Template* fields) const
{
    const PageHeader header{
        .icon = icon::schemeOfWork, .tint = Tint::schemeOfWork, .description = description, .title = title};
    buildOnce(editor, schemeOfWorkPage, header, [&] {
        const wux::Rect area = contentArea(editor);
        const wux::Rect column = area.withWidth(220);
        Form form{editor, column};
        editor.addReadingBlock(column);
        form.addValue(L"Year", id::editorYear);
        form.addValue(L"Term", id::editorTerm);
        // Only a stored record's class and course, or a new entry's, open their pages.
        const bool links = stored || fields;
        editor.addText(
            {.id = id::editorClass, .rect = form.row(L"Class", id::editorClass, Form::labelHeight), .link = links});
        editor.addText({.id = id::editorCourse,
                        .rect = form.row(L"Course", id::editorCourse, 2 * Form::labelHeight),
                        .link = links});
        form.addValue(L"Template", id::editorTemplate);
        if (stored)
            form.addValue(fields ? L"Entry ID" : L"Cover ID", id::editorRecordId);

        // Each of the four editors has its own save command. A stored record with fields gives
        // saveEditedEntry, a new one without fields gives saveNewCover.
        const int saveId = fields ? (stored ? id::saveEditedEntry : id::saveNewEntry)
                                  : (stored ? id::saveEditedCover : id::saveNewCover);
        // The button takes 120 by 30 in the lower right corner. The work area ends 14 above it and
        // starts one margin to the right of the 220 wide column.
        const wux::Rect save{area.right - 120, area.bottom - 30, area.right, area.bottom};
        const wux::Rect work{column.right + margin, area.top, area.right, save.top - 14};

        if (fields) {
            auto dates = Form::columns(editor, form.remainder().withHeight(Form::labelHeight + Form::fieldHeight), 2);
            dates[0].addDate(L"Start Date", {.id = id::editorStart});
            dates[1].addDate(L"End Date", {.id = id::editorEnd});
            // Starts one label, one field and one gap further down, which is the height that the
            // two date columns take up.
            Form span{editor, form.remainder().moved(0, Form::labelHeight + Form::fieldHeight + Form::rowGap)};
            // The 5 and the word beside it are only there until showSpan runs, which both entry
            // openers call before they show the page.
            editor.addText({.id = id::editorDays,
                            .rect = span.row({}, id::editorDays, 40),
                            .text = L"5",
                            .font = {.size = 25, .name = CAppState::lightFontName}});
            editor.addText({.id = id::editorDayWord,
                            .rect = span.row({}, id::editorDayWord, 22),
                            .text = L"days",
                            .font = {.size = 12}});
            // More than a display: readSpan stores this very text as the entry's week number, so
            // its wording is part of the data and of the check for a week that is taken.
            editor.addText({.id = id::editorWeek,
                            .rect = span.row({}, id::editorWeek, Form::labelHeight),
                            .tooltip = L"Click to copy the week number text",
                            .link = true,
                            .colour = CAppState::clrTextGrey,
                            .hotColour = CAppState::clrTheme});
            // One unit wide, halfway across the margin between the column and the work area.
            editor.addHairLine(
                {.rect = {column.right + margin / 2, area.top, column.right + margin / 2 + 1, area.bottom},
                 .resize = wux::resize::taller,
                 .colour = CAppState::clrTheme});

            const wux::Rect strip = work.withWidth(160);
            editor.addTabControl({.id = id::editorFields, .rect = strip, .resize = wux::resize::taller});
            const wux::Rect fieldArea{strip.right + margin, work.top, work.right, work.bottom};
            // Maps the ID of each rich edit to its template field, under the name of the page. The
            // openers, readFields and the save all find an entry's fields through this map and not
            // through the template.
            auto& fieldIds = state().editorFieldMap[editor.name()];
            // Drops the controls of an earlier page of this name, which readFields would otherwise
            // try to read.
            fieldIds.clear();
            std::wstring firstTab;
            for (const auto& field : fields->fields) {
                if (firstTab.empty())
                    firstTab = field.fieldName;
                editor.addTab(field.fieldName, field.fieldDescription);
                // A field takes two IDs from the shared counter, one for its caption and one for
                // its rich edit. From a counter at 1000, the first field gets 1001 and 1002 and
                // the second 1003 and 1004. The numbers rise in the template's order, and pages
                // built later continue from there.
                const int captionId = ++state().nextFieldControlId;
                editor.addText({.id = captionId,
                                .rect = fieldArea.withHeight(Form::labelHeight),
                                .resize = wux::resize::wider,
                                .text = field.fieldDescription,
                                .colour = CAppState::clrTextGrey});
                const int editorId = ++state().nextFieldControlId;
                editor.addRichEdit(
                    {.id = editorId,
                     .rect = {fieldArea.left, fieldArea.top + Form::labelHeight + 6, fieldArea.right, fieldArea.bottom},
                     .resize = wux::resize::fill,
                     .tooltip = field.fieldName,
                     .editable = true,
                     .font = {.size = 8},
                     .contentFont = contentFont});
                // Just the rich edit is recorded, since the caption holds nothing to save.
                fieldIds[editorId] = field;
            }
            editor.endTabs();
            editor.showTab(firstTab);
        } else {
            editor.addRichEdit({.id = id::coverText,
                                .rect = work,
                                .resize = wux::resize::fill,
                                .tooltip = L"Cover",
                                .editable = true,
                                .font = {.size = 8},
                                .contentFont = contentFont});
        }
        editor.addButton({.id = saveId,
                          .rect = save,
                          .resize = wux::resize::corner,
                          .caption = L"Save",
                          .tooltip = fields ? L"Save the entry to the database" : L"Save the cover to the database",
                          .isDefault = true});
        // Only the updates of stored records report progress; the inserts take no progress bar, so
        // a new record's editor has none.
        if (stored)
            editor.addProgressBar({.id = id::progress, .rect = save.above(4, 4), .resize = wux::resize::corner});
    });
}

// Second step of adding a record: checks the wizard's answers and opens the editor of the chosen
// type with the place already filled in.
void SchemePages::openNewEditor() const
{
    const Action action{wizard, L"Adding Entry Failed", wizardControls};
    std::vector<std::wstring> texts;
    // The order matters: year, term, class, course, and then the template pushed below match
    // placeIds, so a text's index also picks the control that it goes to.
    for (const int textId : {id::wizardYear, id::wizardTerm, id::wizardClass, id::wizardCourse}) {
        const auto text = readText(action, textId);
        if (!text)
            return;
        texts.push_back(*text);
    }
    const std::wstring templateID = wizard.comboText(id::wizardTemplate);
    if (!action.check(!templateID.empty(), L"Please select a Scheme of Work template to use"))
        return;
    const std::wstring type = wizard.comboText(id::wizardType);
    if (!action.check(!type.empty(), L"Please select the type of entry you would like to make"))
        return;
    // Becomes index 4, where openNewEntryEditor looks for the template; the term is at index 1.
    texts.push_back(templateID);

    if (type == entryType)
        return openNewEntryEditor(action, texts);
    if (type != coverType)
        return;
    const wux::Page editor{window, newCoverPageName};
    buildEditor(editor, newCoverPageName, L"Add a new Scheme of Work Cover", false, nullptr);
    for (std::size_t index = 0; index < texts.size(); ++index)
        editor.setText(placeIds[index], texts[index]);
    // The page may still hold what was typed for an earlier cover.
    editor.setRichText(id::coverText, "");
    // Made when the editor opens and not when it saves, so that repeated saves from one opening
    // carry the same ID. The check for an existing cover can then leave out the one that this
    // editor stored itself.
    state().newCoverID = CSchemeOfWorkCover::makeCoverId();
    editor.show();
}

// Opens the editor of a new entry. The texts come in the order of placeIds, as openNewEditor
// collected them.
void SchemePages::openNewEntryEditor(const Action& action, const std::vector<std::wstring>& texts) const
{
    const std::wstring& templateID = texts[4];
    Template record;
    CTerm::term term;
    if (std::wstring error; !CSchemeOfWorkTemplate::readSchemeOfWorkTemplate(templateID, record, error) ||
                            !CTerm::readTerm(texts[1], term, error))
        return action.fail(error);
    // Kept as it was read: spanChanged holds the dates within this term, and the insert is given
    // it to find out whether the term has changed since.
    state().newEntryTerm = term;
    // The page's name depends on the template, so it is kept in the state, where spanChanged and
    // saveNewEntry look for it.
    const wux::Page editor{window, state().newEntryPageName = newEntryPageName(templateID)};
    buildEditor(editor, L"New Scheme Entry - " + templateID, L"Add a new Scheme of Work entry", false, &record);

    for (std::size_t index = 0; index < texts.size(); ++index)
        editor.setText(placeIds[index], texts[index]);
    // Start and end both begin on the term's first day, which lies within the term, so showSpan
    // need not move them.
    editor.setDate(id::editorStart, storedDate(term.termStart));
    editor.setDate(id::editorEnd, storedDate(term.termStart));
    showSpan(editor, term, false);
    const auto& fieldIds = state().editorFieldMap[editor.name()];
    for (const auto& [fieldId, field] : fieldIds)
        editor.setRichText(fieldId, "");
    // A page that was used before may still be on another tab. A template without fields has no
    // tab to show.
    if (!fieldIds.empty())
        editor.showTab(fieldIds.begin()->second.fieldName);
    // As with a cover, one ID serves each save from this opening, so a repeated save does not meet
    // its own entry as a rival for the week.
    state().newEntryID = CSchemeOfWorkEntry::makeEntryId();
    editor.show();
}

// Opens the record selected in the list, by its type. A record of any other type opens nothing.
void SchemePages::openEditor() const
{
    const Action action{page, L"Reading Entry Failed", listControls};
    const auto record = selectedRecord(action);
    if (!record)
        return;
    if (record->first == coverType)
        openCoverEditor(action, record->second);
    else if (record->first == entryType)
        openEntryEditor(action, record->second);
}

// Fills the cover's editor and keeps two things for the save: the cover as stored, against which
// the update looks for another user's changes, and the text as the control gives it, against which
// the user's own changes are found.
void SchemePages::openCoverEditor(const Action& action, const std::wstring& coverID) const
{
    Cover cover;
    CCourse::course course;
    // The course is looked up from the cover, so the cover must be read first. Both are read
    // before the editor changes.
    if (std::wstring error;
        !CSchemeOfWorkCover::readSchemeOfWorkCover(coverID, cover, error) || !readCourseOf(cover, course, error))
        return action.fail(error);
    const wux::Page editor{window, editCoverPageName};
    buildEditor(editor, editCoverPageName, L"Make changes to a Scheme of Work Cover", true, nullptr);
    editor.setText(id::editorYear, cover.year);
    editor.setText(id::editorTerm, cover.termID);
    editor.setText(id::editorClass, cover.classID);
    editor.setText(id::editorCourse, courseTextOf(course));
    editor.setText(id::editorTemplate, cover.templateID);
    editor.setText(id::editorRecordId, cover.coverID);
    // Content of another type is shown as an empty text. It is not lost by a save, because
    // saveEditedCover replaces the content only if the text differs from what was shown.
    editor.setRichText(id::coverText, cover.data.contentType == L"RTF" ? cover.data.content : std::string{});
    // Read back from the control and not taken from the record: a rich edit writes its own RTF,
    // which can differ from the RTF it was given. Compared with the stored content, an untouched
    // cover could look changed.
    if (std::wstring error; !window.richEditRTFGet(editor.name(), id::coverText, state().shownCover, error))
        return action.fail(error);
    state().openedCover = cover;
    editor.show();
}

// Fills the entry's editor from four records: the entry, its course, its template and its term.
// The template decides which fields there are, and the entry supplies their contents.
void SchemePages::openEntryEditor(const Action& action, const std::wstring& entryID) const
{
    Entry entry;
    CCourse::course course;
    Template record;
    CTerm::term term;
    // The entry comes first, since the other three are looked up by the IDs in it.
    if (std::wstring error; !CSchemeOfWorkEntry::readSchemeOfWorkEntry(entryID, entry, error) ||
                            !readCourseOf(entry, course, error) ||
                            !CSchemeOfWorkTemplate::readSchemeOfWorkTemplate(entry.templateID, record, error) ||
                            !CTerm::readTerm(entry.termID, term, error))
        return action.fail(error);
    state().editEntryTerm = term;
    const wux::Page editor{window, state().editEntryPageName = editEntryPageName(entry.templateID)};
    buildEditor(editor, L"Edit Scheme Entry - " + entry.templateID, L"Make changes to a Scheme of Work entry", true,
                &record);

    editor.setText(id::editorYear, entry.year);
    editor.setText(id::editorTerm, entry.termID);
    editor.setText(id::editorClass, entry.classID);
    editor.setText(id::editorCourse, courseTextOf(course));
    editor.setText(id::editorTemplate, entry.templateID);
    editor.setText(id::editorRecordId, entry.entryID);
    editor.setDate(id::editorStart, storedDate(entry.startDate));
    editor.setDate(id::editorEnd, storedDate(entry.endDate));
    showSpan(editor, term, false); // A stored span is shown as it is, even outside the term.
    // Goes by the template's fields and finds each one's content by name. A field that the entry
    // does not have, or holds in another type than RTF, is shown empty.
    for (const auto& [fieldId, field] : state().editorFieldMap[editor.name()]) {
        const auto stored =
            std::ranges::find(entry.entryData, field.fieldName, &CSchemeOfWorkEntry::schemeOfWorkEntry::fieldName);
        const bool rich = stored != entry.entryData.end() && stored->data.contentType == L"RTF";
        editor.setRichText(fieldId, rich ? stored->data.content : std::string{});
    }
    if (const auto& fieldIds = state().editorFieldMap[editor.name()]; !fieldIds.empty())
        editor.showTab(fieldIds.begin()->second.fieldName);
    // Read back from the controls for the same reason as a cover's text: the save must compare RTF
    // written by the same control. If a field cannot be read, the editor is not shown.
    const auto shown = readFields(action, editor);
    if (!shown)
        return;
    state().shownFields = *shown;
    state().openedEntry = entry;
    editor.show();
}

// Works out the number of days and the week from the two date controls, so a caller must set the
// dates first. With keepInTerm it also moves the dates into the term and writes them back before
// it describes them.
void SchemePages::showSpan(const wux::Page& editor, const CTerm::term& term, bool keepInTerm) const
{
    Date start = editor.date(id::editorStart);
    Date end = editor.date(id::editorEnd);
    const Date termStart = storedDate(term.termStart);
    if (keepInTerm) {
        // Changes start and end in place, so the texts below describe the corrected span and not
        // the one that was picked.
        keepSpanInTerm(start, end, termStart, storedDate(term.termEnd));
        editor.setDate(id::editorStart, start);
        editor.setDate(id::editorEnd, end);
    }
    const SpanTexts texts = describeSpan(start, end, termStart);
    editor.setText(id::editorDays, texts.days);
    editor.setText(id::editorDayWord, texts.dayWord);
    editor.setText(id::editorWeek, texts.weekText);
}

// Finds the term that belongs to the page by the page's name, since a new entry and a stored one
// can be open at once with different terms. A page that is neither is left alone.
void SchemePages::spanChanged(const wux::Page& editor) const
{
    const SchemeState& kept = state();
    if (editor.name() == kept.newEntryPageName)
        showSpan(editor, kept.newEntryTerm, true);
    else if (editor.name() == kept.editEntryPageName)
        showSpan(editor, kept.editEntryTerm, true);
}

void SchemePages::copyWeek(const wux::Page& editor) const
{
    wux::copyToClipboard(editor.text(id::editorWeek));
}

// Saving

void SchemePages::saveNewCover() const
{
    // Reads the editor into a cover, completes it with stamps and class, checks that the scheme
    // has no cover yet, and inserts it. Nothing is stored until the last step, so each earlier
    // return leaves the database unchanged.
    const wux::Page editor{window, newCoverPageName};
    const Action action{editor, L"Adding Entry Failed", {id::saveNewCover, id::coverText}};
    Cover cover;
    if (!readPlace(action, cover) ||
        !action.check(!cover.templateID.empty(), L"Please select a Scheme of Work template to use"))
        return;
    std::wstring error;
    if (!window.richEditRTFGet(editor.name(), id::coverText, cover.data.content, error))
        return action.fail(error);
    cover.data.contentType = L"RTF";

    // The cover that this editor's first save stored, whose reply was lost, is no other.
    const std::wstring& coverID = state().newCoverID;
    bool exists = false;
    Parents clearance;
    // The steps run in this order and stop at the first failure, whose text is then in error. The
    // class and course IDs that they use come from readPlace above.
    if (!stamp(window, cover, true, error) || !readClassOf(cover, error) ||
        !readSchemeClearance(stateOf(window), cover.classID, editor.text(id::editorCourse), clearance, error) ||
        !CSchemeOfWorkCover::hasSchemeOfWorkCover(cover.termID, cover.classID, cover.courseID, exists, error, coverID))
        return action.fail(error);
    if (!action.check(!exists, L"A cover with these parameters already exists"))
        return;
    // Checked again as it is stored: another user's cover of the scheme, stored since, is shown in the list.
    if (Cover theirs; !CSchemeOfWorkCover::insertSchemeOfWorkCover(cover, coverID, error, &theirs, clearance)) {
        // Without a cover in theirs the insert failed for some other reason, and error says which.
        // With one, another user was faster, and the message says so instead.
        if (theirs.coverID.empty())
            return action.fail(error);
        listEntries();
        return action.fail(storedMeanwhileText(L"A cover with these parameters"));
    }
    afterNewSave(editor, {L"Cover Saved", L"The cover has been saved successfully to the database!"});
}

/// Every field of the editor, in the template's order. A field that cannot be read is not stored empty: the save fails.
std::optional<std::vector<CSchemeOfWorkEntry::schemeOfWorkEntry>> SchemePages::readFields(const Action& action,
                                                                                          const wux::Page& editor) const
{
    std::vector<CSchemeOfWorkEntry::schemeOfWorkEntry> fields;
    for (const auto& [fieldId, field] : state().editorFieldMap[editor.name()]) {
        // The field is added first and its content is read straight into it. The reference holds
        // only until the next field is added, which may move the vector's elements.
        auto& filled = fields.emplace_back(field.fieldName, field.fieldDescription, SchemeContent{L"RTF", {}});
        if (std::wstring error; !window.richEditRTFGet(editor.name(), fieldId, filled.data.content, error))
            return action.refuse(error);
    }
    return fields;
}

// Reads the dates and the week into the entry. On false the action has already been failed or
// refused, so callers just return.
bool SchemePages::readSpan(const Action& action, const wux::Page& editor, Entry& entry) const
{
    Date start, end;
    std::wstring error;
    const auto week = readText(action, id::editorWeek);
    if (!window.getDate(editor.name(), id::editorStart, start, error) ||
        !window.getDate(editor.name(), id::editorEnd, end, error)) {
        action.fail(error);
        return false;
    }
    if (!week)
        return false;
    entry.startDate = dateToText(start);
    entry.endDate = dateToText(end);
    // Taken as showSpan last wrote it and not counted again, so the week on the page must be up to
    // date with the dates whenever a save can run.
    entry.weekNumber = *week;
    return true;
}

// Like saveNewCover, but an entry must be alone in its week rather than in its scheme, and its
// span depends on a term that another user may change while the editor is open.
void SchemePages::saveNewEntry() const
{
    const wux::Page editor{window, state().newEntryPageName};
    const Action action{editor, L"Saving Scheme Entry Failed", {id::saveNewEntry}};
    Entry entry;
    if (!readPlace(action, entry) ||
        !action.check(!entry.templateID.empty(), L"Please select a Scheme of Work template to use") ||
        !readSpan(action, editor, entry))
        return;
    auto fields = readFields(action, editor);
    if (!fields)
        return;
    entry.entryData = std::move(*fields);

    // The entry that this editor's first save stored, whose reply was lost, is no other.
    const std::wstring& entryID = state().newEntryID;
    std::wstring error;
    bool exists = false;
    Parents also;
    // The week counts as taken only by an entry with another ID than this editor's own.
    if (!stamp(window, entry, true, error) || !readClassOf(entry, error) ||
        !readSchemeClearance(stateOf(window), entry.classID, editor.text(id::editorCourse), also, error) ||
        !CSchemeOfWorkEntry::hasSchemeOfWorkEntryOfWeek(entry.termID, entry.classID, entry.courseID, entry.weekNumber,
                                                        exists, error, entryID))
        return action.fail(error);
    if (!action.check(!exists, CSchemeOfWorkEntry::weekTaken))
        return;
    // The span was kept within the term as the editor read it, and its week counted from its first day.
    also.push_back(CSchemeOfWorkEntry::termOfSpan(state().newEntryTerm));
    // Checked again as it is stored: another user's entry of the week, stored since, is shown in the list.
    if (Entry theirs; !CSchemeOfWorkEntry::insertSchemeOfWorkEntry(entry, entryID, error, &theirs, also)) {
        // The term's change is recognised by the text of the error. takeChangedTerm then brings
        // the kept term and the dates on the page up to date, so the next save is checked against
        // the new term.
        if (error == CSchemeOfWorkEntry::termChanged(entry.termID))
            return action.fail(takeChangedTerm(editor, state().newEntryTerm));
        if (theirs.entryID.empty())
            return action.fail(error);
        listEntries();
        return action.fail(storedMeanwhileText(L"An entry with these parameters for " + entry.weekNumber));
    }
    afterNewSave(editor, {L"Entry Saved", L"The entry has been saved successfully to the database!"});
}

namespace {

/// A rich text cannot be quoted in a message: the user sees it once the editor is opened again.
std::wstring richTextChangedText(const std::wstring& field, const std::wstring& name)
{
    // Drops the leading "The" of the name, so that it can follow "of the". With the field Aims and
    // the name "The Scheme Entry E7" the text begins "The Aims of the Scheme Entry E7 was
    // changed". The name must therefore start with that word.
    return L"The " + field + L" of the" + name.substr(3) +
           L" was changed by another user meanwhile. Nothing is saved: Save again to store what you typed.";
}

using Field = CSchemeOfWorkEntry::schemeOfWorkEntry;

/// Whether the user changed the field from what the editor showed of it as it opened.
bool changedByUser(const Field& typed, const std::vector<Field>& shown)
{
    // The fields in shown must come from readFields, as the typed ones do, and not from the
    // database, or a difference in how the RTF is written would count as a change. A field that
    // was not shown counts as changed.
    const auto found = std::ranges::find(shown, typed.fieldName, &Field::fieldName);
    return found == shown.end() || *found != typed;
}

/// The fields as a save stores them: each that the user changed as typed, and each that he left as `opened` holds
/// it, which after a refusal is what another user stored there meanwhile.
std::vector<Field> fieldsToStore(const std::vector<Field>& opened, const std::vector<Field>& shown,
                                 const std::vector<Field>& typed)
{
    // Say A was 1 and B was 2 when shown, and the user typed 3 into B. With A still 1 in opened,
    // the result is A 1 and B 3. If another user has since stored 9 in A and opened holds that,
    // the result is A 9 and B 3.
    std::vector<Field> fields;
    for (const auto& field : typed) {
        const auto stored = std::ranges::find(opened, field.fieldName, &Field::fieldName);
        // An untouched field is taken from opened and not from the editor, which keeps content
        // that the editor could only show as empty.
        fields.push_back(changedByUser(field, shown) || stored == opened.end() ? field : *stored);
    }
    return fields;
}

/// The fields that another user changed meanwhile, as `stored` holds them, and that this user changed too.
std::vector<std::wstring> fieldsBothChanged(const Entry& opened, const Entry& stored, const std::vector<Field>& shown,
                                            const std::vector<Field>& typed)
{
    // Say A was 1 and B was 2, and the other user stored 9 in A. If this user typed only into B,
    // the list is empty and both changes can stand together. If he typed into A as well, the list
    // holds A and he has to decide.
    std::vector<std::wstring> names;
    for (const auto& field : stored.entryData)
        if (const auto mine = std::ranges::find(typed, field.fieldName, &Field::fieldName);
            mine != typed.end() && changedByUser(*mine, shown)) {
            const auto before = std::ranges::find(opened.entryData, field.fieldName, &Field::fieldName);
            // The other user changed the field if it is new in the stored entry or differs from
            // the one this editor opened.
            if (before == opened.entryData.end() || *before != field)
                names.push_back(field.fieldName);
        }
    return names;
}

/// What another user changed meanwhile of the fields that this user changed too, `both` of the entry's fields. The
/// dates and the week are one field, the span: each part of it that the other user changed is named.
std::wstring entryChangedText(const Entry& opened, const EditClash<Entry>& clash, const std::vector<std::wstring>& both)
{
    // Compares opened with what the other user stored, so it must be called before opened is
    // replaced by the stored entry.
    const std::wstring name = L"The Scheme Entry " + opened.entryID;
    const Entry& stored = clash.stored;
    // Each clashing field is a group of column names, so a column is looked for in every group.
    // StartDate thus stands for the whole span.
    const auto clashed = [&](const std::string& column) {
        return std::ranges::any_of(clash.fields,
                                   [&](const FormField& field) { return std::ranges::count(field, column); });
    };
    std::vector<ChangedField> span;
    if (clashed("StartDate")) {
        const std::tuple<const std::wstring Entry::*, const wchar_t*> parts[]{
            {&Entry::startDate, L"Start Date"}, {&Entry::endDate, L"End Date"}, {&Entry::weekNumber, L"Week"}};
        // Names only the parts that really differ: if the other user moved just the end, the start
        // is not mentioned.
        for (const auto& [part, label] : parts)
            if (stored.*part != opened.*part)
                span.push_back({label, stored.*part});
    }
    std::wstring text = span.empty() ? L"" : fieldsChangedMeanwhileText(span, name);
    if (clashed("EntryData"))
        for (const auto& field : both)
            text += (text.empty() ? L"" : L"\n") + richTextChangedText(field, name);
    // Used when the clash lies in neither the span nor a field that both users changed, so the
    // user still gets a reason.
    return text.empty() ? changedMeanwhileText(name) : text;
}

} // namespace

void SchemePages::saveEditedCover() const
{
    const wux::Page editor{window, editCoverPageName};
    const Action action{editor, L"Editing Entry Failed", {id::saveEditedCover, id::coverText}};
    const auto coverID = readText(action, id::editorRecordId);
    if (!coverID || !action.check(!coverID->empty(), L"Cover ID missing"))
        return;
    // A reference into the state: assigning to it below changes what the next save starts from.
    Cover& opened = state().openedCover;
    // Starts from the record as opened, so the place, the template and the creation stamps, which
    // this editor does not change, are stored as they were.
    Cover cover = opened;
    std::string content;
    std::wstring error;
    if (!window.richEditRTFGet(editor.name(), id::coverText, content, error))
        return action.fail(error);
    // An untouched text leaves the content as stored, whatever its type.
    if (content != state().shownCover)
        cover.data = {L"RTF", content};
    Parents clearance;
    if (!stamp(window, cover, false, error) ||
        !readSchemeClearance(stateOf(window), opened.classID, editor.text(id::editorCourse), clearance, error))
        return action.fail(error);
    {
        // The block ends the progress bar's life before afterEdit refreshes the list page.
        const ProgressBar progress{editor, id::progress};
        EditClash<Cover> clash;
        if (!CSchemeOfWorkCover::updateSchemeOfWorkCover(opened, cover, progress, error, &clash, clearance)) {
            // The editor keeps what was typed, and a second Save stores it over the cover that the other user stored.
            if (!clash.fields.empty()) {
                error = richTextChangedText(L"Cover", L"The Scheme Cover " + opened.coverID);
                // The next save is compared with the other user's cover and so no longer clashes
                // with it. The text first shown stays as it is: what was typed still counts as
                // changed, while an untouched text would keep the other user's content.
                opened = clash.stored;
            }
            return action.fail(error);
        }
    }
    opened = cover;
    state().shownCover = content;
    afterEdit(editor, {L"Cover Saved", L"The cover has been saved successfully to the database!"});
}

// Saves a stored entry field by field, so that two users who edit different fields of it do not
// overwrite each other. What the user changed is found by comparing the editor with shownFields,
// and what others changed by comparing the database with the opened entry.
void SchemePages::saveEditedEntry() const
{
    const wux::Page editor{window, state().editEntryPageName};
    const Action action{editor, L"Saving Scheme Entry Failed", {id::saveEditedEntry}};
    const auto entryID = readText(action, id::editorRecordId);
    if (!entryID || !action.check(!entryID->empty(), L"Entry ID missing"))
        return;
    Entry& opened = state().openedEntry;
    Entry entry = opened;
    if (!readSpan(action, editor, entry))
        return;
    auto fields = readFields(action, editor);
    if (!fields)
        return;
    const auto& shown = state().shownFields;
    // If nothing was typed, the stored contents go back exactly as they were opened. Otherwise
    // just the changed fields are taken from the editor.
    if (*fields != shown)
        entry.entryData = fieldsToStore(opened.entryData, shown, *fields);
    std::wstring error;
    Parents also;
    if (!stamp(window, entry, false, error) ||
        !readSchemeClearance(stateOf(window), opened.classID, editor.text(id::editorCourse), also, error))
        return action.fail(error);
    // A span that the user changed was kept within the term as the editor read it; one left as stored stays so.
    if (entry.startDate != opened.startDate || entry.endDate != opened.endDate || entry.weekNumber != opened.weekNumber)
        also.push_back(CSchemeOfWorkEntry::termOfSpan(state().editEntryTerm));
    // Moved onto another week, the entry is the one of that week, as a new one is.
    if (bool exists = false; entry.weekNumber != opened.weekNumber) {
        // Asked only when the week changes. The term, class and course come from the opened entry,
        // since this editor does not change them, and the entry's own ID is left out of the
        // search.
        if (!CSchemeOfWorkEntry::hasSchemeOfWorkEntryOfWeek(opened.termID, opened.classID, opened.courseID,
                                                            entry.weekNumber, exists, error, opened.entryID))
            return action.fail(error);
        if (!action.check(!exists, CSchemeOfWorkEntry::weekTaken))
            return;
    }
    {
        const ProgressBar progress{editor, id::progress};
        EditClash<Entry> clash;
        Entry theirs;
        // The opened entry goes along so that the update can tell what another user changed
        // meanwhile, and reports it in clash. An entry of the same week that was stored meanwhile
        // comes back in theirs.
        bool saved = CSchemeOfWorkEntry::updateSchemeOfWorkEntry(opened, entry, progress, error, &clash, &theirs, also);
        // Where the other user changed only fields that this user left, those are kept as the other user stored them,
        // and what this user typed is stored beside them.
        if (!saved && clash.fields == std::vector<FormField>{{"EntryData"}} &&
            fieldsBothChanged(opened, clash.stored, shown, *fields).empty()) {
            // The merge relies on opened being the other user's version: fieldsToStore takes the
            // untouched fields from it. If he stored 9 in A while this user typed 3 into B, the
            // second try stores A 9 and B 3.
            opened = clash.stored;
            entry.entryData = fieldsToStore(opened.entryData, shown, *fields);
            // Emptied before the second try, so that the branches below judge that try alone and
            // not the clash just resolved.
            clash = {};
            // Tried once more and not in a loop: if yet another change comes between, the user is
            // told of it like any other clash.
            saved = CSchemeOfWorkEntry::updateSchemeOfWorkEntry(opened, entry, progress, error, &clash, &theirs, also);
        }
        if (!saved) {
            // The editor keeps what was typed, and a second Save stores it over what the other user stored.
            if (!clash.fields.empty()) {
                // The message is made before opened is replaced, because it lists the differences
                // between the two.
                error = entryChangedText(opened, clash, fieldsBothChanged(opened, clash.stored, shown, *fields));
                opened = clash.stored;
            } else if (!theirs.entryID.empty()) {
                listEntries(); // Theirs is shown in the list.
                error = storedMeanwhileText(L"An entry with these parameters for " + entry.weekNumber);
            } else if (error == CSchemeOfWorkEntry::termChanged(opened.termID)) {
                // The kept term is renewed along with the dates on the page, and the message asks
                // the user to look at them before he saves again.
                error = takeChangedTerm(editor, state().editEntryTerm);
            }
            return action.fail(error);
        }
    }
    // From here the stored entry and the typed fields are the base for comparison. A merged field
    // may still show its older text in the editor, but it counts as untouched, so a further save
    // would keep what the other user stored.
    opened = entry;
    state().shownFields = std::move(*fields);
    afterEdit(editor, {L"Entry Saved", L"The entry has been saved successfully to the database!"});
}

// Brings an entry's editor in line with a term that was changed after it opened, and returns the
// message for the failed save. The term passed in is the one kept in the state, so the change
// lasts beyond this call.
std::wstring SchemePages::takeChangedTerm(const wux::Page& editor, CTerm::term& term) const
{
    CTerm::term stored;
    // If the term cannot be read again, the kept term and the dates stay as they are and the read
    // error becomes the message.
    if (std::wstring error; !CTerm::readTerm(term.termID, stored, error))
        return error;
    std::wstring text;
    const std::pair<const std::wstring CTerm::term::*, const wchar_t*> dates[]{{&CTerm::term::termStart, L"Start Date"},
                                                                               {&CTerm::term::termEnd, L"End Date"}};
    for (const auto& [date, label] : dates)
        if (stored.*date != term.*date)
            text += std::wstring{L"The "} + label + L" of the Term/Semester " + term.termID +
                    L" was changed by another user meanwhile to \"" + stored.*date + L"\".\n";
    // Replaced only after the loop, which needs the old dates to tell which of them changed, and
    // before showSpan, which is to use the new ones.
    term = stored;
    // Moves the dates into the new term if need be and counts the week anew, so the next save
    // reads a span that fits.
    showSpan(editor, term, true);
    // When neither date differs, the general text about a changed term takes the place of the
    // list.
    return (text.empty() ? CSchemeOfWorkEntry::termChanged(term.termID) + L"\n" : text) +
           L"Nothing is saved: the entry's dates are kept within the term as it is now, and its week is counted from "
           L"its first day. Please look at them, and Save again.";
}

// Ends the save of a new record: reloads the list, so that the record appears in it, and returns
// to the list page.
void SchemePages::afterNewSave(const wux::Page& editor, const Message& message) const
{
    hideDetails();
    // The record is stored by now, so a failed reload is not reported as a failed save but as one
    // that cannot be shown; otherwise the user might enter the record again.
    if (std::wstring error; reloadList(error))
        notifySuccess(window, message);
    else
        showSavedNotShown(window, message, error);
    // Goes back to the list only if the editor is still in front, so that a user who has moved on
    // to another page is not pulled away from it.
    if (editor.isCurrent())
        page.show();
}

// Ends the save of a stored record. Unlike after a new one, the selected record is shown again and
// the list is not reloaded here.
void SchemePages::afterEdit(const wux::Page& editor, const Message& message) const
{
    if (std::wstring error; showSelectedRecord(error))
        notifySuccess(window, message);
    else
        showSavedNotShown(window, message, error);
    if (editor.isCurrent())
        page.show();
}

} // namespace schemes
