// The Edit Class Register page: who was present, why the others were absent, the notes and the attachment. Nothing
// is stored before Save.

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/counted_edit.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/requested_key.h"
#include "Trelna/pages/registers/registers.h"
#include "platform/system/failure.h"

using wux::Rect;

namespace {

// Set on the notes control as its limit; save takes the control's text as it stands and does not
// measure it again.
constexpr int notesLimit = 1000;

// One set of ids for adding and for removing, so both work on the same list and the same two
// buttons.
const AttachmentTools attachmentTools{
    .listId = id::editAttachments, .addId = id::addAttachment, .removeId = id::removeAttachment};

// Handed to openAbsenceReasons by the id::reason command. The term, class and date ids must stay
// those that addControls creates and open fills, and the list id the absent list that names()
// reads too.
const AbsenceReasonForm reasonForm{.pageName = pageName::absenceReason,
                                   .formPageName = pageName::editRegister,
                                   .absentListId = id::editAbsentList,
                                   .termId = id::editTerm,
                                   .classId = id::editClass,
                                   .dateId = id::editDate,
                                   .icon = icon::classRegister,
                                   .tint = Tint::classRegister};

// A short-lived view of the page: the functions at the end of the file build a new one for each
// call, so a member cannot carry anything from one command to the next. What has to last, the
// opened register and the edited attachments, lies in workOf(window), and the rest in the
// controls.
class EditRegisterPage {
public:
    explicit EditRegisterPage(wux_raw& window) : window{window} {}

    void open(const void* data) const;
    void save() const;
    // True when the command belonged to the attendance lists; editRegisterCommand then stops
    // before its own switch.
    bool handleListCommand(int command) const { return lists.handle(command); }
    void showNotesLeft() const { showCharsLeft(page, id::editNotes); }
    void addAttachment() const;
    void removeAttachments() const;
    void openAttachment(const void* data, bool fromMenu) const;

private:
    /// The names of the students in the lists, "Name Surname", by ID.
    std::map<std::wstring, std::wstring> names() const;
    void addControls() const;
    void addNotesTab(Rect area) const;
    /// The stored register of the key. Before any register is stored, reading one finds nothing and succeeds.
    bool readRegister(const std::wstring& key, CClassRegister::classRegister& record, std::wstring& error) const;

