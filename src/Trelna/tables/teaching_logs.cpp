#include "Trelna/tables/teaching_logs.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/stamp_columns.h"
#include "Trelna/tables/common/table.h"
#include "Trelna/tables/stored_under.h"
#include "Trelna/tables/terms.h"

#include <cwchar>

namespace {

using Log = CLog::log;

const Table<Log> logTable{"InstructorLog",
                          "02",
                          {
                              key("LogID", &Log::LogID),
                              required("LogNumber", &Log::LogNumber),
                              required("Year", &Log::Year),
                              required("TermID", &Log::TermID),
                              required("ProgrammeID", &Log::ProgrammeID),
                              required("StreamID", &Log::StreamID),
                              required("ClassID", &Log::ClassID),
                              optional("Description", &Log::Description),
                              optional("Category", &Log::Category),
                              required("CourseID", &Log::CourseID),
                              optional("LessonTitle", &Log::LessonTitle),
                              required("LessonDate", &Log::LessonDate),
                              required("LessonStartTime", &Log::LessonStartTime),
                              required("LessonEndTime", &Log::LessonEndTime),
                              required("LessonLocation", &Log::LessonLocation),
                              required("Attachments", storedList(&Log::attachments)),
                              optional("Attendance", storedList(&Log::attendance)),
                              optional("AttendanceRatio", &Log::AttendanceRatio),
                              stampColumns<Log>(),
                              spares("Other", 1, 10),
                          }};

/// What a log's form may change once the log is stored.
const std::vector<std::string> editedColumns{"LessonTitle", "LessonLocation", "LessonStartTime", "LessonEndTime",
                                             "Description", "ModifiedBy",     "DateModified",    "AttendanceRatio",
                                             "Attendance",  "Attachments"};

/// The same as a form changes them: the attendance is one field, with the ratio that follows from it.
const std::vector<FormField> editedFields{{"LessonTitle"},   {"LessonLocation"}, {"LessonStartTime"},
                                          {"LessonEndTime"}, {"Description"},    {"Attendance", "AttendanceRatio"},
                                          {"Attachments"}};
const std::vector<std::string> editedStamps{"ModifiedBy", "DateModified"};

const RawTable oldLogTable{{"InstructorLog01"}, MissingTable::isEmpty};

bool isIncomplete(const CLog::lessonDay& day)
{
    return day.Year.empty() || day.TermID.empty() || day.ClassID.empty() || day.CourseID.empty() ||
           day.LessonDate.empty();
}

Where ofDay(const CLog::lessonDay& day)
{
    return {{"Year", day.Year},
            {"TermID", day.TermID},
            {"ClassID", day.ClassID},
            {"CourseID", day.CourseID},
            {"LessonDate", day.LessonDate}};
}

/// Adds the place in the class of each student of the register whom `before` did not list, as what the log is stored
/// under: a register read from the class lists only students whom the class still lists as it is stored.
void holdPlacesOf(const std::vector<CLog::student>& attendance, const std::vector<CLog::student>& before,
                  const std::wstring& classID, Parents& parents)
{
    for (const CLog::student& line : attendance) {
        if (std::ranges::any_of(before, [&](const CLog::student& was) { return was.studentID == line.studentID; }))
            continue;
        Parent place = CClass::placeOf(line.studentID, classID);
        place.gone = goneText(place) +
                     L". Nothing is saved: turn the register off and on again to list the class as it "
                     L"is now.";
        parents.push_back(std::move(place));
    }
}

/// Adds what an edit of the log is stored under for its day to lie in its term: the term's dates as they are stored
/// now, which must hold the day. A term that has gone is left to the write, which names it.
bool holdDayInTerm(const CLog::log& log, Parents& parents, std::wstring& error)
{
    CTerm::term term;
    bool inTerm = false;
    std::wstring reason;
    if (log.TermID.empty())
        return true;
    if (!CTerm::checkDateInTerm(log.TermID, storedDate(log.LessonDate), inTerm, term, reason))
        return reason == goneText(CTerm::asParent(log.TermID)) || fail(error, reason);
    if (!inTerm)
        return fail(error, L"The Lesson Date " + log.LessonDate + L" of the Log " + log.LogID +
                               L" is outside its Term/Semester " + log.TermID +
                               L" as it is stored now. Valid range is from " + term.termStart + L" to " + term.termEnd +
                               L". Nothing is saved.");
    Parent dated = CTerm::asParent(log.TermID);
    dated.holding = Where{{"TermStart", term.termStart}, {"TermEnd", term.termEnd}};
    dated.gone = L"Another user changed the dates of the Term/Semester " + log.TermID +
                 L" meanwhile. Nothing is saved: Save again to check the Lesson Date against them.";
    parents.push_back(std::move(dated));
    return true;
}

} // namespace

