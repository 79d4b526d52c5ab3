/*
 * Lays out and runs the common part of an analytics page: a subject, a fact and a summary above a
 * list of classes, with an optional area at the side for the caller. add creates the controls that
 * fill and setCell write to, so it has to come first. handle turns menu commands and double-clicks
 * into opening the class or instructor of the selected row.
 */
#include "Trelna/pages/common/analytic_frame.h"

#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/entry_points.h"

namespace {

namespace id {
enum : int { subject = 10, fact, summary, list, viewClass, viewInstructor };
}

} // namespace

Form AnalyticFrame::add(int sideWidth) const
{
    const wux::Rect area = contentArea(page);
    Form form{page, area, wux::resize::wider};
    form.addValue(layout.subjectLabel, id::subject);
    form.addValue(layout.factLabel, id::fact);
    const wux::Rect summary = form.row({}, 0, Form::labelHeight);
    page.addText({.id = id::summary, .rect = summary, .resize = wux::resize::wider, .colour = CAppState::clrTextGrey});

    // With a sideWidth of 300, the side takes the last 300 and the list ends one margin before it.
    // With 0, the side has no width and the list reaches the right edge.
    const wux::Rect side{area.right - sideWidth, summary.bottom + 4, area.right, area.bottom};
    wux::Listview list{.id = id::list,
                       .rect = {area.left, side.top, sideWidth ? side.left - margin : area.right, area.bottom},
                       .resize = wux::resize::fill,
                       .columns = layout.columns,
                       .keyColumn = layout.columns.front().caption,
                       .menu = {{id::viewClass, L"View Class", icon::menuView, true}}};
    // Added to the list's own copy, so layout.columns stays without the number column;
    // viewSelected relies on this when it counts columns.
    list.columns.insert(list.columns.begin(), numberColumn);
    // An empty label means that the page offers no way to an instructor.
    if (!layout.viewInstructorLabel.empty())
        list.menu.push_back({id::viewInstructor, layout.viewInstructorLabel, icon::menuView});
    page.addListview(list);
    return {page, side, wux::resize::right};
}

void AnalyticFrame::fill(const Content& content) const
{
    page.setText(id::subject, content.subject);
    page.setText(id::fact, content.fact);
    page.setText(id::summary, content.summary);
    page.fillList(id::list, content.classes);
}

void AnalyticFrame::setCell(int row, const wux::listviewItem& cell) const
{
    page.setCell(id::list, row, cell);
}

void AnalyticFrame::handle(int command, const void* data) const
{
    if (command == id::viewClass || (command == id::list && wux::isDoubleClick(data)))
        viewSelected(false);
    else if (command == id::viewInstructor)
        viewSelected(true);
}

void AnalyticFrame::viewSelected(bool instructor) const
{
    const Action action{page, L"Viewing Entry Failed", layout.busyControls};
    const auto classID = singleKey(action, id::list, L"entry");
    if (!classID)
        return;
    if (!instructor)
        return entry::viewClass(page.window(), *classID);
    // Index 1 is the layout's second column, whose text carries the ID in parentheses: "Ann Lee
    // (I7)" leads to I7. A row without an ID opens nothing. A key was found above, so there is a
    // first selected row.
    const auto instructorID = textInParentheses(page.selectedRows(id::list).front().text(layout.columns[1].caption));
    if (!instructorID.empty())
        entry::viewInstructor(page.window(), instructorID);
}
