// The Add Log and the Edit Log form: one lesson's title, times, place and description, its register and its
// attachment. Both are the same form on pages of their own. Nothing is stored before Save.

#include "Trelna/core/texts.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/counted_edit.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/requested_key.h"
#include "Trelna/pages/logs/log_times.h"
#include "Trelna/pages/logs/logs.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/users.h"
#include "platform/system/dates.h"

#include <algorithm>

using wux::Rect;

namespace {

/// A register as its page counts it: "2 Students present, 1 Student absent".
std::wstring registerText(const std::vector<AttendanceEntry>& attendance)
{
    // A log without attendance entries is one whose register is switched off; readForm stores it
    // like that.
    if (attendance.empty())
        return L"disabled";
    const auto present = static_cast<std::size_t>(
        std::ranges::count_if(attendance, [](const AttendanceEntry& entry) { return entry.status.present; }));
    return counted(present, L"Student") + L" present, " + counted(attendance.size() - present, L"Student") + L" absent";
}

/// The fields that the user changed from `opened` and another user changed to something else, as `stored` holds them.
std::vector<ChangedField> changedFields(const CLog::log& opened, const CLog::log& edited, const CLog::log& stored)
{
    using Log = CLog::log;
    std::vector<ChangedField> changed;
    // Pairs each label with the member it stands for, so one loop compares all the text fields. A
    // list entry that leaves out the last value is not a time.
    struct Text {
        const wchar_t* label;
        std::wstring Log::*field;
        bool isTime = false; // Named as its control shows it.
    };
    // The times are compared as they are stored and turned into the shown form for the message
    // alone.
    for (const auto& [label, text, isTime] : {Text{L"Lesson Title", &Log::LessonTitle},
                                              {L"Location", &Log::LessonLocation},
                                              {L"Start Time", &Log::LessonStartTime, true},
                                              {L"End Time", &Log::LessonEndTime, true},
                                              {L"Lesson Description", &Log::Description}})
        if (clashes(opened.*text, edited.*text, stored.*text))
            changed.push_back({label, isTime ? CLog::timeAsShown(stored.*text) : stored.*text});
    // The register and the attachments are each compared as a whole: one student moved by both
    // users is enough to name the register, with the stored counts.
    if (clashes(opened.attendance, edited.attendance, stored.attendance))
        changed.push_back({L"Register", registerText(stored.attendance)});
    if (clashes(opened.attachments, edited.attachments, stored.attachments))
        changed.push_back({L"Attachments", attachmentNames(stored.attachments)});
    return changed;
}

/// Where the user changed one lesson time and another user both meanwhile, the refusal names the one that clashed; the
/// other, which this user left, would still break the order with what was typed at a second Save. It is named too, as
/// it is stored now, and `reopened` takes it, so that the second Save stores the form's times.
void addTimeLeftOutOfOrder(CLog::log& reopened, const CLog::log& edited, std::vector<ChangedField>& changed)
{
    using Log = CLog::log;
    Log now;
    // When the log cannot be read or is no longer there, the list of changes stays as it was and
    // the refusal is still told.
    if (std::wstring error; !CLog::readInstructorLog(reopened.LogID, now, error) || now.LogID != reopened.LogID)
        return;
    // The time that a second Save would leave in the log: the typed one where the form differs
    // from `reopened`, otherwise the one stored now.
    const auto written = [&](std::wstring Log::*time) {
        return edited.*time != reopened.*time ? edited.*time : now.*time;
    };
    // Equal times are in order. Hours and minutes alone are compared, as in keepTimesInOrder.
    if (CLog::hourAndMinute(written(&Log::LessonStartTime)) <= CLog::hourAndMinute(written(&Log::LessonEndTime)))
        return;
    // Say the log was opened as 08:00 to 09:00, this user typed 08:30 as the start and another
    // stored 07:00 to 08:00, with the end in `reopened` still 09:00. The start differs from
    // `reopened` and is skipped. The end was left alone but is now 08:00, before 08:30, so it is
    // named and put into `reopened`. The form's 09:00 then counts as a change, and the second Save
    // stores 08:30 to 09:00.
    for (const auto& [label, time] :
         {std::pair{L"Start Time", &Log::LessonStartTime}, {L"End Time", &Log::LessonEndTime}})
        if (edited.*time == reopened.*time && now.*time != edited.*time) {
            changed.push_back({label, CLog::timeAsShown(now.*time)});
            reopened.*time = now.*time;
        }
    // In the form's order.
    const std::vector<std::wstring> order{L"Lesson Title",       L"Location", L"Start Time", L"End Time",
                                          L"Lesson Description", L"Register", L"Attachments"};
    // Sorts by the label's place in `order`; a label that is missing there goes to the end. The
    // labels must be spelt as in changedFields and in the loop above.
    std::ranges::stable_sort(
        changed, {}, [&](const ChangedField& field) { return std::ranges::find(order, field.label) - order.begin(); });
}

constexpr int titleLimit = 40;
constexpr int descriptionLimit = 1000;

// One object serves one call and is then gone. What must last between commands is in the page's
// controls and in the window's log work: the key of a new log, the log as it was opened, and the
// attachments. The open functions fill both, serve() hands each command to its method, and save()
// reads the controls back, checks the day and the clearance and writes. The kind chooses the page,
// the range of ids and the attachment list, so the two forms do not disturb each other.
class LogForm {
public:
    LogForm(wux_raw& window, LogFormKind kind) : window{window}, kind{kind} {}

