// The Class Register page: a class's register of one day, and where it is enabled and disabled.

#include "Trelna/core/texts.h"
#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/registers/registers.h"
#include "Trelna/tables/terms.h"
#include "platform/system/failure.h"

using wux::Rect;

namespace {

const ClassChooser::Ids chooserIds{.year = id::year, .term = id::term, .classBox = id::classBox};
const std::vector<int> chooserControls{id::year, id::term, id::classBox};
// Kept apart from the details: on a day without a register the toggle is visible, to enable one,
// while the details stay hidden.
const std::vector<int> toggleGroup{id::enable, labelOf(id::enable)};

// A value in the side column with its label. The array below sets the order on the page and is
// walked again to show and hide them; the texts come from showRecord, so a new entry needs a line
// there too.
struct Stamp {
    int id;
    const wchar_t* label;
};

constexpr Stamp stamps[]{
    {id::shownTerm, L"Term"},
    {id::shownClass, L"Class"},
    {id::shownDate, L"Date"},
    {id::shownModified, L"Date Modified:"},
    {id::shownModifiedBy, L"Modified By:"},
    {id::shownCreated, L"Date Created:"},
    {id::shownCreatedBy, L"Created By:"},
};

// One object serves one command. What later commands need is kept in workOf(window):
// shownRegister, which disabling compares with, shownAttachments, which opening a file uses, and
// sentRegister, which lives just while a register is being enabled.
class RegisterPage {
public:
    explicit RegisterPage(wux_raw& window) : window{window} {}

    void open() const;
    void chooseYear() const;
    void checkDateAndShow() const;
    /// With `readError`, a read that fails leaves its error there instead of showing it.
    void showRegister(std::wstring* readError = nullptr) const;
    void enable(const void* data) const;
    void openAttachment(const void* data, bool fromMenu) const;
    void goToEdit() const;
    bool handleListCommand(int command) const { return lists.handle(command); }

private:
    void addControls() const;
    void addDetails(Rect area) const;
    void setDetailsVisible(bool visible) const;
    void setToggleVisible(bool visible) const { page.setVisible(toggleGroup, visible); }
    void showRecord(const CClassRegister::classRegister& record, const std::vector<AttendanceRow>& rows) const;
    // The hook runs ahead of the message about a missing year or term. Enabling and disabling use
    // it to put back the toggle, which the user's click has already switched.
    std::optional<ClassChoice> requireChoice(const Action& action, const std::function<void()>& before = {}) const;
    bool dateInTerm() const;
    void enableRegister() const;
    void disableRegister() const;

