#pragma once

#include "Trelna/tables/attachments.h"
#include "Trelna/tables/attendance.h"
#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/common/results.h"
#include "Trelna/tables/common/stamps.h"

#include <map>

/// The teaching-session logs: one for each lesson that an instructor has taught.
class CLog {
public:
    using student = AttendanceEntry;
    using studentStatus = AttendanceStatus;
    using attachment = FileAttachment;

    struct log : ChangeStamps {
        std::wstring LogID;
        std::wstring LogNumber; ///< Within its lesson day, from 1.
        std::wstring Year;
        std::wstring TermID;
        std::wstring ProgrammeID;
        std::wstring StreamID;
        std::wstring ClassID;
        std::wstring Description;
        std::wstring Category;
        std::wstring CourseID;
        std::wstring LessonTitle;
        std::wstring LessonDate;
        std::wstring LessonStartTime;
        std::wstring LessonEndTime;
        std::wstring LessonLocation;
        std::vector<attachment> attachments;
        std::vector<student> attendance;
        std::wstring AttendanceRatio;

        bool operator==(const log&) const = default;
    };

    struct logSummary {
        std::wstring LogID;
        std::wstring LessonTitle;
        std::wstring LessonDate;

        bool operator==(const logSummary&) const = default;
    };

    /// Logs are listed and numbered by these five. A day with an empty one has no logs.
    struct lessonDay {
        std::wstring Year;
        std::wstring TermID;
        std::wstring ClassID;
        std::wstring CourseID;
        std::wstring LessonDate;
    };

    /// "LOG-" and ten characters: the key of a new log, which its form makes once as it opens.
    static std::wstring makeLogId();

    /// Stores the log under `logID`, the key that its form made (a new one when it is empty), with the number after
    /// its day's highest as it is stored. A log that a Save whose reply was lost stored under that key already is not
    /// stored again: it takes the record's lesson fields, register, attachments and modification stamp, as an update
    /// would, and keeps its number. One request. The record gets the key and the stored number; after a failure it is
    /// as it was, and its own key and number are never used.
    static bool insertInstructorLog(log& record, const std::wstring& logID, std::wstring& error);

    /// The same, and a new log only while its term holds its day, checked in the step that stores it on the term's
    /// dates as they are stored then: where another user moved them so that the day lies outside, nothing is stored,
    /// and it fails, giving the term's dates. Only while the `clearance` exists too, such as an Instructor's to teach
    /// the course in the class, and while the class still lists each student of the register.
    static bool insertInstructorLogInTerm(log& record, const std::wstring& logID, std::wstring& error,
                                          const Parents& clearance = {});

    /// Writes what the user changed from `opened`, the log as the form read it, to `edited`, with the modification
    /// stamp, into the row as it is stored; the register is one field. A log stays in its lesson day, and keeps its
    /// number, its category and its creation stamp. It is written only while it, its term, its class, its course and
    /// the `clearance` exist, while its term holds its day as the term is stored then, while the class lists each
    /// student that the register did not list as the form opened, and while it starts no later
    /// than it ends as it is written, with a time that another user changed meanwhile and this user left; see
    /// saveStoredUnder, which fills `clash` where given, also where the times would not keep their order.
    static bool updateInstructorLog(const log& opened, const log& edited, const Progress& progress, std::wstring& error,
                                    EditClash<log>* clash = nullptr, const Parents& clearance = {});

    /// The hour (0 to 23) and the minute of a lesson's time as it is stored ("09:30 AM"). Hour 0 is written "00"
    /// rather than "12", and "12:30 AM" reads back as 12:30: stored logs hold both. What cannot be read stays 0.
    static std::pair<int, int> hourAndMinute(const std::wstring& text);

    /// A lesson's stored time as the log's form shows it, on the 24-hour clock: "14:30" for "02:30 PM".
    static std::wstring timeAsShown(const std::wstring& text);

    static bool deleteInstructorLog(const std::wstring& logID, std::wstring& error);

    /// The logs as they are stored now, by their keys, as a delete that the user is asked about takes them. A key
    /// without a log is left out.
    using LogsAsRead = std::map<std::wstring, Rows>;
    static bool readLogsAsStored(const std::vector<std::wstring>& logIDs, LogsAsRead& read, std::wstring& error);

    /// Deletes each log only while it holds just what was read; one that another client changed meanwhile stays, and
    /// `kept` names it. It goes on after a failure and gives the last one's text.
    static bool deleteLogsAsRead(const LogsAsRead& read, std::vector<std::wstring>& kept, std::wstring& error);

    /// That the log has gone, and what to do.
    static std::wstring logGoneText(const std::wstring& logID);

    /// With an empty ID, or before the first log is stored, it succeeds and leaves the record as it was.
    static bool readInstructorLog(const std::wstring& logID, log& record, std::wstring& error);

    static bool readInstructorLogList(const lessonDay& day, std::vector<logSummary>& logs, std::wstring& error);
    static bool readInstructorLogIds(const lessonDay& day, std::vector<std::wstring>& logIDs, std::wstring& error);

private:
    static bool storeLog(log& record, const std::wstring& logID, bool inItsTerm, const Parents& clearance,
                         std::wstring& error);
};

/// Drops the earlier version of the table. Its logs are not carried over.
bool upgradeInstructorLogTable(std::wstring& error);