    void openNew(const LessonChoice& choice, const std::wstring& author) const;
    void openStored(const std::wstring& logID) const;
    void serve(int command, void* data) const;

private:
    // The two forms use the same offsets from different first ids. If firstOf gave 1000 for one of
    // them, offset 7 would be control 1007; logFormCommand takes the same base off again.
    int at(int offset) const { return firstOf(kind) + offset; }
    bool editing() const { return kind == LogFormKind::edit; }
    // A reference to the list in the window's log work, so files added or removed by one command
    // are there for the next and for save().
    std::vector<FileAttachment>& attachments() const
    {
        return editing() ? logWorkOf(window).editedAttachments : logWorkOf(window).addedAttachments;
    }
    AttendanceLists::Ids listIds() const;
    AbsenceReasonForm reasonForm() const;
    AttachmentTools attachmentTools() const
    {
        return {.listId = at(formId::attachments),
                .addId = at(formId::addAttachment),
                .removeId = at(formId::removeAttachment)};
    }

    void build() const;
    void addHeader(Rect area) const;
    void addLogTab(Rect area) const;
    void addRegisterTab(Rect area) const;
    void setRegisterVisible(bool visible) const;
    void enableRegister(const void* data) const;
    void keepTimesInOrder(bool startChanged) const;
    void viewClass() const;
    void viewCourse() const;
    void save() const;
    std::optional<CLog::log> readForm(const Action& action) const;

