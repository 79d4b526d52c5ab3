// What it costs to store a class's marks of a term in one call, and how that grows with the class: ten times the
// students should cost about ten times as much, not a hundred.

#include "Trelna/core/connection.h"
#include "Trelna/tables/marks/marks.h"
#include "local_server/local_server.h"
#include "measure/measure.h"
#include "sample_school/sample_school.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int rounds = 7;
constexpr int largeClass = 400;
constexpr int smallClass = 40;
constexpr std::size_t coursesTaken = 9; ///< Those that every student of the sample's classes takes

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

/// The marks of the first so many students of the class, of the courses that all of them take.
std::vector<CMarks::mark> marksOf(const std::vector<CMarks::mark>& all, int students)
{
    std::vector<std::wstring> courses, studentIDs;
    for (const auto& record : all) {
        if (std::ranges::count(courses, record.course.courseID) == 0)
            courses.push_back(record.course.courseID);
        if (std::ranges::count(studentIDs, record.StudentID) == 0)
            studentIDs.push_back(record.StudentID);
    }
    require(courses.size() > coursesTaken && std::ssize(studentIDs) >= students, L"The class is not as expected");
    courses.resize(coursesTaken);
    studentIDs.resize(students);
    std::vector<CMarks::mark> marks;
    for (const auto& record : all)
        if (std::ranges::count(courses, record.course.courseID) && std::ranges::count(studentIDs, record.StudentID))
            marks.push_back(record);
    require(marks.size() == coursesTaken * static_cast<std::size_t>(students), L"A student lacks a course's mark");
    return marks;
}

/// Milliseconds to store the marks, which are taken away again after.
double millisecondsToStore(const std::vector<CMarks::mark>& marks)
{
    std::wstring error;
    const auto start = std::chrono::steady_clock::now();
    require(CMarks::insertAllMarks(marks, error), error);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::vector<std::wstring> markIDs;
    for (const auto& record : marks)
        markIDs.push_back(record.MarkID);
    require(CMarks::deleteAllMarks(markIDs, error), error);
    return took.count();
}

} // namespace

int main()
{
    const LocalServer server;
    server.connectClient();
    const SampleSchool school =
        fillSampleSchool({.students = largeClass, .studentsPerClass = largeClass, .termsWithMarks = 1});

    std::vector<CMarks::mark> stored;
    std::wstring error;
    require(CMarks::readMarksOfTerm(school.termIDs[0], {school.classIDs[0]}, stored, error), error);
    const auto large = marksOf(stored, largeClass);
    const auto small = marksOf(stored, smallClass);
    std::vector<std::wstring> markIDs;
    for (const auto& record : stored)
        markIDs.push_back(record.MarkID);
    require(CMarks::deleteAllMarks(markIDs, error), error);

    // The two sizes take turns, so that both meet the same load.
    std::vector<double> smallTimes, largeTimes;
    for (int round = 0; round < rounds; ++round) {
        smallTimes.push_back(millisecondsToStore(small));
        largeTimes.push_back(millisecondsToStore(large));
    }
    report("marks_store_400_ms", median(largeTimes));
    report("marks_store_growth", median(largeTimes) / (10 * median(smallTimes)));
    disconnectFromServer();
}
