/*
 * Draws the body of a ranking's pages: the table of rows, and the closing statistics beside space
 * for remarks. Both stack bands of one row's height down the body, and the table crosses its bands
 * with a list of columns that carry their own width, text source and alignment. Shading is laid
 * down before the lines and text it would otherwise cover. The table moves the caller's row index
 * and the top of the body, so that the statistics can be placed below it.
 */
#include "Trelna/reports/documents/group_report/sections.h"

#include "Trelna/reports/documents/report_style.h"
#include "Trelna/reports/results/figure_texts.h"

#include <set>

using namespace reportStyle;

namespace {

using Row = ReportTable::Row;
using enum textformat;

constexpr Colour shading = rgb(235, 255, 225);
constexpr TextStyle headingStyle = regular(10, blue);
constexpr TextStyle cellStyle = light(10);
constexpr double narrowColumnWidth = 15;

// One column of the table. `cell` is a plain function pointer, so the lambdas given to it cannot
// capture anything and take what they show from the row alone.
struct Column {
    std::wstring heading;
    double width;
    std::wstring (*cell)(const Row&);
    textformat format = middle_left;
    bool shaded = false;
};

/// A class ID ends with what tells the classes apart, so its column grows rather than cut that off.
double classColumnWidth(Drawing& drawing, const ReportTable& table)
{
    constexpr double least = 35, most = 65;
    // Measures each class ID once, however many rows share it. The views point into the table's
    // rows, which stay unchanged meanwhile.
    std::set<std::wstring_view> classIDs;
    for (const Row& row : table.rows)
        classIDs.insert(row.classID);
    double width = least;
    for (const auto classID : classIDs)
        width = std::max(width, drawing.GetTextWidth(cellStyle, classID) + 3 * cellInset);
    return std::min(width, most);
}

std::vector<Column> columnsOf(Drawing& drawing, const ReportTable& table, double tableWidth)
{
    std::vector<Column> columns{{levelName(table.level) + L" Position", narrowColumnWidth,
                                 [](const Row& row) { return std::to_wstring(row.position); }, middle_left, true},
                                {table.rowName(), 0, [](const Row& row) { return row.label; }}};
    if (table.level == ReportTable::Level::streamLevel && table.ranksStudents()) {
        columns.push_back(
            {L"Class Position", narrowColumnWidth, [](const Row& row) { return std::to_wstring(row.classPosition); }});
        columns.push_back({L"Class ID", classColumnWidth(drawing, table), [](const Row& row) { return row.classID; }});
    }
    columns.push_back(
        {L"%", narrowColumnWidth, [](const Row& row) { return shownPercentage(row.average); }, middle_right, true});
    columns.push_back({L"Grade", narrowColumnWidth, [](const Row& row) { return row.grade; }, middle});

    // The names take what the others leave.
    for (const Column& column : columns)
        tableWidth -= column.width;
    // The names column enters the sum with width 0 and must stay at index 1. In a table 180 wide
    // with a class column of 35, the others take 15 + 15 + 35 + 15 + 15 = 95 and the names get 85;
    // without the two class columns they get 135.
    columns[1].width = tableWidth;
    return columns;
}

/// Has room for a heading of two lines.
double headerRowHeight(Drawing& drawing)
{
    return 2.5 * drawing.GetTextHeight(headingStyle) + 2 * cellInset;
}

double rowHeight(Drawing& drawing)
{
    return drawing.GetTextHeight(cellStyle) + 2 * cellInset;
}

void ruleUnder(Drawing& drawing, const Pen& pen, const XRECT& box)
{
    drawing.DrawLine(pen, {box.left, box.bottom}, {box.right, box.bottom});
}

/// Calls `visit` with each column and its part of the band.
template <class Visit>
void forEachCell(const std::vector<Column>& columns, XRECT band, Visit visit)
{
    for (const Column& column : columns) {
        band.right = band.left + column.width;
        visit(column, band);
        band.left = band.right;
    }
}

void writeStatisticsBox(Drawing& drawing, const ReportTable& table, const XRECT& titleRow)
{
    constexpr std::size_t firstShaded = 2;
    auto figures = passRatesOf(table.figures, false);
    figures.push_back({L"Average Percentage", shownPercentage(table.figures.average)});
    figures.push_back({L"Average Grade", table.figures.grade});
    const bool ofCourse = table.subject == ReportTable::Subject::studentsOfCourse;

    drawing.FillArea(shading, titleRow);
    drawing.WriteText(headingStyle.aligned(middle),
                      L"Key " + (ofCourse ? L"Course" : levelName(table.level)) + L" Statistics",
                      titleRow.inset(cellInset));

    const double valueLeft = titleRow.right - narrowColumnWidth;
    XRECT row = titleRow;
    for (std::size_t index = 0; index < figures.size(); ++index) {
        const XRECT above = row;
        row = row.below(row.height());
        if (index >= firstShaded)
            drawing.FillArea(shading, row);
        drawing.WriteText(cellStyle.aligned(middle_left), figures[index].label,
                          XRECT{row.left, row.top, valueLeft, row.bottom}.inset(cellInset));
        drawing.WriteText(cellStyle.aligned(middle), figures[index].value,
                          XRECT{valueLeft, row.top, row.right, row.bottom}.inset(cellInset));
        // The line between two rows is drawn after the lower one is filled, or the shading would
        // cover it. The line under the title is the strong one, and the last row is closed by the
        // frame.
        ruleUnder(drawing, index == 0 ? strongRule : thinRule, above);
    }
    drawing.DrawLine(thinRule, {valueLeft, titleRow.bottom}, {valueLeft, row.bottom});
    drawing.DrawRect(strongRule, {row.left, titleRow.top, row.right, row.bottom});
}

void writeRemarks(Drawing& drawing, XRECT row)
{
    constexpr int ruledLines = 5;
    drawing.WriteText(headingStyle.aligned(middle_left), L"Remarks:", row);
    for (int line = 0; line < ruledLines; ++line) {
        row = row.below(row.height());
        ruleUnder(drawing, thinRule, row);
    }
    XRECT signature = row.below(2 * row.height());
    signature.right = signature.left + row.width() * 5 / 11;
    ruleUnder(drawing, thinRule, signature);
    drawing.WriteText(light(9, grey).aligned(middle), L"Signature", signature.below(row.height()));
}

} // namespace

