/*
 * Shows averages as bars on one page, shared by report tables and single students, and exports the
 * picture. Both showBarChart overloads turn their input into the same BarChartContent and pass it
 * to show, which builds the controls, fills the chart and brings up the page. From then on
 * barChartPage receives the page's commands. Export and scaling work on the chart control itself,
 * so no copy of the data is kept here.
 */
#include "Trelna/pages/reports/bar_chart_page.h"

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/exported_file.h"
#include "Trelna/pages/common/frame.h"
#include "platform/system/files.h"
#include "platform/system/numbers.h"

namespace {

namespace id {
// Counting on from 10318 makes exportImage 10319 and autoScale 10320, so an id put in between
// shifts those after it.
enum : int { chart = 10318, exportImage, autoScale };
}

constexpr const wchar_t* pageName = L"Bar Chart";
constexpr const wchar_t* valueCaption = L"Average Mark";

void exportImage(const wux::Page& page)
{
    const Action action{page, L"Export Failed", {id::exportImage}};
    wux_raw& window = page.window();
    std::wstring name, error;
    // The chart's name serves only to suggest a file name, so a failure here doesn't stop the
    // export: an empty name becomes MyImage below.
    window.barChartNameGet(page.name(), id::chart, name, error);
    const auto file = window.saveFile(
        {L"Save Image",
         {{L"png", L"PNG Image"}, {L"bmp", L"Bitmap Image"}, {L"jpg", L"JPEG Image"}, {L"jpeg", L"JPEG Image"}}},
        name.empty() ? L"MyImage" : pathText(safeFileName(name)));
    // An empty path means that no file was chosen, which ends the export without an error.
    if (file.empty())
        return;
    // The format comes from the chosen path, not from a separate setting.
    if (!window.barChartSave(page.name(), id::chart, file, wux::imgFormatOf(file), error))
        return action.fail(error);
    offerToOpen(window, L"bar chart", file);
}

void barChartPage(wux_raw& window, int command, void*)
{
    const wux::Page page{window, pageName};
    if (command == id::exportImage)
        exportImage(page);
    else if (std::wstring ignored; command == id::autoScale)
        window.barChartScaleSet(pageName, id::chart, page.toggle(id::autoScale), ignored);
}

void addControls(const wux::Page& page)
{
    // The button is placed first because the chart and the toggle are measured from its top: the
    // chart ends 10 above it. The 22-high toggle starts 4 lower, which centres it beside the
    // 30-high button (4 + 22 + 4).
    const wux::Rect area = contentArea(page);
    const wux::Rect button = area.place({110, 30}, 50, 100);
    page.addBarChart({.id = id::chart,
                      .rect = {area.left, area.top, area.right, button.top - 10},
                      .resize = wux::resize::fill,
                      .colour = CAppState::chartColours.front()});
    page.addToggleButton({.id = id::autoScale,
                          .rect = wux::Rect::at(area.left, button.top + 4, 170, 22),
                          .resize = wux::resize::down,
                          .onCaption = L"Auto-scale ON",
                          .offCaption = L"Auto-scale OFF",
                          .tooltip = L"Change scale mechanism",
                          .on = true});
    page.addButton({.id = id::exportImage,
                    .rect = button,
                    .resize = wux::resize::halfRight + wux::resize::down,
                    .caption = L"Export",
                    .tooltip = L"Click to export the bar chart to a file"});
}

void show(wux_raw& window, const wux::BarChartContent& content)
{
    const wux::Page page{window, pageName};
    buildOnce(page, barChartPage, {icon::barChart, Tint::termReports, L"View data as a scalable bar chart"},
              [&] { addControls(page); });
    // Set outside the build step, so that each call replaces the bars of a page that already
    // exists.
    page.setBarChart(id::chart, content);
    page.show();
}

std::wstring positionCaption(const ReportTable& table)
{
    // Courses of a single class go without the level in their caption. Otherwise the level is
    // named: a row name of Student at stream level would give "Student Stream Position".
    if (table.level == ReportTable::Level::classLevel && table.subject == ReportTable::Subject::courses)
        return L"Course Position";
    return table.rowName() + L" " + levelName(table.level) + L" Position";
}

} // namespace

void showBarChart(wux_raw& window, const ReportTable& table)
{
    wux::BarChartContent content{table.title(), positionCaption(table), valueCaption};
    for (const auto& row : table.rows)
        content.bars.push_back({row.position, row.label, row.average});
    show(window, content);
}

void showBarChart(wux_raw& window, const CTermReportEngine::student& student)
{
    wux::BarChartContent content{student.term + L" - " + student.studentLabel, L"Course", valueCaption};
    // A course's row number takes the place that a table row's position has in the other overload,
    // and its percentage is converted to a number for the bar's height.
    for (const auto& course : student.courses)
        content.bars.push_back({course.rowNumber, course.course, toDouble(course.percentage)});
    show(window, content);
}
