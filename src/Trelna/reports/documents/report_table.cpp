/*
 * Brings the engine's class and stream results into one shape, a ReportTable, so that its users
 * need not know which kind of result it came from. Each builder starts from emptyTable, which sets
 * level, subject, term, group and figures, and then adds the rows, mostly through a helper that
 * takes the table by value and returns it filled. Rows keep the order of the engine's lists:
 * nothing is sorted here. The naming methods derive their texts from level, subject, group and
 * course alone.
 */
#include "Trelna/reports/documents/report_table.h"

#include "Trelna/reports/results/figure_texts.h"
#include "platform/system/numbers.h"

namespace {

using Engine = CTermReportEngine;
using Level = ReportTable::Level;
using Subject = ReportTable::Subject;

// The last value takes the whole group's figures from the result. The course stays empty until
// withStudentsOf sets it.
ReportTable emptyTable(const Engine::classResult& result, Subject subject)
{
    return {Level::classLevel, subject, result.term, result.classID, {}, result};
}

ReportTable emptyTable(const Engine::streamResult& result, Subject subject)
{
    return {Level::streamLevel, subject, result.term, result.stream, {}, result};
}

// Picks the ranking that fits the table. It is a template because students, courses and a course's
// rows are separate types that carry both positions under the same names.
template <class Ranked>
int positionAt(Level level, const Ranked& ranked)
{
    return level == Level::streamLevel ? ranked.streamPosition : ranked.classPosition;
}

ReportTable withStudents(ReportTable table, const std::vector<Engine::student>& students)
{
    // The class position is kept beside the table's own: a student who is 12th in the stream and
    // 2nd in the class gets position 12 and class position 2 in a stream table.
    for (const auto& student : students)
        table.rows.push_back({positionAt(table.level, student), student.studentLabel, student.average,
                              exactAverageText(student.average), student.grade, student.classPosition,
                              student.classID});
    return table;
}

ReportTable withCourses(ReportTable table, const std::vector<Engine::courseResult>& courses)
{
    // The class position and class ID keep their defaults, 0 and empty, since they describe a
    // student.
    for (const auto& course : courses)
        table.rows.push_back({positionAt(table.level, course), course.course, course.average,
                              exactAverageText(course.average), course.grade});
    return table;
}

ReportTable withStudentsOf(ReportTable table, const Engine::courseResult& course)
{
    table.course = course.course;
    // Replaces the group's figures with the course's own, so that counts and pass rates match the
    // students listed.
    table.figures = course;
    for (const auto& row : course.rows)
        table.rows.push_back({positionAt(table.level, row), row.studentLabel, toDouble(row.percentage), row.percentage,
                              row.grade, row.classPosition, row.classID});
    return table;
}

// Anything but courses and classes gives "Students", so callers deal with `studentsOfCourse`
// first, where the course's name is wanted instead.
std::wstring pluralName(Subject subject)
{
    return subject == Subject::courses ? L"Courses" : subject == Subject::classes ? L"Classes" : L"Students";
}

} // namespace

std::wstring levelName(Level level)
{
    return level == Level::streamLevel ? L"Stream" : L"Class";
}

std::wstring ReportTable::rowName() const
{
    return ranksStudents() ? L"Student" : subject == Subject::courses ? L"Course" : L"Class";
}

// One letter tells two kinds apart: "Class Courses" ranks the courses of a class, "Class Course"
// the students of one course.
std::wstring ReportTable::kind() const
{
    if (subject == Subject::students)
        return levelName(level);
    return levelName(level) + L" " + (subject == Subject::studentsOfCourse ? L"Course" : pluralName(subject));
}

std::wstring ReportTable::heading() const
{
    if (subject == Subject::students)
        return group;
    return group + (subject == Subject::studentsOfCourse ? L" - " + course : L" (" + pluralName(subject) + L")");
}

// Unlike heading(), which gives the bare group for a table of students, this spells out
// "Students".
std::wstring ReportTable::title() const
{
    return term + L" " + group + L" - " + (subject == Subject::studentsOfCourse ? course : pluralName(subject));
}

ReportTable studentsTable(const Engine::classResult& result)
{
    return withStudents(emptyTable(result, Subject::students), result.students);
}

ReportTable studentsTable(const Engine::streamResult& result)
{
    return withStudents(emptyTable(result, Subject::students), result.students);
}

ReportTable coursesTable(const Engine::classResult& result)
{
    return withCourses(emptyTable(result, Subject::courses), result.courses);
}

ReportTable coursesTable(const Engine::streamResult& result)
{
    return withCourses(emptyTable(result, Subject::courses), result.courses);
}

ReportTable classesTable(const Engine::streamResult& result)
{
    ReportTable table = emptyTable(result, Subject::classes);
    // The stream position is read directly, as a class is ranked only within its stream.
    for (const auto& each : result.classes)
        table.rows.push_back(
            {each.streamPosition, each.classID, each.average, exactAverageText(each.average), each.grade});
    return table;
}

// Level, term and group come from the result, rows and figures from the course, so the two must
// belong together.
ReportTable courseTable(const Engine::classResult& result, const Engine::courseResult& course)
{
    return withStudentsOf(emptyTable(result, Subject::studentsOfCourse), course);
}

ReportTable courseTable(const Engine::streamResult& result, const Engine::courseResult& course)
{
    return withStudentsOf(emptyTable(result, Subject::studentsOfCourse), course);
}

std::wstring exactAverageText(double average)
{
    return formatFixed(average, 6);
}

std::vector<LabelledFigure> passRatesOf(const Engine::groupFigures& figures, bool singularForOne)
{
    const auto rate = [&](const std::wstring& whose, int count, const std::wstring& noun, double value) {
        // The ending carries the closing bracket. With `singularForOne` a count of 1 gives "(1
        // male)", otherwise "(1 males)"; 0 takes the plural either way.
        const wchar_t* ending = count == 1 && singularForOne ? L")" : L"s)";
        return LabelledFigure{whose + L" Pass Rate (" + std::to_wstring(count) + L" " + noun + ending,
                              shownPercentage(value)};
    };
    return {rate(L"Male", figures.maleStudents, L"male", figures.malePassRate),
            rate(L"Female", figures.femaleStudents, L"female", figures.femalePassRate),
            rate(L"Overall", figures.studentCount, L"student", figures.passRate)};
}
