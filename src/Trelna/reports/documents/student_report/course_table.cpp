/*
 * Draws one page's share of the course table: a heading, then a row for each course with its
 * information at the left and its figures at the right. The constructor settles everything that
 * depends on measuring, first how many rows fit and then how wide the columns are, and write()
 * only draws from that. WriteCourseTable ties the two together and reports the progress back
 * through `row` and the body's top, from which the next page, or the note and the summary, carry
 * on.
 */
#include "Trelna/reports/documents/student_report/course_table.h"

#include "Trelna/core/texts.h"
#include "Trelna/reports/documents/report_style.h"
#include "Trelna/reports/results/figure_texts.h"
#include "platform/system/numbers.h"

#include <span>

using namespace reportStyle;

namespace {

using Course = CTermReportEngine::studentCourse;

// Two lines of bandHeight, "Student" above "Average" for instance.
constexpr double headerHeight = 8;
constexpr double rowHeight = 10.2;
constexpr double bandHeight = 4; ///< Of the first line of the header, and of a row.
constexpr double leastColumnWidth = 18;

/// One of the columns of figures at the right.
struct FigureColumn {
    const wchar_t* heading;
    std::wstring_view font;
    std::wstring (*figure)(const Course&);
    // Null for the student's own column. That leaves the lower part of its cells free for the
    // effort stars or for the end of a long comment.
    std::wstring Course::*position = nullptr; ///< Shown under the figure.
    double left = 0;
    double right = 0;

    XRECT cell(double top, double height) const { return XRECT{left, top, right, top + height}.inset(cellInset); }
};

std::wstring studentFigure(const Course& course)
{
    // With a grade and 12 points this reads as the percentage, the grade in parentheses and ", 12
    // pts". A missing grade or missing points drop out together with their punctuation.
    const std::wstring figure = withParentheses(shownPercentage(course.percentage), course.grade);
    return course.points.empty() ? figure : figure + L", " + course.points + L" pts";
}

std::wstring classFigure(const Course& course)
{
    return withParentheses(shownPercentage(course.classAverage), course.classGrade);
}

std::wstring streamFigure(const Course& course)
{
    return withParentheses(shownPercentage(course.streamAverage), course.streamGrade);
}

/// Writes texts side by side, each as wide as it is, for as long as there is room.
class TextRun {
public:
    TextRun(Drawing& drawing, const XRECT& box) : drawing{drawing}, rest{box} {}

    void write(const TextStyle& style, const std::wstring& text, const std::wstring& link = {})
    {
        if (rest.width() > 0)
            drawing.WriteText(style, text, rest, {.link = link});
        // Moves on even when nothing was drawn. Once the room is used up the width stays at or
        // below zero, so later texts are left out too instead of landing in the figures.
        skip(drawing.GetTextWidth(style, text));
    }

    void skip(double width) { rest.left += width; }
    double left() const { return rest.left; }

private:
    Drawing& drawing;
    XRECT rest;
};

/// The part of the table that is on one page.
class CourseTable {
public:
    // The initialisers rely on the order in which the members are declared: bottom() needs both
    // firstRowTop and shown. `first` may equal the number of courses, which gives an empty span,
    // but must not exceed it.
    CourseTable(const PageFrame& frame, const StudentReportContent& content, const XRECT& body, std::size_t first)
        : drawing{frame.drawing}, content{content}, body{body}, first{first},
          firstRowTop{body.top + headerHeight + frame.gap / 2}, shown{std::span{content.student.courses}.subspan(first)}
    {
        // Drops courses from the end until the rest fit. This comes before the columns are added,
        // because addColumn measures only the courses that are shown; a column can therefore
        // differ in width from page to page.
        while (!shown.empty() && bottom() > body.bottom)
            shown = shown.first(shown.size() - 1);

        // Columns are added from the right edge inwards, so the page reads Student, Class, Stream
        // from left to right. The student's column is added without a condition and last, and
        // studentColumn() depends on both.
        if (content.streamFigures)
            addColumn({L"Stream", lightFont, streamFigure, &Course::streamPositionText});
        if (content.classFigures)
            addColumn({L"Class", lightFont, classFigure, &Course::classPositionText});
        addColumn({L"Student", regularFont, studentFigure});
    }

    void write() const
    {
        drawRule(strongRule, body.top);
        writeHeader();
        for (std::size_t index = 0; index < shown.size(); ++index) {
            const double top = firstRowTop + heightOfRows(index);
            // Each row draws the rule above itself, strong under the heading and thin between
            // rows. The closing rule is left to the end of write().
            drawRule(index == 0 ? strongRule : thinRule, top);
            writeFigures(shown[index], top);
            // The number counts through the whole report and not the page: with `first` at 12, the
            // top row is course 13.
            writeCourseInfo(shown[index], first + index + 1, top);
        }
        drawRule(strongRule, bottom());
    }

    std::size_t rowCount() const { return shown.size(); }
    double bottom() const { return firstRowTop + heightOfRows(shown.size()); }

private:
    static double heightOfRows(std::size_t count) { return rowHeight * static_cast<double>(count); }