    wux_raw& window;
    LogFormKind kind;
    // The members below depend on the order of declaration: the page's name needs `kind`, and
    // `lists` needs both the page and the ids, which are worked out from `kind`.
    const wux::Page page{window, editing() ? pageName::editLog : pageName::addLog};
    const AttendanceLists lists{page, listIds()};
    // When this is off, the attachment controls are neither built nor filled. The files of a
    // stored log still pass through attachments(), so saving the log does not drop them.
    const bool withAttachments = stateOf(window).logAttachmentsSwitch;
};

AttendanceLists::Ids LogForm::listIds() const
{
    return {.presentCount = at(formId::presentCount),
            .presentList = at(formId::presentList),
            .absentCount = at(formId::absentCount),
            .absentList = at(formId::absentList),
            .viewPresent = at(formId::viewPresent),
            .viewAbsent = at(formId::viewAbsent),
            .toAbsent = at(formId::toAbsent),
            .toPresent = at(formId::toPresent),
            .reason = at(formId::reason)};
}

AbsenceReasonForm LogForm::reasonForm() const
{
    // The reasons page is told where this form keeps the term, class, date and absent list; it
    // gets ids and not the values themselves.
    return {.pageName = editing() ? pageName::editLogReason : pageName::addLogReason,
            .formPageName = page.name(),
            .absentListId = at(formId::absentList),
            .termId = at(formId::term),
            .classId = at(formId::classText),
            .dateId = at(formId::lessonDate),
            .icon = icon::instructorLog,
            .tint = Tint::instructorLog};
}

void LogForm::build() const
{
    const PageHeader header{icon::instructorLog, Tint::instructorLog,
                            editing() ? L"Edit a teaching session log" : L"Add a teaching session log"};
    buildOnce(page, instructorLogPage, header, [this] {
        const Rect area = contentArea(page);
        // Two rows of a caption and a value, each a label high, with one gap between them.
        const Rect band = area.withHeight(2 * (2 * Form::labelHeight) + Form::rowGap);
        addHeader(band);
        const Rect save = Rect::at(area.right - 110, area.bottom - 30, 110, 30);
        // The area is laid out from the bottom up: it ends 14 above the Save button, which leaves
        // room for the edit form's progress bar.
        const Rect details{area.left, band.bottom + Form::rowGap, area.right, save.top - 14};
        const Rect strip = details.withWidth(120);
        const Rect tab{strip.right + margin, details.top, details.right, details.bottom};
        page.addTabControl({.id = at(formId::tabs), .rect = strip, .resize = wux::resize::taller});
        page.addTab(L"Log", L"Manage Instructor Log");
        addLogTab(tab);
        page.addTab(L"Register", L"Manage Student Attendance");
        addRegisterTab(tab);
        // The Save button and the progress bar are added after this, outside both tabs, because
        // they serve the form as a whole.
        page.endTabs();
        // The register was built last, but the form is to open on the log.
        page.showTab(L"Log");
        if (editing())
            page.addProgressBar({.id = at(formId::progress), .rect = save.above(4, 6), .resize = wux::resize::corner});
        page.addButton({.id = at(formId::save),
                        .rect = save,
                        .resize = wux::resize::corner,
                        .caption = L"Save",
                        .tooltip = L"Save the log to the database",
                        .isDefault = true});
    });
}

void LogForm::addHeader(Rect band) const
{
    auto columns = Form::columns(page, band, 4, wux::resize::wider);
    // Class and course are written out here instead of with addValue because they are links on the
    // edit form. On the add form they are plain texts.
    const auto addLink = [&](Form& column, const std::wstring& label, int offset) {
        page.addText({.id = at(offset),
                      .rect = column.row(label, at(offset), Form::labelHeight),
                      .resize = column.resizeRule(),
                      .link = editing()});
    };
    if (editing())
        columns[0].addValue(L"Log ID", at(formId::logID));
    // The edit form starts with the Log ID, which moves the term, class and course one column to
    // the right.
    columns[editing() ? 1 : 0].addValue(L"Term", at(formId::term));
    addLink(columns[editing() ? 2 : 1], L"Class", formId::classText);
    addLink(columns[editing() ? 3 : 2], L"Course", formId::course);
    // The add form has nothing for the last column, so an empty row of the same height is taken
    // there. Without it "Modified By" would stand one row higher than its neighbours.
    if (!editing())
        columns[3].row({}, 0, 2 * Form::labelHeight);
    columns[0].addValue(L"Date Created:", at(formId::created));
    columns[1].addValue(L"Created By:", at(formId::createdBy));
    columns[2].addValue(L"Date Modified:", at(formId::modified));
    columns[3].addValue(L"Modified By:", at(formId::modifiedBy));
}

void LogForm::addLogTab(Rect area) const
{
    constexpr int columnWidth = 270;
    Form left{page, area.withWidth(columnWidth)};
    addCountedEdit(page, {.id = at(formId::title),
                          .rect = left.row(L"Lesson Title", at(formId::title)),
                          .cue = L"e.g. Introduction to Equations",
                          .limit = titleLimit,
                          .refused = CAppState::forbiddenNameChars});
    left.addValue(L"Lesson Date", at(formId::lessonDate));
    page.addTime({.id = at(formId::startTime), .rect = left.row(L"Start Time:", at(formId::startTime))});
    page.addTime({.id = at(formId::endTime), .rect = left.row(L"End Time:", at(formId::endTime))});
    left.addEdit(L"Location",
                 {.id = at(formId::location), .cue = L"e.g. Classroom 4B", .refused = CAppState::forbiddenNameChars});

    constexpr int filesWidth = 220;
    // The description takes what the other columns leave: the full rest of the width without
    // attachments, otherwise 220 and a margin less.
    const Rect text{area.left + columnWidth + margin, area.top,
                    withAttachments ? area.right - filesWidth - margin : area.right, area.bottom};
    Form right{page, text, wux::resize::fill};
    // The row is asked for just to place the caption and learn where the field may start. The
    // field then runs down to a label's height and 4 above the bottom, where the counter stands.
    const Rect edit{text.left, right.row(L"Lesson Description", at(formId::description), 0).top, text.right,
                    text.bottom - Form::labelHeight - 4};
    page.addEdit({.id = at(formId::description),
                  .rect = edit,
                  .resize = wux::resize::fill,
                  .limit = descriptionLimit,
                  .multiLine = true});
    // The counter's id is derived from the edit's id, which is all that showCharsLeft and
    // setCountedText are given. The title gets its counter from addCountedEdit.
    page.addText({.id = counterOf(at(formId::description)),
                  .rect = edit.below(Form::labelHeight, 4),
                  .resize = {0, 100, 100, 0},
                  .tooltip = L"The number of characters left",
                  .alignment = wux::textAlignment::middleRight,
                  .colour = CAppState::clrTextGrey});
    if (!withAttachments)
        return;

    const Rect files{area.right - filesWidth, area.top, area.right, area.bottom};
    const wux::onResize filesRule = wux::resize::right;
    page.addText({.id = labelOf(at(formId::attachments)),
                  .rect = files.withHeight(Form::labelHeight),
                  .resize = filesRule,
                  .text = L"Attachments:",
                  .colour = CAppState::clrTextGrey});
    addTools(page, files.withHeight(toolHeight),
             {{at(formId::addAttachment), icon::add, L"Click to add an attachment"},
              {at(formId::removeAttachment), icon::remove, L"Click to remove the selected attachment(s)"}},
             filesRule);
    addAttachmentList(page, {files.left, files.top + toolHeight + 4, files.right, files.bottom},
                      filesRule + wux::resize::taller, at(formId::attachments), at(formId::viewAttachment),
                      at(formId::removeAttachment));
}

void LogForm::addRegisterTab(Rect area) const
{
    Form toggle{page, area.withWidth(160)};
    toggle.addToggle(
        L"Enable Register",
        {.id = at(formId::enable), .tooltip = L"Select enable the register for this Class in the selected Term"});
    // The lists start below the switch, wherever the toggle's form ended.
    lists.add({area.left, toggle.remainder().top, area.right, area.bottom}, wux::resize::fill);
}

void LogForm::setRegisterVisible(bool visible) const
{
    page.setVisible(lists.controlIds(), visible);
}

void LogForm::openNew(const LessonChoice& choice, const std::wstring& author) const
{
    build();
    // Made once for each opening and sent with each Save from it, so a Save pressed again names
    // the same log and not a second one.
    logWorkOf(window).addedLogID = CLog::makeLogId();
    // The list outlives the form, so the files of the last new log must be removed, also when
    // attachments are switched off.
    attachments().clear();
    if (withAttachments)
        listAttachments(page, at(formId::attachments), {});
    setCountedText(page, at(formId::title), {});
    page.setEditText(at(formId::location), {});
    setCountedText(page, at(formId::description), {});
    // One stamp for both dates, so that a new log is modified at the moment it was created.
    const std::wstring stamp = currentTimeStampText();
    // readForm takes these texts back when it makes the new log, so they are input as well as
    // display.
    for (const auto& [offset, text] : {std::pair{formId::term, choice.day.TermID},
                                       {formId::classText, choice.day.ClassID},
                                       {formId::course, choice.courseText},
                                       {formId::lessonDate, choice.day.LessonDate},
                                       {formId::createdBy, author},
                                       {formId::modifiedBy, author},
                                       {formId::created, stamp},
                                       {formId::modified, stamp}})
        page.setText(at(offset), text);
    // The lesson is proposed for the current hour: at 14:25 the form shows 14:00 to 15:00.
    const int hour = localTimeNow().hour;
    page.setTime(at(formId::startTime), {hour, 0, 0});
    page.setTime(at(formId::endTime), {(hour + 1) % 24, 0, 0});
    // The switch, the lists and their visibility are set together; one of them left from the last
    // log would show a register that this one does not have.
    page.setToggle(at(formId::enable), false);
    lists.clear();
    setRegisterVisible(false);
    page.show();
}

/// An Instructor edits only a log of a course that he or she teaches, and only on the lesson's day. The course is
/// matched by its ID, so that a renamed course leaves its logs to their writers.
bool checkEditClearance(const CAppState& state, const CLog::log& log, std::wstring& error)
{
    // Users in other positions may edit the log whatever its course and day.
    if (!state.userIs(userPosition::instructor))
        return true;
    std::wstring instructorID;
    CClass::Texts courses;
    if (!CUser::readUserInstructorId(state.userName, instructorID, error) ||
        !CClass::readCourseIdsOfInstructor(instructorID, courses, error))
        return false;
    // The courses come as texts with the ID in parentheses, so the ID is taken out of each before
    // it is compared.
    if (std::ranges::none_of(courses, [&](const auto& text) { return textInParentheses(text) == log.CourseID; })) {
        error = L"Your clearance level does not permit access to this feature";
        return false;
    }
    // Both dates are compared as texts, so they must be written in the same format.
    if (todayDateText() != log.LessonDate) {
        error = L"This log is now locked for your clearance level";
        return false;
    }
    return true;
}

void LogForm::openStored(const std::wstring& logID) const
{
    const Action action{page, L"Reading Log Failed"};
    CLog::log log;
    std::wstring courseText;
    bool courseGone = false;
    std::vector<AttendanceRow> rows;
    std::wstring modifier;
    std::wstring error;
    // The reads go into local variables, and the page and the opened log are changed after the
    // last of them has succeeded. A failed opening leaves the form's earlier state as it was.
    if (!CLog::readInstructorLog(logID, log, error))
        return action.fail(error);
    // The read can succeed without finding the log; the record's ID then differs from the one
    // asked for.
    if (log.LogID != logID)
        return action.fail(CLog::logGoneText(logID));
    if (!readLogCourseText(log.CourseID, courseText, courseGone, error))
        return action.fail(error);
    // Its write would be refused: a log is stored only under a course that exists.
    if (courseGone)
        return action.fail(L"The Course " + log.CourseID + L" of the Log " + logID +
                           L" no longer exists: another user deleted it, so the log can no longer be changed. The Log "
                           L"page still shows it.");
    // The clearance comes first, so a user without it is refused before the author and the
    // register are read.
    if (!checkEditClearance(stateOf(window), log, error) || !readAuthor(stateOf(window), modifier, error) ||
        !readAttendanceRows(log.attendance, rows, error))
        return action.fail(error);
    const std::wstring stamp = currentTimeStampText();

    build();
    // The base for the save: readForm starts from a copy of it, and the update compares with it to
    // find what this user changed.
    logWorkOf(window).openedLog = log;
    attachments() = log.attachments;
    if (withAttachments)
        listAttachments(page, at(formId::attachments), log.attachments);
    setCountedText(page, at(formId::title), log.LessonTitle);
    page.setEditText(at(formId::location), log.LessonLocation);
    setCountedText(page, at(formId::description), log.Description);
    // The creator and the creation date are those of the log; the modifier and the stamp are the
    // present user and time, which readForm stores with the changes.
    for (const auto& [offset, text] : {std::pair{formId::logID, log.LogID},
                                       {formId::term, log.TermID},
                                       {formId::classText, log.ClassID},
                                       {formId::course, courseText},
                                       {formId::lessonDate, log.LessonDate},
                                       {formId::createdBy, log.createdBy},
                                       {formId::created, log.dateCreated},
                                       {formId::modifiedBy, modifier},
                                       {formId::modified, stamp}})
        page.setText(at(offset), text);
    page.setTime(at(formId::startTime), timeFromText(log.LessonStartTime));
    page.setTime(at(formId::endTime), timeFromText(log.LessonEndTime));
    // There is no stored switch: a log with attendance entries has its register on, one without
    // has it off.
    page.setToggle(at(formId::enable), !log.attendance.empty());
    lists.show(rows);
    setRegisterVisible(!log.attendance.empty());
    page.show();
    // Told after the page is shown, so that the user has the register before him or her when the
    // message comes.
    tellOfStudentsWithoutRecord(window, rows);
}

/// An Instructor keeps a log only on the lesson's day, which the form checked as it opened: a Save after midnight is
/// refused as the opening would be then.
bool checkLessonDay(const CAppState& state, const CLog::log& log, bool editing, std::wstring& error)
{
    // The rule holds for Instructors alone; for others the day is not looked at.
    if (!state.userIs(userPosition::instructor))
        return true;
    const std::wstring today = todayDateText();
    if (log.LessonDate == today)
        return true;
    // A stored log is told as locked, while for a new one the message names the day on which it
    // could be captured.
    error = editing ? L"This log is now locked for your clearance level"
                    : L"Your current clearance level only permits capturing logs for " + today;
    return false;
}

/// For an Instructor, what his log is stored under besides its class and course: the class while he still leads it or
/// teaches the log's course there, as the class stores that course's text. Nothing for anybody else.
bool readLogClearance(const CAppState& state, const CLog::log& log, const std::wstring& courseText, Parents& clearance,
                      std::wstring& error)
{
    // The function below is given the instructor's ID and fills the one parent that the write has
    // to find unchanged.
    return readInstructorClearance(
        state, clearance, error, [&](const std::wstring& instructorID, Parent& parent, std::wstring& failure) {
            CClass::Texts courses;
            if (!CClass::readCoursesOfClassForInstructor(instructorID, log.ClassID, courses, failure))
                return false;
            // A course that is not his there any more is held by the text that the page shows, which the write then
            // refuses.
            const auto own = std::ranges::find_if(
                courses, [&](const std::wstring& text) { return textInParentheses(text) == log.CourseID; });
            // The class's own text is preferred to the page's because the two can differ: after a
            // renaming the ID still matches where the whole text would not.
            if (!CClass::readCourseClearanceAsParent(log.ClassID, own == courses.end() ? courseText : *own,
                                                     instructorID, parent, failure))
                return false;
            // The message for a write that finds the parent gone. It is prepared here, where the
            // class and the course are known.
            parent.gone = L"Another user gave the Class " + log.ClassID + L" or its Course " + courseText +
                          L" to another instructor meanwhile, and your clearance level does not permit you to keep "
                          L"its logs any more. Nothing is saved.";
            return true;
        });
}

void LogForm::enableRegister(const void* data) const
{
    // Without data there is no new state of the switch to act on.
    if (!data)
        return;
    // The data must point to a bool, the new state of the switch.
    if (!*static_cast<const bool*>(data)) {
        // Switching off drops the attendance that was entered. Switching on again starts from the
        // class list with all students present.
        lists.clear();
        return setRegisterVisible(false);
    }
    const Action action{page, L"Enabling Register Failed"};
    CClass::classInfo record;
    if (std::wstring error; !CClass::readClass(page.text(at(formId::classText)), record, error)) {
        // The switch is set back because there are no students to show. If it stayed on, the form
        // would claim a register that its lists do not hold.
        page.setToggle(at(formId::enable), false);
        return action.fail(error);
    }
    // The students are those of the class as it is now, not as it was when the form was opened.
    lists.show(presentRows(record.students));
    setRegisterVisible(true);
}

/// The start is never after the end: the time that was changed gives way.
void LogForm::keepTimesInOrder(bool startChanged) const
{
    const wux::Time start = page.time(at(formId::startTime)), end = page.time(at(formId::endTime));
    // Seconds are left out of the comparison, so 10:00:30 and 10:00:00 count as equal.
    if (std::pair{start.hour, start.minute} <= std::pair{end.hour, end.minute})
        return;
    // With an end of 10:00, a start changed to 10:30 becomes 10:00; with a start of 10:00, an end
    // changed to 09:45 becomes 10:00. The changed time keeps its own seconds.
    if (startChanged)
        page.setTime(at(formId::startTime), {end.hour, end.minute, start.second});
    else
        page.setTime(at(formId::endTime), {start.hour, start.minute, end.second});
}

void LogForm::viewClass() const
{
    if (const std::wstring classID = page.text(at(formId::classText)); !classID.empty())
        entry::viewClass(window, classID);
}

void LogForm::viewCourse() const
{
    // The page shows the course's name with its ID; the course is opened by the ID, and a text
    // without one does nothing.
    if (const std::wstring courseID = textInParentheses(page.text(at(formId::course))); !courseID.empty())
        entry::viewCourse(window, courseID);
}

std::optional<CLog::log> LogForm::readForm(const Action& action) const
{
    // An edit changes the log as the form read it; a new one belongs where the form's choice put it.
    CLog::log log = editing() ? logWorkOf(window).openedLog
                              : CLog::log{.TermID = page.text(at(formId::term)),
                                          .ClassID = page.text(at(formId::classText)),
                                          .CourseID = textInParentheses(page.text(at(formId::course))),
                                          .LessonDate = page.text(at(formId::lessonDate))};
    // From here the form's fields replace those of the copy. What is not assigned, such as an
    // edited log's ID, creator, year and stream, stays as it was opened.
    log.Description = page.editText(at(formId::description));
    log.LessonTitle = page.editText(at(formId::title));
    log.LessonStartTime = timeToText(page.time(at(formId::startTime)));
    log.LessonEndTime = timeToText(page.time(at(formId::endTime)));
    log.LessonLocation = page.editText(at(formId::location));
    log.attachments = attachments();
    // The name and the time shown since the form was opened.
    log.modifiedBy = page.text(at(formId::modifiedBy));
    log.dateModified = page.text(at(formId::modified));

    std::wstring error;
    // These fields are fixed when the log is first stored. An edited log keeps its own, even if
    // its class has changed programme or stream since.
    if (!editing()) {
        log.createdBy = page.text(at(formId::createdBy));
        log.dateCreated = page.text(at(formId::created));
        CClass::classInfo classRecord;
        if (!CClass::readClass(log.ClassID, classRecord, error))
            return action.refuse(error);
        log.Year = classRecord.classYear;
        log.ProgrammeID = textInParentheses(classRecord.programme);
        log.StreamID = classRecord.stream;
    }

    // A switch that cannot be read must not store the log without its register.
    bool registerOn = false;
    // Asked of the window directly because this call reports a failure, which here has to stop the
    // save.
    if (!window.getToggleButton(page.name(), at(formId::enable), registerOn, error))
        return action.refuse(error);
    // A register that is switched off is stored as an empty list, which openStored reads as off
    // again.
    log.attendance = registerOn ? lists.attendance() : std::vector<AttendanceEntry>{};
    // Worked out from the attendance just set, so it must follow that line and cannot be carried
    // over from the opened log.
    log.AttendanceRatio = attendanceRatio(log.attendance);
    return log;
}

void LogForm::save() const
{
    const Action action{page,
                        L"Saving Log Failed",
                        {at(formId::startTime), at(formId::endTime), at(formId::title), at(formId::location),
                         at(formId::description), at(formId::addAttachment), at(formId::removeAttachment),
                         at(formId::save), backId}};
    // The form is read once, and the checks and the write all work on this copy. The checks of the
    // day and the clearance come before the write, and either of them can end the save with
    // nothing stored.
    auto log = readForm(action);
    if (!log)
        return;
    if (std::wstring error; !checkLessonDay(stateOf(window), *log, editing(), error))
        return action.fail(error);
    Parents clearance;
    if (std::wstring error; !readLogClearance(stateOf(window), *log, page.text(at(formId::course)), clearance, error))
        return action.fail(error);
    if (!editing()) {
        // A new log has no ID from readForm; its key is the one made when the form was opened, so
        // a repeated Save sends the same one.
        if (std::wstring error; !CLog::insertInstructorLogInTerm(*log, logWorkOf(window).addedLogID, error, clearance))
            return action.fail(error);
        // Stored, though the Log page may not list it yet.
        const Message saved{L"Log Saved", L"Log " + log->LogID + L" has been added successfully to the database!"};
        // A list that cannot be read again does not turn the stored log into a failure: the user
        // is told that it is saved, with the reason why it is not shown.
        if (std::wstring error; !relistLogs(window, error))
            showSavedNotShown(window, saved, error);
        else
            notifySuccess(window, saved);
    } else {
        {
            // The bar lives in a block of its own, so it is gone before the success message and
            // before the page is left.
            const ProgressBar progress{page, at(formId::progress)};
            // A reference into the window's log work: what is assigned to it after a clash is the
            // base of the next Save.
            CLog::log& opened = logWorkOf(window).openedLog;
            EditClash<CLog::log> clash;
            if (std::wstring error; !CLog::updateInstructorLog(opened, *log, progress, error, &clash, clearance)) {
                // The form keeps what was typed, and a second Save stores it over what the other user stored. Times
                // that would end before they start are told by the store, or with the time that clashed.
                if (!clash.fields.empty()) {
                    // Must come before `opened` is replaced, since the old base shows which fields
                    // this user changed.
                    auto changed = changedFields(opened, *log, clash.stored);
                    opened = clash.stored;
                    // With no field to name, the error that the store gave stays and is told as it
                    // is.
                    if (!changed.empty()) {
                        // Needs the new base, in which a time that this user left alone still
                        // equals the form's, and may change it further. The refusal is written
                        // after it, so that an added time is named too.
                        addTimeLeftOutOfOrder(opened, *log, changed);
                        error = fieldsChangedMeanwhileText(changed, L"The Log " + opened.LogID);
                    }
                }
                return action.fail(error);
            }
            // The log just saved becomes the base, so that a later Save from this state compares
            // with what is now stored.
            opened = *log;
        }
        window.notX({.title = L"Update Successful",
                     .text = L"Log " + log->LogID + L" has been updated successfully!",
                     .icon = icon::success});
        // The Log page that the user came from shows the log as it was before the save, so it is
        // filled again.
        if (window.previousPage() == pageName::log)
            showSelectedLog(window);
    }
    // Asked again because the steps above may have brought another page to the front, which must
    // not be left in this one's place.
    if (window.currentPage() == page.name())
        page.leave();
}

void LogForm::serve(int command, void* data) const
{
    // The lists get the command first, with its full id, and whatever they handle goes no further.
    // The switch below works with the offset alone.
    if (lists.handle(at(command)))
        return;
    switch (command) {
    case formId::reason: return openAbsenceReasons(window, reasonForm());
    case formId::title:
    case formId::description: return showCharsLeft(page, at(command));
    // The two cases tell which time was changed, since that is the one to give way.
    case formId::startTime: return keepTimesInOrder(true);
    case formId::endTime: return keepTimesInOrder(false);
    case formId::enable: return enableRegister(data);
    case formId::classText: return viewClass();
    case formId::course: return viewCourse();
    case formId::save: return save();
    case formId::addAttachment: return addAttachmentFile(page, attachmentTools(), attachments());
    case formId::removeAttachment: return removeSelectedAttachments(page, attachmentTools(), attachments());
    case formId::viewAttachment: return openSelectedAttachment(page, at(formId::attachments), attachments());
    // The list also reports events other than a double click; those are ignored here.
    case formId::attachments:
        if (wux::isDoubleClick(data))
            openSelectedAttachment(page, at(formId::attachments), attachments());
        return;
    }
}

} // namespace

void openAddLog(wux_raw& window, const LessonChoice& choice, const std::wstring& author)
{
    LogForm{window, LogFormKind::add}.openNew(choice, author);
}

void openEditLog(wux_raw& window, const std::wstring& logID)
{
    LogForm{window, LogFormKind::edit}.openStored(logID);
}

void logFormCommand(wux_raw& window, LogFormKind kind, int command, void* data)
{
    // Turns the control's id into an offset shared by both forms, so serve() needs one switch for
    // the two pages.
    LogForm{window, kind}.serve(command - firstOf(kind), data);
}
