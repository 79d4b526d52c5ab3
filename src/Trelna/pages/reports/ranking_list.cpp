/*
 * Shows a report table as a list: one function defines the columns and another fills the rows.
 * Cells find their column by place, so both must keep the same order: the position, one or two
 * columns for the label, the average and the grade.
 */
#include "Trelna/pages/reports/ranking_list.h"

#include "Trelna/pages/common/form.h"
#include "Trelna/reports/results/figure_texts.h"

using Subject = ReportTable::Subject;

wux::Listview rankingList(Subject subject, wux::listviewColumn position, int nameWidth)
{
    constexpr int idWidth = 85;
    wux::Listview list{.columns = {std::move(position)}};
    // A class has a single column as wide as the name and ID together, so the lists have equal
    // widths: with a name width of 170 it gets 255.
    if (subject == Subject::classes)
        list.columns.push_back({L"Class", nameWidth + idWidth});
    else if (subject == Subject::courses)
        list.columns.insert(list.columns.end(), {{L"Course Name", nameWidth}, {L"Course ID", idWidth}});
    else
        list.columns.insert(list.columns.end(), {{L"Name", nameWidth}, {L"Student ID", idWidth}});
    // Must come before the averages are added, while the last column is still the ID or, for
    // classes, the class.
    list.keyColumn = list.columns.back().caption;
    list.columns.push_back({L"Avg. %", 65, wux::columnType::number});
    list.columns.push_back({L"Avg. Grade", 85});
    return list;
}

void fillRanking(const wux::Page& page, int listId, const ReportTable& table)
{
    std::vector<wux::listviewColumn> columns;
    // Without the columns no cell can be named, so the list keeps its rows and the error is
    // dropped.
    if (std::wstring ignored; !page.window().getListviewColumns(page.name(), listId, columns, ignored))
        return;
    std::vector<wux::listviewRow> rows;
    for (const auto& row : table.rows) {
        auto& cells = rows.emplace_back();
        // The number of cells already in the row is the index of the next column. The captions are
        // read from the page, so a renamed column still gets its cell, and `at` throws if a row
        // has more cells than the list has columns.
        const auto add = [&](const std::wstring& text) { cells.push_back({columns.at(cells.size()).caption, text}); };
        add(std::to_wstring(row.position));
        if (table.subject == Subject::classes) {
            add(row.label);
        } else {
            add(textBeforeParenthesis(row.label));
            add(textInParentheses(row.label));
        }
        add(shownPercentage(row.average));
        add(row.grade);
    }
    page.setRows(listId, rows);
}

void addRankingHeading(const wux::Page& page, wux::Rect area, int termId, int groupId)
{
    const wux::Rect term = area.withHeight(Form::labelHeight);
    page.addText({.id = termId, .rect = term, .colour = CAppState::clrTextGrey});
    Form{page, term.below(headingHeight - term.height())}.addHeading({}, groupId);
}
