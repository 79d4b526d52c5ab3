// The Log page: the logs of one lesson day of a class's course, and the one picked in the list with its register.

#include "Trelna/core/texts.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/teaching_filter.h"
#include "Trelna/pages/logs/logs.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/terms.h"
#include "platform/system/dates.h"

using wux::Rect;

namespace {

const std::vector<int> listTools{id::add, id::edit, id::remove};
const std::vector<int> filterControls{id::year, id::term, id::classBox, id::course, id::add, id::edit, id::remove};

struct Shown {
    int id;
    const wchar_t* label;
};

constexpr Shown stamps[]{
    {id::shownModified, L"Date Modified:"},
    {id::shownModifiedBy, L"Modified By:"},
    {id::shownCreated, L"Date Created:"},
    {id::shownCreatedBy, L"Created By:"},
};

constexpr Shown lessonTexts[]{
    {id::title, L"Lesson Title"}, {id::lessonDate, L"Lesson Date"}, {id::startTime, L"Start Time:"},
    {id::endTime, L"End Time:"},  {id::location, L"Location"},
};

class LogPage {
public:
    explicit LogPage(wux_raw& window)
        : window{window}, filter{page,
                                 {.year = id::year, .term = id::term, .classBox = id::classBox, .course = id::course},
                                 {.busyControls = filterControls,
                                  .hideDetails = [this] { setDetailsVisible(false); },
                                  .listRecords = [this] { listLogs(); }}}
    {
    }

    void open() const;
    void serve(int command, void* data) const;
    void listLogs() const;
    /// The same, where the caller tells of a failure.
    bool relist(std::wstring& error) const;
    void showSelected() const;

private:
    void addControls() const;
    void addDetails(Rect area) const;
    void setDetailsVisible(bool visible) const;
    void updateOutsideTermMark() const;
    /// The lesson day of the filters. The year and the term are asked for; without a class or a course, it is none.
    std::optional<LessonChoice> requireDay(const Action& action) const;
    void showLog(const CLog::log& log, const std::wstring& courseText, const std::vector<AttendanceRow>& rows) const;
    void openLink(int link) const;
    void addLog() const;
    void editSelected() const;
    void deleteSelected() const;
    std::optional<CLog::log> readSelectedLog(const Action& action) const;
    void printSelected() const;