std::wstring CLog::makeLogId()
{
    return makeRecordId(L"LOG-");
}

bool CLog::insertInstructorLog(log& record, const std::wstring& logID, std::wstring& error)
{
    return storeLog(record, logID, false, {}, error);
}

bool CLog::insertInstructorLogInTerm(log& record, const std::wstring& logID, std::wstring& error,
                                     const Parents& clearance)
{
    return storeLog(record, logID, true, clearance, error);
}

bool CLog::storeLog(log& record, const std::wstring& logID, bool inItsTerm, const Parents& clearance,
                    std::wstring& error)
{
    const lessonDay day{record.Year, record.TermID, record.ClassID, record.CourseID, record.LessonDate};
    log sent = record;
    sent.LogID = logID.empty() ? makeLogId() : logID;
    // Numbered from what is stored as the row is, so that two clients at once never take the same number.
    const Computed number =
        isIncomplete(day) ? Computed::number(1) : Computed::nextNumber(logTable.name(), "LogNumber", ofDay(day));
    Parents parents = parentsOf({{sent.TermID, sent.ClassID, sent.CourseID}});
    parents.insert(parents.end(), clearance.begin(), clearance.end());
    // The form's register lists the class as it read it: each of its students must still be there.
    if (inItsTerm)
        holdPlacesOf(sent.attendance, {}, sent.ClassID, parents);
    const RawTable& terms = *CTerm::asParent(sent.TermID).table;
    ColumnValues updated;
    std::string update, reason;
    if (!logTable.valuesOf(sent, editedColumns, updated, error) ||
        !buildUpdateSql(reason, logTable.name(), {logTable.keyColumn(), sent.LogID}, updated, update))
        return reason.empty() ? false : fail(error, toWide(reason));
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        // A new log is stored only while its term holds its day, with the dates checked here. A log that a Save whose
        // reply was lost stored already takes the values of this one, as an update would, and keeps its number.
        Where condition = Where::noneIn(logTable.name(), logTable.withKey(sent.LogID));
        if (inItsTerm) {
            CTerm::term term;
            bool inTerm = false;
            if (!CTerm::checkDateInTerm(sent.TermID, storedDate(sent.LessonDate), inTerm, term, error))
                return false;
            if (!inTerm)
                return fail(error, L"The selected date is outside the selected Term/Semester. Valid range is from " +
                                       term.termStart + L" to " + term.termEnd);
            condition = condition && Where::rowsIn(terms.name(),
                                                   terms.withKey(sent.TermID) &&
                                                       Where{{"TermStart", term.termStart}, {"TermEnd", term.termEnd}},
                                                   1);
        }
        std::string insert;
        if (!logTable.inserting(sent, {{"LogNumber", number}}, condition, insert, error))
            return false;
        Rows rows;
        if (!runUnder(parents, {&logTable},
                      {update, insert, buildSelectSql(logTable.name(), logTable.withKey(sent.LogID), {"LogNumber"})},
                      rows, error))
            return false;
        if (rows.size() > 1)
            return fail(error, unexpectedResults);
        if (rows.size() == 1) {
            sent.LogNumber = valueOf(rows.front(), "LogNumber");
            record = std::move(sent);
            return true;
        }
        // Another user changed the term's dates meanwhile: checked anew.
    }
    return fail(error, L"Other users changed it while it was being saved. Please try again.");
}