    // Must stay first: page is initialised from it, chooser and lists from page, in the order of
    // declaration.
    wux_raw& window;
    const wux::Page page{window, pageName::classRegister};
    const ClassChooser chooser{page, chooserIds};
    const AttendanceLists lists{page, shownListIds};
    const bool withAttachments = stateOf(window).registerAttachmentsEnabled;
};

void RegisterPage::open() const
{
    const PageHeader header{icon::classRegister, Tint::classRegister, L"Manage Student daily attendance", id::refresh};
    buildOnce(page, classRegisterPage, header, [this] { addControls(); });
    page.show();
}

void RegisterPage::addControls() const
{
    const Rect area = contentArea(page);
    Rect column = area.withHeight(Form::labelHeight + Form::fieldHeight);
    // Takes each field from the left of the row and leaves in column what remains, so the "Outside
    // Term" image can be placed right after the date.
    const auto next = [&](int width) {
        const Rect rect = column.withWidth(width);
        column.left = rect.right + margin;
        return Form{page, rect};
    };
    next(100).addComboBox(L"Year", {.id = id::year, .items = yearChoices()});
    next(170).addComboBox(L"Term", {.id = id::term});
    next(210).addComboBox(L"Class", {.id = id::classBox});
    next(130).addDate(L"Register Date", {.id = id::date});
    // Moved down by one label height, to stand level with the fields and not with their labels.
    page.addImage({.id = id::outsideTerm,
                   .rect = column.withWidth(120).moved(0, Form::labelHeight),
                   .icon = icon::attention,
                   .caption = L"Outside Term",
                   .iconSize = CAppState::smallIconSize,
                   .colour = CAppState::clrOrange});
    // Measured from the right edge and moving with it, unlike the fields to the left.
    Form toggle{page, {area.right - 130, area.top, area.right, column.bottom}, wux::resize::right};
    toggle.addToggle(L"Enable Register",
                     {.id = id::enable, .tooltip = L"Select enable the register for this Class in the selected Term"});

    addDetails({area.left, column.bottom + margin, area.right, area.bottom});
    // The page starts with the chooser alone. The marker, the toggle and the details appear once a
    // choice has been looked up.
    page.setVisible(id::outsideTerm, false);
    setToggleVisible(false);
    setDetailsVisible(false);
}

// Splits the area into the tab strip, the tab and a side column. For a width of 1000 from 0 and a
// margin of 10, the strip ends at 120, the tab spans 130 to 740 and the side column 750 to 1000.
void RegisterPage::addDetails(Rect area) const
{
    constexpr int sideWidth = 250;
    const Rect strip = area.withWidth(120);
    const Rect side{area.right - sideWidth, area.top, area.right, area.bottom};
    const Rect tab{strip.right + margin, area.top, side.left - margin, area.bottom};

    page.addPieChart({.id = id::chart,
                      .rect = side.withHeight(160),
                      .resize = wux::resize::right,
                      .content = attendanceChart(stateOf(window), L"Attendance Ratio", 0, 0)});
    // Starts 10 below the chart, which is 160 high, and walks down the side column, one step for
    // each stamp.
    Rect line = side.withHeight(Form::labelHeight).moved(0, 170);
    for (const auto& [valueId, label] : stamps) {
        // A name may take two lines.
        const int lines = valueId == id::shownModifiedBy || valueId == id::shownCreatedBy ? 2 : 1;
        // The label takes 95 of the 250, and the value gets the remaining 155.
        const Rect labelRect = line.withWidth(95);
        page.addText({.id = labelOf(valueId),
                      .rect = labelRect,
                      .resize = wux::resize::right,
                      .text = label,
                      .colour = CAppState::clrTextGrey});
        page.addText({.id = valueId,
                      .rect = {labelRect.right, line.top, line.right, line.top + lines * Form::labelHeight},
                      .resize = wux::resize::right});
        // The step follows the height of the value: with a label height of 20, a value of one line
        // moves on by 22 and a name by 42.
        line = line.moved(0, lines * Form::labelHeight + 2);
    }
    // Placed from where the last stamp ended, so a longer list of stamps pushes the button down
    // with it.
    page.addButton({.id = id::edit,
                    .rect = Rect::at(side.left, line.top + 8, 110, 30),
                    .resize = wux::resize::right,
                    .caption = L"Edit",
                    .tooltip = L"Make changes to the register"});

    page.addTabControl({.id = id::tabs, .rect = strip, .resize = wux::resize::taller});
    page.addTab(L"Register", L"Manage Student Attendance");
    lists.add(tab, wux::resize::fill);
    if (withAttachments)
        page.addTab(L"Notes and Attachments", L"View Register Notes and attachments");
    else
        page.addTab(L"Notes", L"View Register Notes");
    // The same division as on the edit page, 45 percent for the notes where attachments are shown,
    // but with no counter below, as the notes here are read-only.
    const Rect notesRect = withAttachments ? tab.withWidth(tab.width() * 45 / 100) : tab;
    const wux::onResize notesRule = withAttachments ? wux::resize::halfWider + wux::resize::taller : wux::resize::fill;
    Form notes{page, notesRect, notesRule};
    page.addEdit(
        {.id = id::notes,
         .rect = {notesRect.left, notes.row(L"Register Notes", id::notes, 0).top, notesRect.right, notesRect.bottom},
         .resize = notesRule,
         .readOnly = true,
         .multiLine = true});
    if (withAttachments) {
        Form files{page,
                   {notesRect.right + margin, tab.top, tab.right, tab.bottom},
                   wux::resize::halfRight + wux::resize::halfWider};
        const Rect list = files.row(L"Attachments:", id::attachments, 0);
        // The edit page passes its remove command as the last argument. This page has none, so 0
        // stands there.
        addAttachmentList(page, {list.left, list.top, list.right, tab.bottom},
                          wux::resize::halfRight + wux::resize::halfWider + wux::resize::taller, id::attachments,
                          id::viewAttachment, 0);
    }
    page.endTabs();
    page.showTab(L"Register");
}

void RegisterPage::setDetailsVisible(bool visible) const
{
    // Starts from the ids that the lists report for themselves and adds the rest. A control added
    // to the details must be listed here as well, or it stays visible when they are hidden.
    std::vector<int> details = lists.controlIds();
    details.insert(details.end(), {id::chart, id::edit, id::tabs, id::notes, labelOf(id::notes)});
    for (const auto& stamp : stamps)
        details.insert(details.end(), {stamp.id, labelOf(stamp.id)});
    // The list and its label are created under the same flag in addDetails, so without it their
    // ids are left out.
    if (withAttachments)
        details.insert(details.end(), {id::attachments, labelOf(id::attachments)});
    page.setVisible(details, visible);
    // Works one way: showing the details brings the toggle along, but hiding them leaves it as it
    // is. Callers that want it gone hide it themselves, and disableRegister relies on its staying.
    if (visible)
        setToggleVisible(true);
}

void RegisterPage::chooseYear() const
{
    const Action action{page, L"Reading Terms Failed", chooserControls};
    // What is on show belongs to the earlier choice, so it is cleared before the terms and classes
    // of the new year are listed.
    setDetailsVisible(false);
    setToggleVisible(false);
    page.setVisible(id::outsideTerm, false);
    const auto classes = chooser.listYear(action, ClassChooser::Offer::led);
    if (classes == 0u && stateOf(window).userIs(userPosition::instructor))
        window.notX({.title = L"No Classes Found",
                     .text = L"There is no Class in the year " + chooser.choice().year +
                             L" within which you're a Class Instructor",
                     .icon = icon::attention});
}

/// Whether the date lies in the chosen term. Where it does not, no register is on show: its toggle would act on
/// another day's register than the one shown.
bool RegisterPage::dateInTerm() const
{
    page.setVisible(id::outsideTerm, false);
    const std::wstring termID = page.comboText(id::term);
    // Without a term there is no range to compare the date with, so the answer is no, without a
    // message.
    if (termID.empty())
        return false;
    bool inTerm = false;
    CTerm::term term;
    std::wstring error;
    const bool read = CTerm::checkDateInTerm(termID, page.date(id::date), inTerm, term, error);
    // Three outcomes: a date inside the term returns at once. A failed read and a date outside
    // both hide the register, the first with an error message and the second with the marker
    // beside the date.
    if (read && inTerm)
        return true;
    setDetailsVisible(false);
    setToggleVisible(false);
    if (!read)
        showError(window, {L"Showing Register Failed", error});
    else
        page.setVisible(id::outsideTerm, true);
    return false;
}

void RegisterPage::checkDateAndShow() const
{
    if (dateInTerm())
        showRegister();
}

/// The year, term and class. An empty class ends the command without a word.
std::optional<ClassChoice> RegisterPage::requireChoice(const Action& action, const std::function<void()>& before) const
{
    const ClassChoice choice = chooser.choice();
    // The hook comes first, so the toggle is already back in place when the message appears.
    const auto refuse = [&](const std::wstring& text) {
        if (before)
            before();
        return action.refuse(text);
    };
    if (choice.year.empty())
        return refuse(L"Please select the year");
    if (choice.termID.empty())
        return refuse(L"Please select the term");
    if (choice.classID.empty())
        return std::nullopt;
    return choice;
}

void RegisterPage::showRegister(std::wstring* readError) const
{
    const Action action{page, L"Showing Register Failed", chooserControls};
    // A failed read is either handed to the caller or shown to the user, not both. The cast to
    // void gives both branches of the conditional the same type.
    const auto failed = [&](const std::wstring& error) {
        return readError ? void(*readError = error) : action.fail(error);
    };
    // Forgotten before anything can return early, so that disableRegister does not compare with a
    // register that is no longer on show.
    workOf(window).shownRegister.reset();
    setDetailsVisible(false);
    setToggleVisible(false);
    const auto choice = requireChoice(action);
    if (!choice)
        return;
    const std::wstring date = dateToText(page.date(id::date));
    bool exists = false;
    // Asked separately because a day without a register is an ordinary answer, not an error: the
    // toggle is then shown switched off and the method ends there.
    if (std::wstring error; !CClassRegister::registerExists(choice->termID, choice->classID, date, exists, error))
        return failed(error);
    // Set while still hidden, so the toggle appears in its right position.
    page.setToggle(id::enable, exists);
    setToggleVisible(true);
    if (!exists)
        return;

    CClassRegister::classRegister record;
    std::vector<AttendanceRow> rows;
    std::wstring error;
    if (!CClassRegister::readClassRegister(CClassRegister::makeRegisterId(choice->termID, choice->classID, date),
                                           record, error) ||
        !readAttendanceRows(record.attendance, rows, error))
        return failed(error);
    showRecord(record, rows);
}

// The one place where a register comes on show, used after looking it up, after enabling it, and
// after finding it changed while disabling it.
void RegisterPage::showRecord(const CClassRegister::classRegister& record, const std::vector<AttendanceRow>& rows) const
{
    workOf(window).shownAttachments = record.attachments;
    // Kept whole, since disableRegister passes it on as the version the user has seen.
    workOf(window).shownRegister = record;
    if (withAttachments)
        listAttachments(page, id::attachments, record.attachments);
    // Counted from the rows and not taken from the stored ratio. std::ssize is signed like the
    // count, so the difference needs no conversion: 18 present in 20 rows gives slices of 18 and
    // 2.
    const auto present = std::ranges::count_if(rows, &AttendanceRow::present);
    page.setPieChart(id::chart,
                     attendanceChart(stateOf(window), L"Student Attendance Ratio for this day",
                                     static_cast<double>(present), static_cast<double>(std::ssize(rows) - present)));
    page.setEditText(id::notes, record.notes);
    lists.show(rows);
    for (const auto& [valueId, text] : {std::pair{id::shownTerm, record.termID},
                                        {id::shownClass, record.classID},
                                        {id::shownDate, record.date},
                                        {id::shownCreatedBy, record.createdBy},
                                        {id::shownCreated, record.dateCreated},
                                        {id::shownModifiedBy, record.modifiedBy},
                                        {id::shownModified, record.dateModified}})
        page.setText(valueId, text);
    // Last, when the controls are filled. It also brings the toggle into view.
    setDetailsVisible(true);
}

void RegisterPage::enable(const void* data) const
{
    // The data points to the new state of the toggle as a bool. Without it there is nothing to act
    // on.
    if (!data)
        return;
    if (*static_cast<const bool*>(data))
        enableRegister();
    else
        disableRegister();
}

void RegisterPage::enableRegister() const
{
    const Action action{page, L"Enabling Register Failed"};
    // The click has already switched the toggle on, so a refusal switches it off again before
    // giving the reason.
    const auto refuse = [&](const std::wstring& text) {
        page.setToggle(id::enable, false);
        action.fail(text);
    };
    const auto choice = requireChoice(action, [&] { page.setToggle(id::enable, false); });
    if (!choice)
        return;
    // Read once, so that the checks, the stored text and the ID built from it speak of the same
    // day.
    const Date date = page.date(id::date);
    const std::wstring dateText = dateToText(date);
    const std::wstring today = todayDateText();
    const CAppState& state = stateOf(window);
    const bool instructor = state.userIs(userPosition::instructor);
    // An Instructor is held to today, in the past as well as the future. Other users pass on to
    // the next check, which refuses just the days after today.
    if (instructor && dateText != today)
        return refuse(L"Your current clearance level only permits enabling register for " + today);
    if (!isDateNotAfter(date, localTimeNow().date))
        return refuse(L"Enabling register for date beyond " + today + L" not currently permitted");

    std::wstring error, author, instructorID;
    if (!readAuthor(state, author, error) || (instructor && !readOwnInstructorId(state, instructorID, error)))
        return refuse(error);
    const std::wstring stamp = currentTimeStampText();
    // The term's dates and the class as they are stored where the register is stored.
    const auto make = [&](const CTerm::term& term, const CClass::classInfo& classRecord,
                          CClassRegister::classRegister& record, std::wstring& refusal) -> bool {
        // Both ends count as inside: a term from the 5th to the 20th accepts the 5th and the 20th.
        // A refusal puts its reason in refusal and returns false.
        if (!isDateNotAfter(storedDate(term.termStart), date) || !isDateNotAfter(date, storedDate(term.termEnd)))
            return fail(refusal, L"The selected date is outside the selected Term/Semester. Valid range is from " +
                                     term.termStart + L" to " + term.termEnd);
        // Compared with the class record handed in by enableRegister, not with the choice on the
        // page, which may have been made before the class got another instructor.
        if (instructor && classRecord.classInstructor.instructorID != instructorID)
            return fail(refusal, CClassRegister::classInstructorChangedText(choice->classID));
        // Assigned as a whole, so the members not named here start from their defaults, whatever
        // the record held before; those that depend on others are filled in below.
        record = {.year = choice->year,
                  .termID = choice->termID,
                  .programmeID = textInParentheses(classRecord.programme),
                  .streamID = classRecord.stream,
                  .classID = choice->classID,
                  .date = dateText};
        // Each student starts as present with no reason; absences are entered later on the edit
        // page. The ratio is worked out from these entries and has to come after the loop.
        for (const auto& student : classRecord.students)
            record.attendance.push_back({student.studentID, {true, {}}});
        record.attendanceRatio = attendanceRatio(record.attendance);
        record.createdBy = record.modifiedBy = author;
        record.dateCreated = record.dateModified = stamp;
        // Built by the same function and from the same three parts as in showRegister,
        // disableRegister and goToEdit, which is how they find the register again.
        record.registerID = CClassRegister::makeRegisterId(record.termID, record.classID, record.date);
        // Kept to tell afterwards whether the register that ended up stored is the one made here.
        workOf(window).sentRegister = record;
        return true;
    };
    CClassRegister::classRegister stored;
    bool theirs = false;
    if (!CClassRegister::enableRegister(choice->termID, choice->classID, dateText, make, stored, theirs, error))
        return refuse(error);
    // Where another user enabled it meanwhile, it is theirs that the page shows.
    auto& sent = workOf(window).sentRegister;
    // The flag alone does not settle it: a stored register equal to the one sent counts as this
    // user's. The comparison must come before the reset, since sent refers to the very object that
    // is cleared.
    const bool ours = !theirs || stored == sent;
    sent.reset();
    const std::wstring name = CClassRegister::nameOf(choice->classID, dateText);
    std::vector<AttendanceRow> rows;
    if (!readAttendanceRows(stored.attendance, rows, error)) {
        // It is stored, and the toggle says so, though it cannot be shown yet.
        workOf(window).shownRegister.reset();
        setDetailsVisible(false);
        page.setToggle(id::enable, true);
        setToggleVisible(true);
        return showSavedNotShown(
            window, {L"Register Enabled", name + (ours ? L" is enabled." : L" was enabled by another user meanwhile.")},
            error);
    }
    // The toggle needs no setting here, as the click that led here has switched it on.
    showRecord(stored, rows);
    // Told after the other user's register is on show, so the message matches what the page
    // displays.
    if (!ours)
        action.fail(name + L" was enabled by another user meanwhile");
}

void RegisterPage::disableRegister() const
{
    const Action action{page, L"Disabling Register Failed"};
    // The click has switched the toggle off. While the register still exists, it has to be
    // switched on again.
    const auto keep = [&] { page.setToggle(id::enable, true); };
    const auto choice = requireChoice(action, keep);
    if (!choice)
        return;
    const std::wstring dateText = dateToText(page.date(id::date));
    const std::wstring today = todayDateText();
    const CAppState& state = stateOf(window);
    const bool instructor = state.userIs(userPosition::instructor);
    // Checked before the question is asked, so an Instructor is not made to confirm something that
    // is then refused.
    if (instructor && dateText != today) {
        keep();
        return action.fail(L"Your current clearance level only permits disabling register for " + today);
    }
    // The last step that the user can stop. Answering no restores the toggle and nothing has been
    // read or deleted yet.
    if (!confirm(window, {L"Disable Register",
                          L"Are you sure you would like to disable the register for the selected date?\n\nNote: "
                          L"disabling the register for this date will also delete all associated notes and "
                          L"attachments."}))
        return keep();

    std::wstring error, instructorID;
    if (instructor && !readOwnInstructorId(state, instructorID, error)) {
        keep();
        return action.fail(error);
    }
    // An Instructor disables only the register of a class that is still his, as it is stored where it is deleted.
    CClassRegister::MayDisable mayDisable;
    // For other users mayDisable stays as it was constructed, with no condition on the class. On a
    // mismatch fail sets the text and its false becomes the answer.
    if (instructor)
        mayDisable = [&](const CClass::classInfo& classRecord, std::wstring& refusal) -> bool {
            return classRecord.classInstructor.instructorID == instructorID ||
                   fail(refusal, CClassRegister::classInstructorChangedText(choice->classID));
        };
    const std::wstring registerID = CClassRegister::makeRegisterId(choice->termID, choice->classID, dateText);
    const auto& shown = workOf(window).shownRegister;
    // The register on show counts as seen just when it is the one about to be disabled. If the
    // chooser has moved to another class or day since, or nothing is on show, null is passed
    // instead.
    const CClassRegister::classRegister* asShown = shown && shown->registerID == registerID ? &*shown : nullptr;
    CClassRegister::classRegister stored;
    bool changed = false;
    // Three outcomes: false is a failure with its error text, true with changed set means that the
    // register was kept and stored holds its present version, and true without it means that it is
    // gone.
    if (!CClassRegister::disableRegister(registerID, choice->classID, asShown, mayDisable, stored, changed, error)) {
        keep();
        return action.fail(error);
    }
    if (changed) {
        keep();
        std::vector<AttendanceRow> rows;
        if (!readAttendanceRows(stored.attendance, rows, error))
            return action.fail(error);
        // This makes the present version the shown one, so disabling again compares with what the
        // user now has in front of him.
        showRecord(stored, rows);
        return action.fail(CClassRegister::nameOf(choice->classID, dateText) +
                           L" was changed by another user meanwhile, and is shown as it is now. Nothing is deleted: "
                           L"disable it again to delete it.");
    }
    // The deleted register must not serve as the shown one any more. The toggle stays visible,
    // switched off, so the register can be enabled again.
    workOf(window).shownRegister.reset();
    setDetailsVisible(false);
    setToggleVisible(true);
}

void RegisterPage::openAttachment(const void* data, bool fromMenu) const
{
    // On this page the files come from shownAttachments, which showRecord sets together with the
    // list.
    if (fromMenu || wux::isDoubleClick(data))
        openSelectedAttachment(page, id::attachments, workOf(window).shownAttachments);
}

void RegisterPage::goToEdit() const
{
    const Action action{page, L"Editing Register Failed", {id::edit, id::year, id::term, id::classBox}};
    const auto choice = requireChoice(action);
    if (!choice)
        return;
    const std::wstring dateText = dateToText(page.date(id::date));
    const std::wstring today = todayDateText();
    // The same rule as for enabling and disabling: an Instructor changes today's register alone,
    // so the edit page is not opened for another day.
    if (stateOf(window).userIs(userPosition::instructor) && dateText != today)
        return action.fail(L"Your current clearance level only permits editing register for " + today);
    // Not const, because it is passed on as the command's data. It is a local string, so its
    // address is good just for the length of the call.
    std::wstring key = CClassRegister::makeRegisterId(choice->termID, choice->classID, dateText);
    classRegisterPage(window, id::openEdit, &key);
}

} // namespace

void openClassRegister(wux_raw& window)
{
    RegisterPage{window}.open();
}

bool showChosenRegister(wux_raw& window, std::wstring& readError)
{
    // Cleared first, since the result rests on it: showRegister writes to it when a read fails and
    // otherwise leaves it alone.
    readError.clear();
    // A fresh page object is enough, as the choice is read from the controls and the rest from the
    // window.
    RegisterPage{window}.showRegister(&readError);
    return readError.empty();
}

void classRegisterCommand(wux_raw& window, int command, void* data)
{
    const RegisterPage page{window};
    if (page.handleListCommand(command))
        return;
    switch (command) {
    case id::refresh:
    case id::classBox: return page.showRegister();
    case id::year: return page.chooseYear();
    // A new term or date is first checked against the term's range, and the register is looked up
    // when the date lies within it.
    case id::term:
    case id::date: return page.checkDateAndShow();
    case id::enable: return page.enable(data);
    case id::viewAttachment: return page.openAttachment(data, true);
    case id::attachments: return page.openAttachment(data, false);
    case id::edit: return page.goToEdit();
    }
}