    wux_raw& window;
    const wux::Page page{window, pageName::log};
    const TeachingFilter filter;
    const AttendanceLists lists{page, shownLogListIds};
    const bool withAttachments = stateOf(window).logAttachmentsSwitch;
};

void LogPage::open() const
{
    const PageHeader header{icon::instructorLog, Tint::instructorLog, L"Manage teaching session logs", id::refresh};
    buildOnce(page, instructorLogPage, header, [this] { addControls(); });
    page.show();
}

void LogPage::addControls() const
{
    const CAppState& state = stateOf(window);
    const Rect area = contentArea(page);
    const Rect left = area.withWidth(260);
    Form form{page, left};
    filter.add(form);
    const Rect dateRow = form.row(L"Lesson Date", id::date);
    page.addDate({.id = id::date, .rect = dateRow.withWidth(130)});
    page.addImage({.id = id::outsideTerm,
                   .rect = {dateRow.left + 136, dateRow.top, dateRow.right, dateRow.bottom},
                   .icon = icon::attention,
                   .caption = L"Outside Term",
                   .iconSize = CAppState::smallIconSize,
                   .colour = CAppState::clrOrange});

    const Rect tools = form.remainder().withHeight(toolHeight);
    std::vector<Tool> buttons{{id::add, icon::add, L"Click to add a new log"},
                              {id::edit, icon::edit, L"Click to edit the selected log"}};
    std::vector<wux::contextMenuItem> menu{{id::edit, L"Edit Log", icon::menuEdit}};
    if (state.mayManageRecords()) {
        buttons.push_back({id::remove, icon::remove, L"Click to delete the selected log(s)"});
        menu.push_back({id::remove, L"Delete Log", icon::menuDelete});
    }
    menu.insert(menu.end(), {wux::menuSeparator,
                             {id::print, L"Print", icon::menuPrint},
                             {id::preview, L"Preview Log", icon::menuView},
                             {id::exportPdf, L"Export to PDF", icon::menuPdf}});
    addTools(page, tools, buttons);
    addDetails(addRecordList(page, area, left, tools,
                             {.id = id::logList,
                              .columns = {numberColumn, {L"Date", 100}, {L"Lesson Title", 150}, {L"Log ID", 130}},
                              .keyColumn = L"Log ID",
                              .menu = menu}));
    page.setVisible(id::outsideTerm, false);
    setDetailsVisible(false);
}

void LogPage::addDetails(Rect area) const
{
    constexpr int stampsWidth = 300;
    Form lesson{page, area.withWidth(area.width() - stampsWidth - margin)};
    lesson.addValue(L"Term", id::shownTerm);
    page.addText({.id = id::shownClass, .rect = lesson.row(L"Class", id::shownClass, Form::labelHeight), .link = true});
    page.addText(
        {.id = id::shownCourse, .rect = lesson.row(L"Course", id::shownCourse, Form::labelHeight), .link = true});
    Rect line{area.right - stampsWidth, area.top, area.right, area.top + Form::labelHeight};
    for (const auto& [valueId, label] : stamps) {
        page.addText({.id = labelOf(valueId),
                      .rect = line.withWidth(100),
                      .resize = wux::resize::right,
                      .text = label,
                      .colour = CAppState::clrTextGrey});
        page.addText({.id = valueId,
                      .rect = {line.left + 104, line.top, line.right, line.bottom},
                      .resize = wux::resize::right});
        line = line.moved(0, Form::labelHeight + 2);
    }

    const int top = std::max(lesson.remainder().top, line.top) + 4;
    const Rect tabArea{area.left, top, area.right, area.bottom};
    const Rect strip = tabArea.withWidth(120);
    const Rect tab{strip.right + margin, tabArea.top, tabArea.right, tabArea.bottom};
    page.addTabControl({.id = id::tabs, .rect = strip, .resize = wux::resize::taller});
    page.addTab(L"Log", L"View Instructor Log");
    constexpr int textsWidth = 170;
    Form texts{page, tab.withWidth(textsWidth)};
    for (const auto& [valueId, label] : lessonTexts)
        texts.addValue(label, valueId);
    constexpr int filesWidth = 160;
    const Rect description{tab.left + textsWidth + margin, tab.top,
                           withAttachments ? tab.right - filesWidth - margin : tab.right, tab.bottom};
    Form text{page, description, wux::resize::fill};
    page.addEdit({.id = id::description,
                  .rect = {description.left, text.row(L"Lesson Description", id::description, 0).top, description.right,
                           description.bottom},
                  .resize = wux::resize::fill,
                  .readOnly = true,
                  .multiLine = true});
    if (withAttachments) {
        Form files{page, {tab.right - filesWidth, tab.top, tab.right, tab.bottom}, wux::resize::right};
        const Rect list = files.row(L"Attachments:", id::attachments, 0);
        addAttachmentList(page, {list.left, list.top, list.right, tab.bottom}, wux::resize::right + wux::resize::taller,
                          id::attachments, id::viewAttachment, 0);
    }
    page.addTab(L"Register", L"Manage Student Attendance");
    Form state{page, tab.withWidth(250)};
    state.addValue({}, id::registerState);
    lists.add({tab.left, state.remainder().top, tab.right, tab.bottom}, wux::resize::fill);
    page.endTabs();
    page.showTab(L"Log");
}

void LogPage::setDetailsVisible(bool visible) const
{
    std::vector<int> details{id::shownTerm,   id::shownClass,           id::shownCourse,  id::tabs,
                             id::description, labelOf(id::description), id::registerState};
    for (const auto& shown : stamps)
        details.insert(details.end(), {shown.id, labelOf(shown.id)});
    for (const auto& shown : lessonTexts)
        details.insert(details.end(), {shown.id, labelOf(shown.id)});
    details.insert(details.end(), {labelOf(id::shownTerm), labelOf(id::shownClass), labelOf(id::shownCourse)});
    if (withAttachments)
        details.insert(details.end(), {id::attachments, labelOf(id::attachments)});
    page.setVisible(details, visible);
    // The lists stay hidden with the rest, and come back only with a register.
    if (!visible)
        page.setVisible(lists.controlIds(), false);
}

/// Marks a lesson date outside the chosen term. A term that cannot be read leaves the mark off without a word.
void LogPage::updateOutsideTermMark() const
{
    page.setVisible(id::outsideTerm, false);
    const std::wstring termID = page.comboText(id::term);
    if (termID.empty())
        return;
    bool inTerm = false;
    CTerm::term term;
    if (std::wstring error; CTerm::checkDateInTerm(termID, page.date(id::date), inTerm, term, error) && !inTerm)
        page.setVisible(id::outsideTerm, true);
}

std::optional<LessonChoice> LogPage::requireDay(const Action& action) const
{
    const ClassChoice choice = filter.choice();
    if (choice.year.empty())
        return action.refuse(L"Please select the year");
    if (choice.termID.empty())
        return action.refuse(L"Please select the term");
    if (choice.classID.empty() || choice.courseText.empty())
        return std::nullopt;
    return LessonChoice{{.Year = choice.year,
                         .TermID = choice.termID,
                         .ClassID = choice.classID,
                         .CourseID = textInParentheses(choice.courseText),
                         .LessonDate = dateToText(page.date(id::date))},
                        choice.courseText};
}

void LogPage::listLogs() const
{
    const Action action{page, L"Listing Logs Failed", filterControls};
    setDetailsVisible(false);
    const auto choice = requireDay(action);
    if (!choice)
        return;
    if (std::wstring error; !relist(error))
        return action.fail(error);
}

bool LogPage::relist(std::wstring& error) const
{
    setDetailsVisible(false);
    const ClassChoice choice = filter.choice();
    const CLog::lessonDay day{.Year = choice.year,
                              .TermID = choice.termID,
                              .ClassID = choice.classID,
                              .CourseID = textInParentheses(choice.courseText),
                              .LessonDate = dateToText(page.date(id::date))};
    std::vector<CLog::logSummary> logs;
    if (!CLog::readInstructorLogList(day, logs, error))
        return false;
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& log : logs)
        rows.push_back({log.LessonDate, log.LessonTitle, log.LogID});
    page.fillList(id::logList, rows);
    return true;
}

