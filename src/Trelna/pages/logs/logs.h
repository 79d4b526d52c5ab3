#pragma once

#include "Trelna/pages/common/absence_reasons.h"
#include "Trelna/pages/common/attachment_list.h"
#include "Trelna/pages/common/attendance_lists.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/teaching_logs.h"

#include <algorithm>

// The teaching logs: the Log page, where the logs of a lesson day are found and read, and the forms that add and edit
// one, with its register and its attachment.

namespace id {
enum : int {
    // Log
    open = entry::instructorLog.command,
    refresh,
    year,
    term,
    classBox,
    course,
    date,
    outsideTerm,
    add,
    edit,
    remove,
    logList,
    exportPdf,
    print,
    preview,
    shownTerm,
    shownClass,
    shownCourse,
    shownModified,
    shownModifiedBy,
    shownCreated,
    shownCreatedBy,
    tabs,
    title,
    lessonDate,
    startTime,
    endTime,
    location,
    description,
    attachments,
    viewAttachment,
    registerState,
    presentCount,
    presentList,
    absentCount,
    absentList,
    viewPresent,
    viewAbsent,
    lastOfLog,
};
} // namespace id

/// The controls of the Add Log and the Edit Log form, each page's ids counted from its own first.
namespace formId {
enum : int {
    logID,
    term,
    classText,
    course,
    created,
    createdBy,
    modified,
    modifiedBy,
    tabs,
    title,
    lessonDate,
    startTime,
    endTime,
    location,
    description,
    attachments,
    addAttachment,
    removeAttachment,
    viewAttachment,
    save,
    progress,
    enable,
    presentCount,
    presentList,
    absentCount,
    absentList,
    viewPresent,
    viewAbsent,
    toAbsent,
    toPresent,
    reason,
    count,
};
} // namespace formId

enum class LogFormKind { add, edit };

constexpr int firstOf(LogFormKind kind)
{
    return kind == LogFormKind::add ? int{id::lastOfLog} : int{id::lastOfLog} + int{formId::count};
}

namespace pageName {
inline const std::wstring log = L"Log";
inline const std::wstring addLog = L"Add Log";
inline const std::wstring editLog = L"Edit Log";
inline const std::wstring addLogReason = L"Add Log - Absence Reason";
inline const std::wstring editLogReason = L"Edit Log - Absence Reason";
inline const std::wstring logPreview = L"Instructor Log - Print Preview";
} // namespace pageName

/// What the log pages keep between commands: the files of the log on show and of each form, and the key of the log
/// that the Add Log form is open for.
struct LogWork {
    std::vector<FileAttachment> shownAttachments;
    std::vector<FileAttachment> addedAttachments;
    std::vector<FileAttachment> editedAttachments;
    /// Made as the form opens and sent with each of its Saves, so that a Save pressed again after its reply was lost
    /// finds the log that the first one stored.
    std::wstring addedLogID;
    /// The log as the Edit Log form read it, or last saved it: a save writes only what the user changed since.
    CLog::log openedLog;
};

inline LogWork& logWorkOf(wux_raw& window)
{
    return stateOf(window).working<LogWork>();
}

/// "3 Students present" and the like, for a log's register that is on show.
inline const AttendanceLists::Ids shownLogListIds{.presentCount = id::presentCount,
                                                  .presentList = id::presentList,
                                                  .absentCount = id::absentCount,
                                                  .absentList = id::absentList,
                                                  .viewPresent = id::viewPresent,
                                                  .viewAbsent = id::viewAbsent};

/// A log keeps the lines of students whose records are gone, so that a save stores them again, and its pages show them
/// by their Student ID alone. They name those students once for each showing.
void tellOfStudentsWithoutRecord(wux_raw& window, const std::vector<AttendanceRow>& rows);

/// The course as a log's pages show it, "Mathematics (MATH)"; `gone` where it has no record any more, and then it is
/// shown by its ID alone.
bool readLogCourseText(const std::wstring& courseID, std::wstring& text, bool& gone, std::wstring& error);

/// What the Log page's filters choose, as a form is opened from it.
struct LessonChoice {
    CLog::lessonDay day;
    std::wstring courseText; ///< "Mathematics (MATH)"
};

// The pages' commands

void openLogPage(wux_raw& window);
void logPageCommand(wux_raw& window, int command, void* data);
/// Lists the logs of the Log page's choice again; the caller tells of a failure.
bool relistLogs(wux_raw& window, std::wstring& error);
void showSelectedLog(wux_raw& window);

void openAddLog(wux_raw& window, const LessonChoice& choice, const std::wstring& author);
void openEditLog(wux_raw& window, const std::wstring& logID);
void logFormCommand(wux_raw& window, LogFormKind kind, int command, void* data);

void exportLog(wux_raw& window, const CLog::log& log);
void printLogs(wux_raw& window, const std::vector<CLog::log>& logs);
void previewLog(wux_raw& window, const CLog::log& log);