    // Members are initialised in the order they are declared: page needs window, lists needs page,
    // and withAttachments reads the state of window. Keep this order.
    wux_raw& window;
    const wux::Page page{window, pageName::editRegister};
    const AttendanceLists lists{page, editedListIds};
    // Decides in addNotesTab whether the attachment controls are created, and in open whether
    // their list is filled.
    const bool withAttachments = stateOf(window).registerAttachmentsEnabled;
};

bool EditRegisterPage::readRegister(const std::wstring& key, CClassRegister::classRegister& record,
                                    std::wstring& error) const
{
    if (!CClassRegister::readClassRegister(key, record, error))
        return false;
    // The ID in the record tells a register that was found from a read that succeeded without one.
    // After this check, true means that record holds the register asked for.
    if (record.registerID != key)
        return fail(error, CClassRegister::notEnabledText(key));
    return true;
}

std::map<std::wstring, std::wstring> EditRegisterPage::names() const
{
    std::map<std::wstring, std::wstring> names;
    // Both lists are read, since a student stands in either, depending on the attendance. A row
    // with both name cells empty yields just the space between them and is left out, so
    // attendanceText falls back on the ID for that student.
    for (const int listId : {id::editPresentList, id::editAbsentList})
        for (const auto& row : page.rows(listId))
            if (const std::wstring name = row.text(L"Name") + L" " + row.text(L"Surname"); name != L" ")
                names[row.text(L"Student ID")] = name;
    return names;
}

// Handed to buildOnce by open. The band of values lies at the top, the Save button in the bottom
// right corner, and the tab strip with its area takes what is left between them.
void EditRegisterPage::addControls() const
{
    const Rect area = contentArea(page);
    // Two rows, each a label line above a value line, with one gap between them: a label height of
    // 20 and a gap of 10 would make 2 * 40 + 10 = 90.
    const Rect band = area.withHeight(2 * (2 * Form::labelHeight) + Form::rowGap);
    auto columns = Form::columns(page, band, 4, wux::resize::wider);
    columns[0].addValue(L"Term", id::editTerm);
    columns[1].addValue(L"Class", id::editClass);
    columns[2].addValue(L"Date", id::editDate);
    // The fourth column has no value in the first row. An empty row of the same height fills the
    // place, so that Created By lines up with the other three values of the second row.
    columns[3].row({}, 0, 2 * Form::labelHeight);
    columns[0].addValue(L"Date Modified:", id::editModified);
    columns[1].addValue(L"Modified By:", id::editModifiedBy);
    columns[2].addValue(L"Date Created:", id::editCreated);
    columns[3].addValue(L"Created By:", id::editCreatedBy);

    // Laid out from the bottom right corner upwards. With area.bottom at 600 the button starts at
    // 570 and the details end at 556, which keeps a strip of 14 free for the progress bar above
    // the button.
    const Rect save = Rect::at(area.right - 110, area.bottom - 30, 110, 30);
    const Rect details{area.left, band.bottom + Form::rowGap, area.right, save.top - 14};
    const Rect strip = details.withWidth(120);
    const Rect tab{strip.right + margin, details.top, details.right, details.bottom};
    // The order of the calls groups the controls: the lists follow the first addTab, the notes
    // follow the second, and endTabs comes before the progress bar and the Save button, which
    // belong to no tab.
    page.addTabControl({.id = id::editTabs, .rect = strip, .resize = wux::resize::taller});
    page.addTab(L"Register", L"Manage Student Attendance");
    lists.add(tab, wux::resize::fill);
    if (withAttachments)
        page.addTab(L"Notes and Attachments", L"View Register Notes and attachments");
    else
        page.addTab(L"Notes", L"View Register Notes");
    addNotesTab(tab);
    page.endTabs();
    page.showTab(L"Register");

    page.addProgressBar({.id = id::progress, .rect = save.above(4, 6), .resize = wux::resize::corner});
    page.addButton({.id = id::save,
                    .rect = save,
                    .resize = wux::resize::corner,
                    .caption = L"Save",
                    .tooltip = L"Save changes to the register",
                    .isDefault = true});
}

// Without attachments the notes fill the area. With them the notes take 45 percent of the width
// and the files the rest after a margin: of 600, the notes get 270.
void EditRegisterPage::addNotesTab(Rect area) const
{
    const Rect notesArea = withAttachments ? area.withWidth(area.width() * 45 / 100) : area;
    const wux::onResize notesRule = withAttachments ? wux::resize::halfWider + wux::resize::taller : wux::resize::fill;
    // The counter keeps its height and moves down by the full growth of the page, because the
    // notes above it grow taller; it widens by the same share as they do.
    const wux::onResize belowNotes{0, 100, notesRule.wider, 0};
    Form notes{page, notesArea, notesRule};
    // The row call places the label and returns where the field under it begins, which becomes the
    // top of the edit. The bottom leaves one label height and a gap of 4 for the counter.
    const Rect edit{notesArea.left, notes.row(L"Register Notes", id::editNotes, 0).top, notesArea.right,
                    notesArea.bottom - Form::labelHeight - 4};
    page.addEdit({.id = id::editNotes, .rect = edit, .resize = notesRule, .limit = notesLimit, .multiLine = true});
    page.addText({.id = counterOf(id::editNotes),
                  .rect = edit.below(Form::labelHeight, 4),
                  .resize = belowNotes,
                  .tooltip = L"The number of characters left",
                  .alignment = wux::textAlignment::middleRight,
                  .colour = CAppState::clrTextGrey});
    if (!withAttachments)
        return;

    // The files shift right by half of the growth in width and widen by the other half. As the
    // notes widen by half too, the two columns neither overlap nor drift apart.
    const wux::onResize filesRule = wux::resize::halfRight + wux::resize::halfWider;
    const Rect files{notesArea.right + margin, area.top, area.right, area.bottom};
    page.addText({.id = labelOf(id::editAttachments),
                  .rect = files.withHeight(Form::labelHeight),
                  .resize = filesRule,
                  .text = L"Attachments:",
                  .colour = CAppState::clrTextGrey});
    // The buttons do not widen, so they move by the shift of the files column plus its widening
    // and keep their distance from its right edge.
    addTools(page, files.withHeight(toolHeight),
             {{id::addAttachment, icon::add, L"Click to add an attachment"},
              {id::removeAttachment, icon::remove, L"Click to remove the selected attachment(s)"}},
             {filesRule.moveRight + filesRule.wider, 0, 0, 0});
    addAttachmentList(page, {files.left, files.top + toolHeight + 4, files.right, files.bottom},
                      filesRule + wux::resize::taller, id::editAttachments, id::openAttachment, id::removeAttachment);
}

// Whatever can fail is read before a control is built or filled, so a failed read leaves the
// controls as they were. The page is shown last, with its values in place.
void EditRegisterPage::open(const void* data) const
{
    const Action action{page, L"Reading Register Failed"};
    RegisterWork& work = workOf(window);
    // Stored ahead of the key check, so that a failed open does not leave the ID of the register
    // edited before. Data must be null, which gives an empty ID, or point to a std::wstring.
    work.editedRegisterId = data ? *static_cast<const std::wstring*>(data) : L"";
    const auto key = requestedKey(action, data, L"Register");
    if (!key)
        return;
    CClassRegister::classRegister record;
    std::vector<AttendanceRow> rows;
    std::wstring modifier;
    std::wstring error;
    if (!readRegister(*key, record, error) || !readAuthor(stateOf(window), modifier, error) ||
        !readAttendanceRows(record.attendance, rows, error))
        return action.fail(error);
    // The page shows this time and the current author as the modification, in place of those in
    // the stored record. Save reads both back from the page.
    const std::wstring stamp = currentTimeStampText();

    buildOnce(page, classRegisterPage,
              {icon::classRegister, Tint::classRegister, L"Edit a Class Register that tracks Student attendance"},
              [this] { addControls(); });
    // openedRegister is the base against which save finds what changed, so it stays untouched
    // while the user edits. Adding and removing attachments works on the separate
    // editedAttachments.
    work.openedRegister = record;
    work.editedAttachments = record.attachments;
    if (withAttachments)
        listAttachments(page, id::editAttachments, record.attachments);
    setCountedText(page, id::editNotes, record.notes);
    lists.show(rows);
    // The first entry spells out std::pair, which fixes the element type of the list; the other
    // entries can then be plain braces.
    for (const auto& [valueId, text] : {std::pair{id::editTerm, record.termID},
                                        {id::editClass, record.classID},
                                        {id::editDate, record.date},
                                        {id::editCreatedBy, record.createdBy},
                                        {id::editCreated, record.dateCreated},
                                        {id::editModifiedBy, modifier},
                                        {id::editModified, stamp}})
        page.setText(valueId, text);
    page.show();
}

namespace {

/// An attendance as the page counts it, with who was absent and why: "2 Students present, 1 Student absent: Zoë
/// O'Brien (Dentist)". A student whom the lists do not name is named by ID.
std::wstring attendanceText(const std::vector<AttendanceEntry>& attendance,
                            const std::map<std::wstring, std::wstring>& names)
{
    std::wstring absentees;
    for (const auto& [studentID, status] : attendance) {
        if (status.present)
            continue;
        const auto named = names.find(studentID);
        // The first absentee is introduced by a colon and the later ones by commas. With nobody
        // absent the string stays empty and the sentence ends at the count.
        absentees += (absentees.empty() ? L": " : L", ") + (named == names.end() ? studentID : named->second);
        if (!status.reason.empty())
            absentees += L" (" + status.reason + L")";
    }
    // The projection picks the status out of each entry and the predicate reads its present flag.
    // The cast makes the signed result fit size(), from which it is subtracted: of 3 entries with
    // 2 present, 1 is absent.
    const auto present = static_cast<std::size_t>(
        std::ranges::count_if(attendance, &AttendanceStatus::present, &AttendanceEntry::status));
    return counted(present, L"Student") + L" present, " + counted(attendance.size() - present, L"Student") +
           L" absent" + absentees;
}

/// The fields that the user changed from `opened` and another user changed to something else, as `stored` holds them.
std::vector<ChangedField> changedFields(const CClassRegister::classRegister& opened,
                                        const CClassRegister::classRegister& edited,
                                        const CClassRegister::classRegister& stored,
                                        const std::map<std::wstring, std::wstring>& names)
{
    // Each field is judged by itself from its three versions, passed in the order opened, edited,
    // stored. The text reported is that of the stored version, since the user's own is still on
    // the page.
    std::vector<ChangedField> changed;
    if (clashes(opened.attendance, edited.attendance, stored.attendance))
        changed.push_back({L"Attendance", attendanceText(stored.attendance, names)});
    if (clashes(opened.notes, edited.notes, stored.notes))
        changed.push_back({L"Register Notes", stored.notes});
    if (clashes(opened.attachments, edited.attachments, stored.attachments))
        changed.push_back({L"Attachments", attachmentNames(stored.attachments)});
    return changed;
}

} // namespace

// Collects the record from the page, stores it against the opened one, then reports success and
// leaves. A failure returns early and keeps the page open with what was entered.
void EditRegisterPage::save() const
{
    const Action action{page, L"Saving Register Failed", {id::save, backId}};
    RegisterWork& work = workOf(window);
    // The register as the page opened it, with what the user changed.
    CClassRegister::classRegister record = work.openedRegister;
    record.notes = page.editText(id::editNotes);
    // The name and the time shown since the page was opened.
    record.modifiedBy = page.text(id::editModifiedBy);
    record.dateModified = page.text(id::editModified);
    record.attachments = work.editedAttachments;
    record.attendance = lists.attendance();
    // Derived from the attendance, so it has to follow the line that reads the lists.
    record.attendanceRatio = attendanceRatio(record.attendance);
    {
        // The enclosing block ends the life of the progress object before the success message is
        // shown.
        const ProgressBar progress{page, id::progress};
        // An Instructor saves only while the class is still his.
        std::wstring error, instructorID;
        const CAppState& state = stateOf(window);
        // The ID is read just for an Instructor. For other users it is passed on empty.
        if (state.userIs(userPosition::instructor) && !readOwnInstructorId(state, instructorID, error))
            return action.fail(error);
        EditClash<CClassRegister::classRegister> clash;
        if (!CClassRegister::updateClassRegister(work.openedRegister, record, progress, error, instructorID, &clash)) {
            // The page keeps what was typed, and a second Save stores it over what the other user stored.
            if (!clash.fields.empty()) {
                // The text names the changes since the old base, so it must be made before
                // openedRegister is replaced by the stored register two lines below. A failure
                // without clashing fields leaves the base alone.
                error = fieldsChangedMeanwhileText(changedFields(work.openedRegister, record, clash.stored, names()),
                                                   L"The Register of " + record.date + L" for " + record.classID);
                work.openedRegister = clash.stored;
            }
            return action.fail(error);
        }
    }
    work.openedRegister = record;
    // The register is read and shown again just where the user came from the Class Register page;
    // from another page the second operand of && is not evaluated and the plain success message
    // follows.
    const Message saved{L"Update Successful", L"Register has been updated successfully!"};
    // Stored either way: a register that cannot be shown again is told as saved all the same.
    if (std::wstring readError;
        window.previousPage() == pageName::classRegister && !showChosenRegister(window, readError))
        showSavedNotShown(window, saved, readError);
    else
        notifySuccess(window, saved);
    page.leave();
}

void EditRegisterPage::addAttachment() const
{
    addAttachmentFile(page, attachmentTools, workOf(window).editedAttachments);
}

void EditRegisterPage::removeAttachments() const
{
    removeSelectedAttachments(page, attachmentTools, workOf(window).editedAttachments);
}

void EditRegisterPage::openAttachment(const void* data, bool fromMenu) const
{
    // From the menu the data is not looked at. Otherwise it is a notification of the list, and
    // those that are not a double click are ignored.
    if (fromMenu || wux::isDoubleClick(data))
        openSelectedAttachment(page, id::editAttachments, workOf(window).editedAttachments);
}

} // namespace

void openEditRegister(wux_raw& window, const void* data)
{
    EditRegisterPage{window}.open(data);
}

void editRegisterCommand(wux_raw& window, int command, void* data)
{
    const EditRegisterPage page{window};
    if (page.handleListCommand(command))
        return;
    // The menu command and the list's own notification both end in openAttachment, told apart by
    // the flag. A command without a case here does nothing.
    switch (command) {
    case id::reason: return openAbsenceReasons(window, reasonForm);
    case id::editNotes: return page.showNotesLeft();
    case id::save: return page.save();
    case id::addAttachment: return page.addAttachment();
    case id::removeAttachment: return page.removeAttachments();
    case id::openAttachment: return page.openAttachment(data, true);
    case id::editAttachments: return page.openAttachment(data, false);
    }
}