void LogPage::showSelected() const
{
    const Action action{page, L"Reading Log Failed"};
    setDetailsVisible(false);
    const auto logID = singleKey(action, id::logList, L"Log");
    if (!logID || logID->empty())
        return;
    CLog::log log;
    std::wstring courseText;
    bool courseGone = false;
    std::vector<AttendanceRow> rows;
    std::wstring error;
    if (!CLog::readInstructorLog(*logID, log, error) ||
        !readLogCourseText(log.CourseID, courseText, courseGone, error) ||
        !readAttendanceRows(log.attendance, rows, error))
        return action.fail(error);
    showLog(log, courseText, rows);
    tellOfStudentsWithoutRecord(window, rows);
}

void LogPage::showLog(const CLog::log& log, const std::wstring& courseText,
                      const std::vector<AttendanceRow>& rows) const
{
    for (const auto& [valueId, text] : {std::pair{id::shownTerm, log.TermID},
                                        {id::shownClass, log.ClassID},
                                        {id::shownCourse, courseText},
                                        {id::shownModified, log.dateModified},
                                        {id::shownModifiedBy, log.modifiedBy},
                                        {id::shownCreated, log.dateCreated},
                                        {id::shownCreatedBy, log.createdBy},
                                        {id::title, log.LessonTitle},
                                        {id::lessonDate, log.LessonDate},
                                        {id::startTime, log.LessonStartTime},
                                        {id::endTime, log.LessonEndTime},
                                        {id::location, log.LessonLocation}})
        page.setText(valueId, text);
    page.setEditText(id::description, log.Description);
    logWorkOf(window).shownAttachments = log.attachments;
    if (withAttachments)
        listAttachments(page, id::attachments, log.attachments);
    lists.show(rows);
    const bool withRegister = !log.attendance.empty();
    page.setText(id::registerState, withRegister ? L"Register enabled" : L"Register disabled in this log");
    setDetailsVisible(true);
    page.setVisible(lists.controlIds(), withRegister);
}

void LogPage::openLink(int link) const
{
    const bool isClass = link == id::shownClass;
    const Action action{page, isClass ? L"Viewing Class Failed" : L"Viewing Course Failed", listTools};
    const std::wstring text = page.text(link);
    const std::wstring key = isClass ? text : textInParentheses(text);
    if (!key.empty())
        (isClass ? entry::viewClass : entry::viewCourse)(window, key);
}

