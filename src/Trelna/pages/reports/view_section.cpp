/*
 * Builds and fills one ranking list with its heading or caption, its tools and, for students, a
 * few statistics, and carries out the commands of these controls. Each kind of section has its own
 * block of ids, from which dispatch works out the section and the control again. Some kinds show a
 * whole table of the result, while others follow the selection in the section before them, so the
 * order of the kinds matters. For those, printing and previewing first pass the selected keys
 * through a clearance.
 */
#include "Trelna/pages/reports/view_section.h"

#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/reports/bar_chart_page.h"
#include "Trelna/pages/reports/group_printing.h"
#include "Trelna/pages/reports/listed_students.h"
#include "Trelna/pages/reports/ranking_list.h"
#include "Trelna/pages/reports/report_clearance.h"
#include "Trelna/pages/reports/workbook_export.h"
#include "Trelna/reports/results/figure_texts.h"
#include "platform/system/text.h"

// Offsets within a section's block of ids. The last one begins a run of four figures, 13 to 16, so
// a new control belongs before it, and the run must still end below the block size of 20.
enum ViewSection::Control : int {
    termText,
    groupText,
    captionText,
    list,
    printTool,
    previewTool,
    chartTool,
    exportTool,
    viewReport,
    printStudents,
    emailStudents,
    viewPlainReport,
    viewStudent,
    firstFigure,
};

namespace {

// Each section has a block of ids.
constexpr int firstId = 10100;
constexpr int blockSize = 20;

constexpr int figureCount = 4;

} // namespace

int ViewSection::id(Control control) const
{
    // For a kind with the value 2, the list at offset 3 gets 10100 + 40 + 3 = 10143.
    return firstId + blockSize * kind + control;
}

std::vector<int> ViewSection::busyControls() const
{
    return {id(printTool), id(previewTool), id(chartTool), id(exportTool), backId};
}

void ViewSection::add(wux::Rect area, wux::onResize resize) const
{
    const wux::Rect top = area.withHeight(followsSelection() ? toolHeight + 4 : headingHeight);
    addTitleAndTools(top, {.moveDown = resize.moveDown});

    using Subject = ReportTable::Subject;
    const Subject subject = kind == classes ? Subject::classes : kind == courses ? Subject::courses : Subject::students;
    // The students of one class are ranked within that class even if the whole result is a
    // stream's, so the result's level would give the wrong heading.
    const std::wstring level = kind == studentsOfClass ? L"Class" : levelName(result.level());
    wux::Listview ranking = rankingList(subject, {level + L" Position", 110, wux::columnType::number}, 210);
    ranking.id = id(list);
    ranking.rect = {area.left, top.bottom, area.right, area.bottom};
    ranking.resize = resize + wux::resize::wider;
    if (listsStudents())
        ranking.menu = studentMenu();
    page.addListview(ranking);

    if (listsStudents()) {
        Form form{page, ranking.rect.rightOf(statisticsWidth, margin), {.moveRight = 100, .moveDown = resize.moveDown}};
        // The labels are blank because showStatistics later sets both the labels and the values.
        // The ids run on from firstFigure in the order in which it walks through them.
        for (int index = 0; index < figureCount; ++index)
            form.addValue(L" ", id(firstFigure) + index);
    }
}

