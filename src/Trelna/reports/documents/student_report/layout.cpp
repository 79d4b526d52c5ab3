/*
 * Lays the report out page by page, keeping between calls how far it has come. Each page first
 * gets its frame, from the top down to the details and from the footer up to the keys, and what
 * lies between is the body. The course table uses the body until its rows run out; the note and
 * the summary then take what is left, or move to a further page. Pages have to be written in order
 * by one object, as the next row, the end of the table and the pending note are remembered in it.
 */
#include "Trelna/reports/documents/student_report/layout.h"

#include "Trelna/core/texts.h"
#include "Trelna/reports/documents/report_style.h"
#include "Trelna/reports/documents/student_report/course_table.h"
#include "Trelna/reports/documents/student_report/summary.h"
#include "platform/system/failure.h"

using namespace reportStyle;

namespace {

/// Breaks a legend between its grades where it is too long for one line.
std::vector<std::wstring> legendLines(Drawing& drawing, std::wstring_view legend, double width)
{
    constexpr std::wstring_view gradeEnd = L"), ";
    // Starts with one empty line, so an empty legend still takes up a line under its heading.
    std::vector<std::wstring> lines(1);
    while (!legend.empty()) {
        const auto end = legend.find(gradeEnd);
        // The separator stays with the grade before it: "A (80-100), B (70-79)" splits into "A
        // (80-100), " and "B (70-79)". The last grade has no separator and takes all that remains.
        const std::wstring grade{legend.substr(0, end == legend.npos ? end : end + gradeEnd.size())};
        // A grade that is too wide by itself stays on the line it starts, since breaking before it
        // would only leave an empty line.
        if (!lines.back().empty() && drawing.GetTextWidth(light(7), lines.back() + grade) > width)
            lines.emplace_back();
        lines.back() += grade;
        legend.remove_prefix(grade.size());
    }
    return lines;
}

} // namespace

StudentReportLayout::StudentReportLayout(const Letterhead& letterhead, const StudentReportContent& content)
    : letterhead{letterhead}, content{content}, noteDue{!content.courseKeys.empty() && !content.averagesOwnSchemes()}
{
}

bool StudentReportLayout::writePage(Drawing& drawing, int page, bool& finished, std::wstring& error)
{
    const PageFrame frame{drawing};
    XRECT body = WritePageFrame(frame, page);

    const std::size_t firstRow = nextRow;
    if (!tableDone) {
        WriteCourseTable(frame, content, body, nextRow);
        // A student without courses is done at once, with a table that is only a heading.
        tableDone = nextRow == content.student.courses.size();
    }
    // Not an else: the page that takes the last row goes on to the summary if there is room. Until
    // the table is done, `finished` is left as the caller passed it.
    if (tableDone) {
        writeNote(drawing, body);
        finished = WriteSummary(frame, content, body);
    }
    // Page 1 may come out without a row, as the details take up part of it. A later page that
    // neither moves the table on nor finishes would be followed by others just like it, so it is
    // an error and not an endless document.
    return page == 1 || nextRow > firstRow || finished || fail(error, pageTooSmall);
}

XRECT StudentReportLayout::WritePageFrame(const PageFrame& frame, int page) const
{
    double top = frame.writeLetterhead(letterhead, studentReportName) + frame.gap;
    if (page == 1)
        top = writeDetails(frame, top);
    const double bottom = writeKeys(frame);
    frame.writeFooter(page);
    return {frame.area.left, top + frame.gap, frame.area.right, bottom};
}

double StudentReportLayout::writeDetails(const PageFrame& frame, double top) const
{
    const auto& student = content.student;
    LineColumn lines{frame.drawing, {frame.area.left, top, frame.area.right}};
    lines.write(light(9, grey), student.term + L" report for:", 4);
    lines.write(light(13, blue), textBeforeParenthesis(student.studentLabel), 5.5);
    lines.skip(frame.gap / 2);
    lines.write(light(8), student.gender + L", Born " + student.dateOfBirth, 3.5);
    lines.skip(frame.gap / 2);

    // One width for all the labels, so that the values start at the same left edge.
    const double labelWidth = frame.drawing.GetTextWidth(regular(8), L"Programme") + frame.gap / 2;
    lines.writeDetail(L"Student ID", labelWidth, textInParentheses(student.studentLabel));
    if (!student.address.empty())
        lines.writeDetail(L"Address", labelWidth, student.address);
    lines.writeDetail(L"Class", labelWidth, withParentheses(student.classID, student.classInstructor),
                      mailLink(student.classInstructorEmail));
    lines.writeDetail(L"Programme", labelWidth, student.programme + L", enrolled " + student.programmeStart);
    return lines.bottom();
}

double StudentReportLayout::writeKeys(const PageFrame& frame) const
{
    constexpr double lineHeight = 3, space = 1;
    const XRECT column{frame.area.left + cellInset, 0, frame.area.right};
    // The lines are broken before anything is drawn, because the block stands on the footer and
    // its top follows from its height.
    const auto keyLines = legendLines(frame.drawing, content.legend, column.width());
    std::vector<std::wstring> courseKeyLines;
    for (const auto& key : content.courseKeys)
        for (auto& line : legendLines(frame.drawing, key.marker + L". " + key.legend, column.width()))
            courseKeyLines.push_back(std::move(line));

    // One line more than the block has, for its heading. Two lines of school key and three of
    // course keys make 9 + 1 + 12 = 22.
    const auto heightOf = [](const auto& block) { return static_cast<double>(1 + block.size()) * lineHeight; };
    const double height = heightOf(keyLines) + (courseKeyLines.empty() ? 0 : space + heightOf(courseKeyLines));
    const double top = frame.footer().top - frame.gap / 2 - height;

    LineColumn lines{frame.drawing, {column.left, top, column.right}};
    const auto write = [&](std::wstring_view heading, const std::vector<std::wstring>& block, Colour colour) {
        lines.write(regular(7, colour).aligned(textformat::center), heading, lineHeight);
        for (const auto& line : block)
            lines.write(light(7, colour).aligned(textformat::center), line, lineHeight);
    };
    write(L"Key to Grades", keyLines, black);
    lines.skip(space);
    if (!courseKeyLines.empty())
        write(L"Key to Course Grades", courseKeyLines, blue);
    return top;
}

/// Under a table that fills its page the note would run into the keys, so there it waits for the summary's page.
void StudentReportLayout::writeNote(Drawing& drawing, const XRECT& body)
{
    const XRECT box{body.left, body.top + 1, body.right, body.top + 4};
    // The note cannot get lost by waiting: a body with less than 4 left is also too low for the
    // summary, so another page follows.
    if (!noteDue || box.bottom > body.bottom)
        return;
    drawing.WriteText(light(7, blue), L"Note: Courses marked with footnotes are excluded from the averages", box);
    noteDue = false;
}
