#include "Trelna/reports/documents/student_report/layout.h"

#include "Trelna/core/texts.h"
#include "Trelna/reports/documents/report_style.h"
#include "Trelna/reports/documents/student_report/course_table.h"
#include "Trelna/reports/documents/student_report/summary.h"
#include "platform/system/failure.h"

using namespace reportStyle;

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
        tableDone = nextRow == content.student.courses.size();
    }
    if (tableDone) {
        writeNote(drawing, body);
        finished = WriteSummary(frame, content, body);
    }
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
    const auto keyCount = static_cast<double>(content.courseKeys.size());
    const double height = 2 * lineHeight + (keyCount > 0 ? space + (1 + keyCount) * lineHeight : 0);
    const double top = frame.footer().top - frame.gap / 2 - height;

    LineColumn lines{frame.drawing, {frame.area.left + cellInset, top, frame.area.right}};
    const auto write = [&](const TextStyle& style, std::wstring_view text) {
        lines.write(style.aligned(textformat::center), text, lineHeight);
    };
    write(regular(7), L"Key to Grades");
    write(light(7), content.legend);
    if (keyCount > 0) {
        lines.skip(space);
        write(regular(7, blue), L"Key to Course Grades");
    }
    for (const auto& key : content.courseKeys)
        write(light(7, blue), key.marker + L". " + key.legend);
    return top;
}

/// Under a table that fills its page the note would run into the keys, so there it waits for the summary's page.
void StudentReportLayout::writeNote(Drawing& drawing, const XRECT& body)
{
    const XRECT box{body.left, body.top + 1, body.right, body.top + 4};
    if (!noteDue || box.bottom > body.bottom)
        return;
    drawing.WriteText(light(7, blue), L"Note: Courses marked with footnotes are excluded from the averages", box);
    noteDue = false;
}
