// Whether listing a class's teaching logs and reading one with its register take more requests as the class and its
// logs grow.

#include "Trelna/core/texts.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/teaching_logs.h"
#include "local_client/local_client.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "sample_school/sample_school.h"

namespace {

struct School {
    explicit School(int students)
    {
        // The client member already exists at this point, since members are built before the
        // constructor's body runs. It signs in only later, in logRequests, when the school has
        // been filled.
        server.connectClient();
        options = {.students = students, .studentsPerClass = students, .termsWithMarks = 0};
        sample = fillSampleSchool(options);
        std::wstring error;
        require(CClass::readClass(sample.classIDs.front(), record, error), error);
    }

    /// Logs of one lesson day of the class's first course, everybody present but every tenth.
    void keepLogs(int count) const
    {
        std::wstring error;
        for (int number = 0; number < count; ++number) {
            // The logs differ only in their titles. They share the class, the course and the date,
            // so that one choice on the page lists them all.
            CLog::log log{.Year = sample.year,
                          .TermID = sample.termIDs.front(),
                          .ClassID = record.classID,
                          .CourseID = textInParentheses(record.courses.front().courseText),
                          .LessonTitle = L"Lesson " + std::to_wstring(number + 1),
                          .LessonDate = dateToText(lessonDay()),
                          .LessonStartTime = L"08:00 AM",
                          .LessonEndTime = L"09:00 AM"};
            // The students at 0, 10, 20 and so on are absent: 4 of 40, or 40 of 400. logRequests
            // expects the same number, so the two must change together.
            for (std::size_t index = 0; index < record.students.size(); ++index)
                log.attendance.push_back({record.students[index].studentID, {index % 10 != 0, {}}});
            // Worked out from the complete register, so it has to follow the loop.
            log.AttendanceRatio = attendanceRatio(log.attendance);
            require(CLog::insertInstructorLog(log, {}, error), error);
        }
    }

    // Both the stored logs and the date picked on the page take the day from here, so they cannot
    // drift apart. A year that is not a number makes std::stoi throw.
    Date lessonDay() const { return {12, 1, std::stoi(sample.year)}; }

    // Members are built in this order and destroyed in reverse, so the server is there before the
    // client that takes it and outlives it.
    const LocalServer server;
    SampleSchoolOptions options;
    SampleSchool sample;
    CClass::classInfo record;
    LocalClient client{server};
};

double requestsFor(const std::function<void()>& steps)
{
    const auto before = requestCount();
    steps();
    return static_cast<double>(requestCount() - before);
}

/// Listing the logs of the day and showing the last one with its register.
double logRequests(int students, int logs)
{
    School school{students};
    school.keepLogs(logs);
    WindowDriver& user = school.client.signIn(SampleSchool::administrator, school.options.password)
                             .click("Instructors")
                             .click("Log")
                             .choose("Year", toNarrow(school.sample.year))
                             .choose("Term", toNarrow(school.sample.termIDs.front()))
                             .choose("Class", toNarrow(school.record.classID))
                             .pickDate("Lesson Date", school.lessonDay());
    // The other filters are set beforehand. The course is the last one and is chosen inside the
    // count.
    return requestsFor([&] {
        user.choose("Course", toNarrow(school.record.courses.front().courseText));
        require(std::ssize(user.column("Log ID")) == logs, L"The logs were not all listed");
        user.select(user.column("Log ID").back()).click("Register");
        // Rounds up, because the student at index 0 is already absent: 40 students give 4, and 41
        // would give 5.
        require(std::ssize(user.rows({"Reason"})) == (students + 9) / 10, L"The absent students were not listed");
    });
}

} // namespace

int main()
{
    // One request for each log would show as 180 extra, one for each student as 360.
    const double small = logRequests(40, 20);
    report("log_page_extra_requests", logRequests(400, 200) - small);
}