void LogPage::addLog() const
{
    const Action action{page, L"Adding Log Failed", listTools};
    const CAppState& state = stateOf(window);
    const bool instructor = state.userIs(userPosition::instructor);
    const ClassChoice choice = filter.choice();
    if (choice.year.empty())
        return action.fail(L"Please select the year");
    const LocalTime now = localTimeNow();
    if (instructor && choice.year != std::to_wstring(now.date.year))
        return action.fail(L"Your current clearance level only permits capturing logs for the current Year");
    const Date date = page.date(id::date);
    const std::wstring today = todayDateText();
    if (instructor && dateToText(date) != today)
        return action.fail(L"Your current clearance level only permits capturing logs for " + today);
    if (choice.termID.empty())
        return action.fail(L"Please select the term");
    if (!isDateNotAfter(date, now.date))
        return action.fail(L"Entering log for date beyond " + today + L" not currently permitted");
    std::wstring error;
    bool inTerm = false;
    CTerm::term term;
    if (!CTerm::checkDateInTerm(choice.termID, date, inTerm, term, error))
        return action.fail(error);
    if (!inTerm)
        return action.fail(L"The selected date is outside the selected Term/Semester. Valid range is from " +
                           term.termStart + L" to " + term.termEnd);
    if (choice.classID.empty())
        return action.fail(L"Please select the Class");
    if (choice.courseText.empty())
        return action.fail(L"Please select the Course");
    std::wstring author;
    if (!readAuthor(state, author, error))
        return action.fail(error);
    openAddLog(window,
               {{.Year = choice.year,
                 .TermID = choice.termID,
                 .ClassID = choice.classID,
                 .CourseID = textInParentheses(choice.courseText),
                 .LessonDate = dateToText(date)},
                choice.courseText},
               author);
}

void LogPage::editSelected() const
{
    const Action action{page, L"Editing Log Failed", listTools};
    if (const auto logID = singleKey(action, id::logList, L"Log"); logID && !logID->empty())
        openEditLog(window, *logID);
}

void LogPage::deleteSelected() const
{
    const Action action{page, L"Deleting Log Failed", listTools};
    const auto choice = requireDay(action);
    if (!choice)
        return;
    const auto logIDs = someKeys(action, id::logList, L"log");
    if (logIDs.empty())
        return;
    const bool one = logIDs.size() == 1;
    // The logs as the user is asked about them: one that another user changes while the question is open stays.
    CLog::LogsAsRead asked;
    std::wstring error;
    if (!CLog::readLogsAsStored(logIDs, asked, error))
        return action.fail(error);
    if (!confirm(window, {L"Delete Log", one ? L"Are you sure you would like to delete the Log?"
                                             : L"Are you sure you would like to delete the Logs?"}))
        return;
    std::vector<std::wstring> after, kept;
    if (!CLog::deleteLogsAsRead(asked, kept, error))
        return action.fail(error);
    if (!CLog::readInstructorLogIds(choice->day, after, error))
        return action.fail(error);
    // Each chosen log that the lesson day no longer holds counts as deleted, also one that had gone since the list was
    // read, such as one whose delete was sent before and whose reply never came; a log that another user adds to the
    // day meanwhile does not hide one that went.
    const auto deleted = static_cast<std::size_t>(std::ranges::count_if(
        logIDs, [&](const std::wstring& logID) { return std::ranges::find(after, logID) == after.end(); }));
    if (deleted > 0) {
        listLogs();
        if (kept.empty()) {
            const bool oneFewer = deleted == 1;
            return showSuccess(window, oneFewer
                                           ? Message{L"Log Deleted", L"The Log has been deleted successfully!"}
                                           : Message{L"Logs Deleted", L"The Logs have been deleted successfully!"});
        }
    }
    std::wstring text;
    for (const auto& logID : kept)
        text += (text.empty() ? L"" : L"\n") + (L"The Log " + logID) +
                L" was changed by another user while you were asked, so it is kept: look at it again, and delete it "
                L"then if you still wish.";
    if (!text.empty())
        action.fail(deleted > 0 ? text + L"\nThe other selected logs have been deleted." : text);
}