void ViewSection::addTitleAndTools(wux::Rect row, wux::onResize resize) const
{
    constexpr int toolsWidth = 130;
    const wux::Rect title = row.withWidth(row.width() - toolsWidth);
    // The same test decides in reset which of these texts are filled, so the two must agree.
    if (followsSelection())
        page.addText({.id = id(captionText),
                      .rect = title.withHeight(toolHeight),
                      .resize = resize + wux::resize::wider,
                      .alignment = wux::textAlignment::middleLeft,
                      .colour = CAppState::clrTextGrey});
    else
        addRankingHeading(page, title, id(termText), id(groupText));

    // Indexed by kind, so the entries have to keep the order of that enum. With a level called
    // "Stream", index 3 gives "stream courses term report".
    static constexpr const wchar_t* subjects[]{L"", L" classes", L" class", L" courses", L" course"};
    const std::wstring report = toLower(levelName(result.level())) + subjects[kind] + L" term report";
    addTools(page, {row.left, row.bottom - toolHeight - 4, row.right, row.bottom},
             {{id(exportTool), icon::exportWorkbook, L"Export " + report + L" to a Microsoft Excel Workbook"},
              {id(chartTool), icon::viewChart, L"View " + report + L" as a bar chart"},
              {id(previewTool), icon::preview, L"Preview " + report},
              {id(printTool), icon::print, L"Print " + report}},
             resize + wux::resize::right);
}

std::vector<wux::contextMenuItem> ViewSection::studentMenu() const
{
    const std::wstring report = L" Student " + levelName(result.level()) + L" Report";
    return {{id(viewReport), L"View" + report, icon::menuView, true},
            {id(printStudents), L"Print" + report, icon::menuPrint},
            {id(emailStudents), L"Email" + report, icon::menuEmail},
            {id(viewPlainReport), L"View Student Report", icon::menuView},
            {id(viewStudent), L"View Student", icon::menuView}};
}

// Puts the section into its opening state: one that follows a selection is emptied until something
// is selected, and the others show their table at once.
void ViewSection::reset(bool mayIssue) const
{
    if (followsSelection()) {
        page.setText(id(captionText), {});
        page.setRows(id(list), {});
        // Blank figures overwrite the labels and values left from the last selection.
        return showStatistics(std::vector<LabelledFigure>(figureCount));
    }
    const ReportTable table = wholeTable();
    page.setText(id(termText), table.term + L" report for:");
    page.setText(id(groupText), table.group);
    show(table);
    // Only sections with a whole table are governed here. Those that follow a selection have their
    // keys checked in issuableTables.
    page.enable({id(printTool), id(previewTool)}, mayIssue);
}

void ViewSection::show(const ReportTable& table) const
{
    fillRanking(page, id(list), table);
    if (!listsStudents())
        return;
    auto figures = passRatesOf(table.figures, true);
    // Together with the pass rates this may come to at most four entries, since the form has no
    // more places for them.
    figures.push_back({L"Average", shownPercentage(table.figures.average) + L" (" + table.figures.grade + L")"});
    showStatistics(figures);
}

void ViewSection::showStatistics(const std::vector<LabelledFigure>& figures) const
{
    for (int valueId = id(firstFigure); const auto& [label, value] : figures) {
        page.setText(labelOf(valueId), label);
        page.setText(valueId++, value);
    }
}

void ViewSection::dispatch(const wux::Page& page, const GroupResult& result, int command, const void* data)
{
    // Undoes the sum in id: 10143 gives 43, and so kind 43 / 20 = 2 and control 43 % 20 = 3. A
    // negative offset has to be ruled out first, as -5 / 20 is 0 and would pass for the first
    // kind. Commands beyond the last block are ignored.
    const int offset = command - firstId;
    if (offset >= 0 && offset / blockSize <= studentsOfCourse)
        ViewSection{page, result, static_cast<Kind>(offset / blockSize)}.handle(
            static_cast<Control>(offset % blockSize), data);
}

void ViewSection::handle(Control control, const void* data) const
{
    const ListedStudents listed{page, id(list), busyControls(), result.ofClass, result.ofStream, result.basis};
    switch (control) {
    case list:
        // In a list of students a double click opens the report. In a list of classes or courses
        // anything but a double click makes the next section show what is selected.
        if (listsStudents() && wux::isDoubleClick(data))
            listed.viewReport();
        else if (!listsStudents() && !wux::isDoubleClick(data))
            neighbour(1).showSelected();
        return;
    case printTool: return print();
    case previewTool: return preview();
    case chartTool: return withTable(showBarChart);
    case exportTool:
        return withTable([](wux_raw& window, const ReportTable& table) { exportWorkbook(window, worksheetOf(table)); });
    case viewReport: return listed.viewReport();
    case printStudents: return listed.printReports();
    case emailStudents: return listed.emailReports();
    case viewPlainReport: return listed.viewPlainReport();
    case viewStudent: return listed.viewStudent();
    default: return;
    }
}