void WriteMarksTable(Drawing& drawing, const ReportTable& table, XRECT& body, std::size_t& row)
{
    const auto columns = columnsOf(drawing, table, body.width());
    const XRECT header{body.left, body.top, body.right, body.top + headerRowHeight(drawing)};
    const double height = rowHeight(drawing);
    std::vector<XRECT> bands;
    // The bands are collected before drawing because the shading and the upright lines need the
    // table's full height. They end at the body's bottom or with the last row: from row 25 of 40,
    // with room for 20, there are 15.
    for (XRECT band = header.below(height); band.bottom <= body.bottom && row + bands.size() < table.rows.size();
         band = band.below(height))
        bands.push_back(band);
    const XRECT whole{body.left, body.top, body.right, bands.empty() ? header.bottom : bands.back().bottom};

    forEachCell(columns, whole, [&](const Column& column, const XRECT& strip) {
        if (column.shaded)
            drawing.FillArea(shading, strip);
        drawing.DrawLine(thinRule, {strip.left, strip.top}, {strip.left, strip.bottom});
    });
    forEachCell(columns, header, [&](const Column& column, const XRECT& cell) {
        // Comparing doubles exactly works here because the narrow columns are given this very
        // constant as their width.
        drawing.WriteText(headingStyle.aligned(column.width == narrowColumnWidth ? center : left), column.heading,
                          cell.inset(cellInset, cellInset), {.singleLine = false});
    });
    for (const XRECT& band : bands) {
        forEachCell(columns, band, [&](const Column& column, const XRECT& cell) {
            // `row` is captured by reference, so it may move on only after the whole band is
            // written.
            drawing.WriteText(cellStyle.aligned(column.format), column.cell(table.rows[row]), cell.inset(cellInset));
        });
        ruleUnder(drawing, thinRule, band);
        ++row;
    }
    ruleUnder(drawing, strongRule, header);
    drawing.DrawRect(strongRule, whole);
    body.top = whole.bottom;
}

bool WriteKeyStatistics(Drawing& drawing, const ReportTable& table, const XRECT& body)
{
    // Counted from the top of the body: one row left blank, one for `Remarks:`, five ruled lines,
    // two for the signature and one for the word under it. More ruled lines need a higher count.
    // The box has its title in the second row, which leaves room for eight figures.
    constexpr int rowsNeeded = 10;
    constexpr double boxWidth = 65;
    constexpr double spaceBesideBox = 10;

    // One height serves both the box and the remarks, so that their rows lie level.
    const double height = std::max(headerRowHeight(drawing) / 2, rowHeight(drawing));
    if (rowsNeeded * height > body.height())
        return false;
    const XRECT box{body.right - boxWidth, body.top + height, body.right, body.top + 2 * height};
    writeStatisticsBox(drawing, table, box);
    writeRemarks(drawing, {body.left, box.top, box.left - spaceBesideBox, box.bottom});
    return true;
}
