/*
 * Turns computed reports into worksheets, with rows of text cells under columns that state their
 * kind and width. A cell belongs to its column by position alone, so columns and cells must be
 * added in the same order. marksSheet builds the grid of students against courses, and the
 * streaming and class schedule sheets each add a position column to it. The two worksheetOf
 * functions build their own columns, for a ranking table and for one student's courses.
 */
#include "Trelna/reports/documents/worksheets.h"

#include "Trelna/core/texts.h"
#include "platform/system/numbers.h"

#include <algorithm>

namespace {

using Engine = CTermReportEngine;
using enum CSheetor::columnKind;

constexpr const wchar_t* termReportSheet = L"Term Report";

const CSheetor::column averageColumn{12, decimalNumber, L"Avg. %"};
const CSheetor::column gradeColumn{12, text, L"Avg. Grade"};

// The cells follow the columns of marksSheet: label, one per course, total, average, grade.
std::vector<std::wstring> marksRow(const Engine::student& student, const std::vector<Engine::courseResult>& courses)
{
    std::vector cells{student.studentLabel};
    for (const auto& course : courses) {
        // A course that the student has no row for still gets an empty cell, or the later marks
        // would slide under the wrong headings.
        const auto taken = std::ranges::find(student.courses, course.course, &Engine::studentCourse::course);
        cells.push_back(taken == student.courses.end() ? L"" : taken->percentage);
    }
    // Adds up all the student's own courses, even one that has no column in this sheet.
    double total = 0;
    for (const auto& taken : student.courses)
        total += toDouble(taken.percentage);
    cells.insert(cells.end(), {exactAverageText(total), exactAverageText(student.average), student.grade});
    return cells;
}

CSheetor::worksheet marksSheet(const std::wstring& name, const std::wstring& subject,
                               const std::vector<Engine::student>& students,
                               const std::vector<Engine::courseResult>& courses)
{
    CSheetor::worksheet sheet{name, name + L" - " + subject, {{30, text, L"Student"}}};
    // The heading is the first three characters of the course name, so "Mathematics (MA1)" becomes
    // "Mat". Courses that begin alike get the same heading.
    for (const auto& course : courses)
        sheet.columns.push_back({7, decimalNumber, textBeforeParenthesis(course.course).substr(0, 3)});
    sheet.columns.insert(sheet.columns.end(), {{12, decimalNumber, L"Total"}, averageColumn, gradeColumn});
    for (const auto& student : students)
        sheet.rows.push_back(marksRow(student, courses));
    return sheet;
}

} // namespace

CSheetor::worksheet worksheetOf(const ReportTable& table)
{
    CSheetor::worksheet sheet{termReportSheet, table.title()};
    sheet.columns = {
        {table.level == ReportTable::Level::streamLevel ? 12 : 10, wholeNumber, levelName(table.level) + L" Pos."},
        {table.subject == ReportTable::Subject::classes ? 20 : 30, text, table.rowName()},
        averageColumn,
        gradeColumn};
    for (const auto& row : table.rows)
        sheet.rows.push_back({std::to_wstring(row.position), row.label, row.exactAverage, row.grade});
    return sheet;
}

CSheetor::worksheet worksheetOf(const Engine::student& student, std::optional<ReportTable::Level> within)
{
    CSheetor::worksheet sheet{termReportSheet, student.term + L" - " + student.studentLabel};
    sheet.columns = {{5, wholeNumber, L"#"},    {12, text, L"Course ID"}, {30, text, L"Course Name"},
                     {15, text, L"Instructor"}, {6, decimalNumber, L"%"}, {7, text, L"Grade"}};
    if (within) {
        // Any level other than the stream is reported as a class.
        const bool inStream = within == ReportTable::Level::streamLevel;
        sheet.title += inStream ? L" Stream Report" : L" Class Report";
        sheet.columns.push_back({15, decimalNumber, L"Class Avg. %"});
        if (inStream)
            sheet.columns.push_back({15, decimalNumber, L"Stream Avg. %"});
    }
    for (const auto& course : student.courses) {
        // Built with all eight cells, whatever columns the sheet has. The two averages come last,
        // in the order of their columns, so that they can be cut off.
        sheet.rows.push_back({std::to_wstring(course.rowNumber), textInParentheses(course.course),
                              textBeforeParenthesis(course.course), course.instructor, course.percentage, course.grade,
                              course.classAverage, course.streamAverage});
        // Leaves 6 cells without a level, 7 within a class and 8 within a stream.
        sheet.rows.back().resize(sheet.columns.size());
    }
    return sheet;
}

CSheetor::worksheet streamingWorksheet(const Engine::streamResult& result)
{
    auto sheet = marksSheet(L"Streaming Report", result.term + L" " + result.stream, result.students, result.courses);
    sheet.columns.insert(sheet.columns.begin(), {12, wholeNumber, L"#"});
    // The rows were made in the order of result.students, so the index pairs each row with its
    // student. Sorting the rows before this would mix up the positions.
    for (std::size_t index = 0; auto& row : sheet.rows)
        row.insert(row.begin(), std::to_wstring(result.students[index++].streamPosition));
    return sheet;
}

CSheetor::worksheet classScheduleWorksheet(const Engine::classResult& result)
{
    auto sheet =
        marksSheet(L"Class Schedule Report", result.term + L" " + result.classID, result.students, result.courses);
    sheet.columns.push_back({12, text, L"Position"});
    // Third of 28 students reads "3/28", which is why the column holds text and not a number.
    const std::wstring outOf = L"/" + std::to_wstring(result.students.size());
    for (std::size_t index = 0; auto& row : sheet.rows)
        row.push_back(std::to_wstring(result.students[index++].classPosition) + outOf);
    return sheet;
}