std::optional<CLog::log> LogPage::readSelectedLog(const Action& action) const
{
    const auto logID = singleKey(action, id::logList, L"Log");
    if (!logID || logID->empty())
        return std::nullopt;
    CLog::log log;
    if (std::wstring error; !CLog::readInstructorLog(*logID, log, error))
        return action.refuse(error);
    if (log.LogID != *logID)
        return action.refuse(CLog::logGoneText(*logID));
    return log;
}

void LogPage::printSelected() const
{
    const Action action{page, L"Printing Log Failed", listTools};
    const auto logIDs = someKeys(action, id::logList, L"log");
    if (logIDs.empty())
        return;
    // The logs read before a failure are printed all the same.
    std::vector<CLog::log> logs;
    for (const auto& logID : logIDs) {
        CLog::log log;
        if (std::wstring error; !CLog::readInstructorLog(logID, log, error)) {
            action.fail(error);
            break;
        }
        logs.push_back(std::move(log));
    }
    printLogs(window, logs);
}

void LogPage::serve(int command, void* data) const
{
    if (lists.handle(command))
        return;
    switch (command) {
    case id::refresh: return listLogs();
    case id::year: filter.yearChosen(); return updateOutsideTermMark();
    case id::term: updateOutsideTermMark(); return filter.termChosen();
    case id::classBox: return filter.classChosen(data);
    case id::course: return filter.courseChosen(data);
    case id::date: updateOutsideTermMark(); return listLogs();
    case id::logList: return opensRecord(window, data) ? showSelected() : void();
    case id::shownClass:
    case id::shownCourse: return openLink(command);
    case id::add: return addLog();
    case id::edit: return editSelected();
    case id::remove: return deleteSelected();
    case id::print: return printSelected();
    case id::exportPdf:
        if (const auto log = readSelectedLog({page, L"Exporting PDF Failed", listTools}))
            exportLog(window, *log);
        return;
    case id::preview:
        if (const auto log = readSelectedLog({page, L"Printing Log Failed", listTools}))
            previewLog(window, *log);
        return;
    case id::viewAttachment: return openSelectedAttachment(page, id::attachments, logWorkOf(window).shownAttachments);
    case id::attachments:
        if (wux::isDoubleClick(data))
            openSelectedAttachment(page, id::attachments, logWorkOf(window).shownAttachments);
        return;
    }
}

} // namespace

void openLogPage(wux_raw& window)
{
    LogPage{window}.open();
}

void logPageCommand(wux_raw& window, int command, void* data)
{
    LogPage{window}.serve(command, data);
}

bool relistLogs(wux_raw& window, std::wstring& error)
{
    return LogPage{window}.relist(error);
}

void showSelectedLog(wux_raw& window)
{
    LogPage{window}.showSelected();
}

bool readLogCourseText(const std::wstring& courseID, std::wstring& text, bool& gone, std::wstring& error)
{
    std::vector<CCourse::course> courses;
    if (!CCourse::readCourses({courseID}, courses, error))
        return false;
    gone = courses.empty();
    text = gone ? L"No course record any more (" + courseID + L")"
                : courses.front().courseName + L" (" + courses.front().courseID + L")";
    return true;
}

void tellOfStudentsWithoutRecord(wux_raw& window, const std::vector<AttendanceRow>& rows)
{
    std::vector<std::wstring> gone;
    for (const AttendanceRow& row : rows)
        if (!row.recorded)
            gone.push_back(row.studentID);
    if (gone.empty())
        return;
    std::wstring listed;
    for (std::size_t at = 0; at < gone.size(); ++at)
        listed += (at == 0 ? L"" : at + 1 == gone.size() ? L" and " : L", ") + gone[at];
    const bool one = gone.size() == 1;
    window.msgBox({.title = L"Students Without a Record",
                   .text = L"The register of this log lists " + listed + L", who " + (one ? L"has" : L"have") +
                           L" no student record any more: another user deleted " + (one ? L"it" : L"them") +
                           L". The register shows " + (one ? L"this student" : L"them") +
                           L" by Student ID alone, and the log keeps " + (one ? L"the line" : L"their lines") +
                           L" when it is saved.",
                   .icon = icon::attention});
}