bool CLog::updateInstructorLog(const log& opened, const log& edited, const Progress& progress, std::wstring& error,
                               EditClash<log>* clash, const Parents& clearance)
{
    reportSteps(progress, 1, 12, 12);
    const std::wstring name = L"The Log " + edited.LogID;
    Parents also = clearance;
    if (!holdDayInTerm(opened, also, error))
        return false;
    // A student whom the log did not list yet comes from the class as the form read it.
    holdPlacesOf(edited.attendance, opened.attendance, opened.ClassID, also);
    const RecordRule<log> timesInOrder = [&](const log& written, std::wstring& refusal) {
        const bool timesLeft =
            edited.LessonStartTime == opened.LessonStartTime && edited.LessonEndTime == opened.LessonEndTime;
        if (timesLeft || hourAndMinute(written.LessonStartTime) <= hourAndMinute(written.LessonEndTime))
            return true;
        // The user changed one of the two, and another user the other.
        const bool endTheirs = written.LessonEndTime != edited.LessonEndTime;
        refusal = L"The " + std::wstring{endTheirs ? L"End Time" : L"Start Time"} + L" of the Log " + opened.LogID +
                  L" was changed by another user meanwhile to " +
                  timeAsShown(endTheirs ? written.LessonEndTime : written.LessonStartTime) + L", " +
                  (endTheirs ? L"before the Start Time " + timeAsShown(edited.LessonStartTime)
                             : L"after the End Time " + timeAsShown(edited.LessonEndTime)) +
                  L" that you typed. Nothing is saved: Save again to store what you typed.";
        return false;
    };
    return saveStoredUnder(logTable, opened, edited, editedFields, editedStamps, name,
                           {edited.TermID, edited.ClassID, edited.CourseID}, error, clash, also, timesInOrder);
}

std::pair<int, int> CLog::hourAndMinute(const std::wstring& text)
{
    // Leading blanks and a sign, then digits up to the first other character; none give 0.
    const auto leadingNumber = [](const std::wstring& part) {
        return static_cast<int>(std::wcstol(part.c_str(), nullptr, 10));
    };
    int hour = 0, minute = 0;
    std::wstring rest = text;
    if (const auto colon = rest.find(L':'); colon != std::wstring::npos) {
        hour = leadingNumber(rest.substr(0, colon));
        rest.erase(0, colon + 1);
    }
    if (const auto blank = rest.find(L' '); blank != std::wstring::npos) {
        minute = leadingNumber(rest.substr(0, blank));
        rest.erase(0, blank + 1);
    }
    if (rest == L"PM" && hour != 12)
        hour += 12;
    return {hour, minute};
}

std::wstring CLog::timeAsShown(const std::wstring& text)
{
    const auto twoDigits = [](int value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); };
    const auto [hour, minute] = hourAndMinute(text);
    return twoDigits(hour) + L":" + twoDigits(minute);
}

bool CLog::deleteInstructorLog(const std::wstring& logID, std::wstring& error)
{
    return logTable.remove(logID, error);
}

bool CLog::readLogsAsStored(const std::vector<std::wstring>& logIDs, LogsAsRead& read, std::wstring& error)
{
    return logTable.selectByKeys(logIDs, read, error);
}

bool CLog::deleteLogsAsRead(const LogsAsRead& read, std::vector<std::wstring>& kept, std::wstring& error)
{
    kept.clear();
    std::wstring lastError;
    for (const auto& [logID, rows] : read) {
        Rows stored;
        if (std::wstring reason; !logTable.removeAsRead(logID, rows, stored, reason))
            lastError = reason;
        else if (!stored.empty())
            kept.push_back(logID);
    }
    return lastError.empty() || fail(error, lastError);
}

std::wstring CLog::logGoneText(const std::wstring& logID)
{
    return L"The Log " + logID +
           L" no longer exists: it has been deleted. Please choose the lesson day again to see its logs as they are "
           L"stored now.";
}

bool CLog::readInstructorLog(const std::wstring& logID, log& record, std::wstring& error)
{
    return logID.empty() || logTable.readOne(logTable.withKey(logID), record, error, {}, logGoneText(logID));
}

bool CLog::readInstructorLogList(const lessonDay& day, std::vector<logSummary>& logs, std::wstring& error)
{
    logs.clear();
    std::vector<log> records;
    if (!isIncomplete(day) && !logTable.select(ofDay(day), records, error, {{"LogID", "LessonTitle", "LessonDate"}}))
        return false;
    for (const log& record : records)
        logs.push_back({record.LogID, record.LessonTitle, record.LessonDate});
    return true;
}

bool CLog::readInstructorLogIds(const lessonDay& day, std::vector<std::wstring>& logIDs, std::wstring& error)
{
    logIDs.clear();
    return isIncomplete(day) || logTable.selectColumn("LogID", ofDay(day), logIDs, error);
}

bool upgradeInstructorLogTable(std::wstring& error)
{
    std::wstring reason;
    return oldLogTable.drop(reason) || isMissingTableError(reason) || fail(error, reason);
}