    /// To the left of those there are, and wide enough that no figure is cut short.
    void addColumn(FigureColumn column)
    {
        double width = leastColumnWidth;
        // Measures with the font and size that writeFigures draws with, and adds the inset that
        // cell() takes off at both sides. A change to the size has to be made in both places.
        for (const Course& course : shown)
            width = std::max(width, drawing.GetTextWidth({column.font, 10}, column.figure(course)) + 2 * cellInset);
        column.right = columns.empty() ? body.right : columns.back().left;
        column.left = column.right - width;
        columns.push_back(column);
    }

    // The leftmost column, so its left edge is also where the course information has to end.
    const FigureColumn& studentColumn() const { return columns.back(); }

    void drawRule(const Pen& pen, double y) const { drawing.DrawLine(pen, {body.left, y}, {body.right, y}); }

    Colour colourOf(const Course& course) const
    {
        // Blue marks a course that the averages leave out, in the colour of its footnote and of
        // the note under the table. Where the averages do include such courses, they stay black
        // like the others.
        return course.gradingScheme.empty() || content.averagesOwnSchemes() ? black : blue;
    }

    void writeHeader() const
    {
        constexpr TextStyle heading = regular(10, blue);
        for (const auto& column : columns) {
            LineColumn lines{drawing, column.cell(body.top, headerHeight)};
            lines.write(heading.aligned(textformat::right), column.heading, bandHeight);
            lines.write(heading.aligned(textformat::right), L"Average", bandHeight);
        }

        const std::size_t total = content.student.courses.size();
        const std::wstring count = std::to_wstring(total) + (total == 1 ? L" course" : L" courses");
        // With `first` at 12 and ten rows on the page this gives "13-22", while the count before
        // it is that of all the student's courses.
        const std::wstring range = std::to_wstring(first + 1) + L"-" + std::to_wstring(first + shown.size());
        LineColumn lines{drawing, XRECT{body.left, body.top, studentColumn().left}.inset(cellInset)};
        lines.write(heading, L"Course Info", bandHeight);
        lines.write(light(8), count + L" (showing " + range + L")", bandHeight);
    }

    void writeFigures(const Course& course, double top) const
    {
        for (const auto& column : columns) {
            LineColumn lines{drawing, column.cell(top, rowHeight)};
            lines.write({column.font, 10, colourOf(course), textformat::right}, column.figure(course), bandHeight);
            if (column.position)
                lines.write(light(8, grey).aligned(textformat::right), course.*column.position, rowHeight - bandHeight);
        }
        // An effort of zero or less counts as not given and draws no stars. writeCourseInfo tests
        // the same condition to keep the comment out of their way.
        if (course.effort > 0)
            writeEffort(drawing, L"Effort", course.effort,
                        studentColumn().cell(top + bandHeight + cellInset, effortHeight));
    }

    void writeCourseInfo(const Course& course, std::size_t number, double top) const
    {
        TextRun run{drawing, {body.left + cellInset, top, studentColumn().left, top + bandHeight}};
        // Pads the numbers to one width in longer lists, so that the course names line up: among
        // 12 courses the third is "03".
        const std::size_t digits = content.student.courses.size() > 10 ? 2 : 1;
        run.write(regular(7, grey), padWithZeros(static_cast<int>(number), digits) + L" ");
        // Taken after the number, so that the comment starts under the course's name.
        const double commentLeft = run.left();
        // The stored text has the name followed by the ID in parentheses; it is shown with a comma
        // between them, which keeps parentheses for the instructor.
        run.write(regular(10, colourOf(course)),
                  textBeforeParenthesis(course.course) + L", " + textInParentheses(course.course));
        run.write(regular(7, blue), content.markerOf(course));
        // The blank is skipped and not written, so that it becomes part of neither the footnote
        // nor the mail link.
        run.skip(drawing.GetTextWidth(light(10), L" "));
        if (!course.instructor.empty())
            run.write(light(10, colourOf(course)), L"(" + course.instructor + L")", mailLink(course.instructorEmail));

        // The student's column has no position line, so without stars the comment may run on
        // beneath the student's figure. With stars it stops at the column's left edge.
        const double commentRight = course.effort > 0 ? studentColumn().left : studentColumn().right;
        drawing.WriteText(light(8, commentGrey), course.comments,
                          {commentLeft, top + bandHeight, commentRight, top + rowHeight});
    }

    Drawing& drawing;
    const StudentReportContent& content;
    XRECT body;
    std::size_t first;
    double firstRowTop;
    std::span<const Course> shown;
    std::vector<FigureColumn> columns; ///< From the right.
};

} // namespace

void WriteCourseTable(const PageFrame& frame, const StudentReportContent& content, XRECT& body, std::size_t& row)
{
    // The table keeps its own copies of the body and of the first row, so moving `row` and
    // body.top afterwards does not disturb it. If no course fits, `row` stays as it was, and
    // writePage recognises a page without progress by that.
    const CourseTable table{frame, content, body, row};
    table.write();
    row += table.rowCount();
    body.top = table.bottom();
}
