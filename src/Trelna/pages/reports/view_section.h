#pragma once

#include "Trelna/pages/reports/group_result.h"

/// One ranking on the view of a class or a stream: its list, its statistics, and the tools that print, preview, chart
/// and export it. A handle, like the page.
class ViewSection {
public:
    /// The students of a class and of a course are those of the row selected in the section before.
    enum Kind { students, classes, studentsOfClass, courses, studentsOfCourse };

    ViewSection(wux::Page page, GroupResult result, Kind kind)
        : page{std::move(page)}, result{std::move(result)}, kind{kind}
    {
    }

    /// Hands the command to the section that it belongs to, if any.
    static void dispatch(const wux::Page& page, const GroupResult& result, int command, const void* data);

    /// The statistics stand to the right of the area.
    void add(wux::Rect area, wux::onResize resize) const;

    /// Fills the section from the result, or empties it if it follows a selection.
    void reset(bool mayIssue) const;

    static constexpr int statisticsWidth = 200;

private:
    enum Control : int;

    int id(Control control) const;
    std::vector<int> busyControls() const;
    bool followsSelection() const { return kind == studentsOfClass || kind == studentsOfCourse; }
    bool listsStudents() const { return kind != classes && kind != courses; }
    ViewSection neighbour(int offset) const { return {page, result, static_cast<Kind>(kind + offset)}; }

    void addTitleAndTools(wux::Rect row, wux::onResize resize) const;
    std::vector<wux::contextMenuItem> studentMenu() const;
    void show(const ReportTable& table) const;
    void showStatistics(const std::vector<LabelledFigure>& figures) const;

    void handle(Control control, const void* data) const;
    void showSelected() const;
    void print() const;
    void preview() const;
    void withTable(void (*use)(wux_raw&, const ReportTable&)) const;

    // What the section's table is.

    ReportTable wholeTable() const;
    std::wstring selectedNoun() const { return kind == studentsOfClass ? L"Class" : L"Course"; }
    std::wstring readingFailed() const { return L"Reading " + selectedNoun() + L" Failed"; }
    std::optional<std::wstring> selectedKey(const Action& action) const;
    std::optional<ReportTable> tableOf(const std::wstring& key) const;
    std::optional<ReportTable> currentTable(const Action& action) const;

    /// The tables of those keys that the user may issue. With none the user has heard why.
    std::vector<ReportTable> issuableTables(const Action& action, std::vector<std::wstring> keys) const;

    wux::Page page;
    GroupResult result;
    Kind kind;
};
