/*
 * Writes the end of the report: the figures in a block at the right and the comments in the room
 * to their left. WriteSummary first compares the height it needs with the body and draws nothing
 * if that is too low, so the layout can simply try again on the next page. Otherwise the figures
 * are gathered in three groups, measured and drawn, and the left edge of their block sets the
 * width that the comments get.
 */
#include "Trelna/reports/documents/student_report/summary.h"

#include "Trelna/reports/documents/report_style.h"
#include "Trelna/reports/results/figure_texts.h"

using namespace reportStyle;

namespace {

constexpr double rowHeight = 4.5;
constexpr double labelWidth = 30;
constexpr double leastValueWidth = 15;

struct Figure {
    const wchar_t* label;
    std::wstring value;
    TextStyle style;
};

/// Three groups with space between them.
struct Figures {
    std::vector<Figure> own, averages, positions;
};

/// Of a student, a class or a stream.
std::wstring averageText(const auto& result)
{
    // The grade is left out as soon as forcedCourses is not zero, and withParentheses then drops
    // the parentheses too.
    return withParentheses(shownPercentage(result.average), result.forcedCourses == 0 ? result.grade : L"");
}

Figures figuresOf(const StudentReportContent& content)
{
    const auto& student = content.student;
    Figures figures;
    figures.own.push_back({L"Student Average", averageText(student), regular(10)});
    if (!student.pointsTotal.empty())
        figures.own.push_back({L"Student Points", student.pointsTotal, regular(10)});
    // The averages come from the class and stream results, but the positions are the student's
    // own. A missing result removes both of its lines.
    if (content.classFigures) {
        figures.averages.push_back({L"Class Average", averageText(*content.classFigures), light(10)});
        figures.positions.push_back({L"Class Position", student.classPositionText, regular(10, blue)});
    }
    if (content.streamFigures) {
        figures.averages.push_back({L"Stream Average", averageText(*content.streamFigures), light(10)});
        figures.positions.push_back({L"Stream Position", student.streamPositionText, regular(10, blue)});
    }
    return figures;
}

/// "123 of 200" needs more than the usual width, and a figure is never cut short.
double valueWidth(Drawing& drawing, const Figures& figures)
{
    double width = leastValueWidth;
    // One width for all three groups, each value measured in the style it is drawn in, so that the
    // block has a single left edge and its labels line up.
    for (const auto* group : {&figures.own, &figures.averages, &figures.positions})
        for (const Figure& figure : *group)
            width = std::max(width, drawing.GetTextWidth(figure.style, figure.value));
    return width;
}

/// Returns their left edge.
double writeFigures(const PageFrame& frame, const StudentReportContent& content, const XRECT& body)
{
    const Figures figures = figuresOf(content);
    const double left = body.right - valueWidth(frame.drawing, figures) - labelWidth;
    // Only a spacer, one gap high: each step goes below the line before it, so the first figure
    // starts a gap under the body's top.
    XRECT line{left, body.top, body.right, body.top + frame.gap};
    const auto writeGroup = [&](const std::vector<Figure>& group) {
        for (const auto& [label, value, style] : group) {
            line = line.below(rowHeight);
            frame.drawing.WriteText(style, label, line);
            frame.drawing.WriteText(style.aligned(textformat::right), value, line);
        }
    };

    writeGroup(figures.own);
    // Zero means that no effort was given; WriteSummary leaves out the height for it on the same
    // condition.
    if (content.student.averageEffort > 0) {
        line = line.below(effortHeight);
        writeEffort(frame.drawing, L"Average Effort", content.student.averageEffort, line);
    }
    line = line.below(1.5);
    writeGroup(figures.averages);
    line = line.below(frame.gap);
    writeGroup(figures.positions);
    return left;
}

void writeComment(LineColumn& column, double gap, const wchar_t* heading, const std::wstring& comment)
{
    // Returns before the gap and the heading, so the comment that follows moves up into the free
    // place.
    if (comment.empty())
        return;
    column.skip(gap);
    column.write(regular(10), heading, rowHeight);
    column.write(light(8, commentGrey), comment, 4);
}

} // namespace

bool WriteSummary(const PageFrame& frame, const StudentReportContent& content, const XRECT& body)
{
    const auto& student = content.student;
    // The fixed 24 is five rows of 4.5, for the student's average, two averages and two positions,
    // plus the 1.5 between groups. The two gaps are the one at the top and the one before the
    // positions. Rows for the class and the stream are counted even when the report lacks them. A
    // row added to writeFigures has to be added here too.
    const double needed = 2 * frame.gap + 24 + (student.pointsTotal.empty() ? 0 : 2 * rowHeight) +
                          (student.averageEffort > 0 ? effortHeight : 0);
    if (needed > body.height())
        return false;

    // Working out this box is also what draws the figures, so it must stay behind the height test.
    // The comments end one gap before the block.
    LineColumn comments{frame.drawing, {body.left, body.top, writeFigures(frame, content, body) - frame.gap}};
    writeComment(comments, frame.gap, L"Class Instructor's Comments", student.classInstructorComments);
    writeComment(comments, frame.gap, L"School Head's Comments", student.schoolHeadComments);
    return true;
}