void ViewSection::showSelected() const
{
    const auto table = currentTable(Action{page, readingFailed()});
    if (!table)
        return;
    // A table for one course names the course in a field of its own, while a table for one class
    // has the class as its group.
    const std::wstring& subject = kind == studentsOfClass ? table->group : table->course;
    page.setText(id(captionText), L"Student marks for " + subject + L" shown below:");
    show(*table);
}

void ViewSection::print() const
{
    const Action action{page, kind == studentsOfClass ? readingFailed() : L"Printing Report Failed", busyControls()};
    if (!followsSelection())
        return printReport(page.window(), wholeTable());
    // Printing takes several selected keys, whereas the preview takes one. With no key, or none
    // that may be issued, the list of tables is empty and nothing is printed.
    const auto tables = issuableTables(action, someKeys(action, neighbour(-1).id(list), selectedNoun()));
    if (!tables.empty())
        printReports(page.window(), tables);
}

void ViewSection::preview() const
{
    const Action action{page, kind == studentsOfClass ? readingFailed() : L"Print Preview Failed", busyControls()};
    // Holds a copy, since the section that dispatch makes lasts only for the command. For a
    // section that follows a selection, print reads that selection anew.
    const auto printIt = [self = *this] { self.print(); };
    if (!followsSelection())
        return previewReport(page.window(), wholeTable(), printIt);
    if (const auto key = selectedKey(action))
        if (const auto tables = issuableTables(action, {*key}); !tables.empty())
            previewReport(page.window(), tables.front(), printIt);
}

// Takes a plain function pointer, so a lambda passed to it must not capture anything.
void ViewSection::withTable(void (*use)(wux_raw&, const ReportTable&)) const
{
    const Action action{page, readingFailed(), busyControls()};
    if (const auto table = currentTable(action))
        use(page.window(), *table);
}

ReportTable ViewSection::wholeTable() const
{
    // To be called only for sections that do not follow a selection. What is neither students nor
    // courses is taken as classes, which requires a stream in the result.
    return kind == students ? result.students() : kind == courses ? result.courses() : classesTable(*result.ofStream);
}

std::optional<std::wstring> ViewSection::selectedKey(const Action& action) const
{
    // The selection is in the list of the section before this one, so this has a meaning only for
    // sections that follow one.
    return singleKey(action, neighbour(-1).id(list), selectedNoun());
}

std::optional<ReportTable> ViewSection::tableOf(const std::wstring& key) const
{
    return kind == studentsOfClass ? result.studentsOfClass(key) : result.studentsOfCourse(key);
}

std::optional<ReportTable> ViewSection::currentTable(const Action& action) const
{
    if (!followsSelection())
        return wholeTable();
    const auto key = selectedKey(action);
    return key ? tableOf(*key) : std::nullopt;
}

std::vector<ReportTable> ViewSection::issuableTables(const Action& action, std::vector<std::wstring> keys) const
{
    if (keys.empty())
        return {};
    const CAppState& state = stateOf(page.window());
    std::wstring error;
    // Classes and courses have separate clearances. The loop below works with the keys as these
    // calls leave them, so they must come before any table is made.
    const bool allowed = kind == studentsOfClass ? keepIssuableClasses(state, result.year, keys, error)
                                                 : keepIssuableCourses(state, keys, error);
    if (!action.check(allowed, error))
        return {};
    std::vector<ReportTable> tables;
    for (const auto& key : keys)
        if (auto table = tableOf(key))
            tables.push_back(std::move(*table));
    return tables;
}
