/*
 * Keeps two lesson logs for the same day, a short one and a long one, and visits the log pages
 * with them. The day is settled first, because a log may not lie in the future and has to fall
 * within the term. The short log serves for viewing and editing, and the long one for the preview,
 * where a second page is needed. The last part repeats the opening steps as administrator with log
 * attachments switched on.
 */
#include "Trelna/core/texts.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/teaching_logs.h"
#include "Trelna/tables/terms.h"
#include "platform/system/dates.h"
#include "platform/system/text.h"
#include "tour.h"

namespace {

/// A log of the first class's first course, with a few students absent. A long one runs over several pages.
CLog::log keepLog(const SampleSchool& school, const Date& day, int paragraphs)
{
    std::wstring error;
    CClass::classInfo record;
    require(CClass::readClass(school.classIDs.front(), record, error), error);
    // The course ID is the part in parentheses: a course text such as Mathematics (MATH) gives
    // MATH.
    CLog::log log{.Year = school.year,
                  .TermID = school.termIDs.front(),
                  .ClassID = record.classID,
                  .CourseID = textInParentheses(record.courses.front().courseText),
                  .LessonTitle = L"Introduction to Equations",
                  .LessonDate = dateToText(day),
                  .LessonStartTime = L"09:00 AM",
                  .LessonEndTime = L"10:00 AM",
                  .LessonLocation = L"Classroom 4B"};
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph)
        log.Description += L"The class solved equations with one unknown, first on the board and then in pairs. "
                           L"Each pair explained a solution to another pair, and the homework was set.\n";
    // Every fourth student from the second on is absent: indexes 1, 5, 9 and so on are Sick, the
    // others present with no reason.
    for (std::size_t index = 0; index < record.students.size(); ++index)
        log.attendance.push_back({record.students[index].studentID, {index % 4 != 1, index % 4 == 1 ? L"Sick" : L""}});
    // Worked out from the finished list, so it has to come after the loop.
    log.AttendanceRatio = attendanceRatio(log.attendance);
    log.attachments.push_back({L"worksheet.txt", {'x', '=', '4'}});
    log.createdBy = log.modifiedBy = L"admin";
    log.dateCreated = log.dateModified = L"09:05 Hrs, " + log.LessonDate;
    // LogID is not set in this function, yet the tour finds both logs by it. The object that went
    // through the insert is therefore the one to return.
    require(CLog::insertInstructorLog(log, {}, error), error);
    return log;
}

const Tour::Family logs{[](Tour& tour) {
    WindowDriver& user = tour.user;
    const std::string year = toNarrow(tour.school.year);
    const std::string term = toNarrow(tour.school.termIDs.front());
    const std::string classID = toNarrow(tour.school.classIDs.front());
    // A log may be kept for no day after today. Before the second day of the first term, the term has begun today.
    Date day{13, 1, std::stoi(year)};
    // True while 13 January is still to come. On 5 January the log's day becomes the 5th; from the
    // 13th on, nothing is changed.
    if (const Date today = localTimeNow().date; !isDateNotAfter(day, today)) {
        day = today;
        std::wstring error;
        CTerm::term first;
        require(CTerm::readTerm(tour.school.termIDs.front(), first, error), error);
        // The term is moved only if it would start after today. With a start on 12 January, a run
        // on the 12th leaves it alone, while a run on the 5th moves the start to the 5th.
        if (!isDateNotAfter(storedDate(first.termStart), today)) {
            first.termStart = dateToText(today);
            require(CTerm::updateTerm(first, {}, error), error);
        }
    }
    const CLog::log log = keepLog(tour.school, day, 5);
    const CLog::log longLog = keepLog(tour.school, day, 90);
    std::wstring error;
    CClass::classInfo record;
    require(CClass::readClass(tour.school.classIDs.front(), record, error), error);
    const std::string course = toNarrow(record.courses.front().courseText);

    // Used once for each sign-in, as the second user has to make all the choices again.
    const auto openLog = [&] {
        user.click("Instructors").click("Log").choose("Year", year).choose("Term", term).choose("Class", classID);
        user.pickDate("Lesson Date", day).choose("Course", course).select(toNarrow(log.LogID));
    };
    openLog();
    tour.stop("view");

    user.click("Register");
    tour.stop("register");

    user.pickDate("Lesson Date", {5, 5, day.year});
    tour.stop("outside-term");

    // The stop before this one was on a date in May, so the day and the log have to be picked
    // again before editing.
    user.pickDate("Lesson Date", day).select(toNarrow(log.LogID)).click("Click to edit the selected log");
    tour.stop("edit");

    user.click("Register").selectRows({"ST-0001"}).click("Move to absent list");
    tour.stop("edit-register");

    user.rightClick("ST-0001", {"Reason"}).click("Reason");
    tour.stop("edit-reason");

    user.click("Go to previous page").click("Go to previous page").click("Click to add a new log");
    user.type("Lesson Title", "Equations with two unknowns");
    tour.stop("add");

    user.click("Register").toggle("Enable Register", true);
    tour.stop("add-register");

    user.click("Go to previous page");

    user.rightClick(toNarrow(longLog.LogID)).click("Preview Log");
    tour.stop("preview");

    user.click("Next Page");
    tour.stop("preview-next");

    user.click("Cancel");
    tour.signIn(SampleSchool::administrator);
    // Switched on before the log is opened, so that the pages are opened with the setting in
    // place.
    tour.client.state().logAttachmentsSwitch = true;
    openLog();
    tour.stop("view-attachments");

    user.click("Click to edit the selected log");
    tour.stop("edit-attachments");
}};

} // namespace
