#include "Trelna/pages/marks/overall_pane.h"

#include "Trelna/pages/common/class_roll.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/result_rows.h"

namespace {

/// From the pane's first id.
namespace offset {
enum : int { term, classID, student, courses, summary, effort, count };
}

static_assert(offset::count == OverallPane::idCount);

} // namespace

void OverallPane::add(wux::Rect area, wux::onResize resize) const
{
    auto top = Form::columns(page, area, 2, resize);
    top[0].addValue(L"Term", firstId + offset::term);
    top[1].addValue(L"Class", firstId + offset::classID);

    Form form{page, top[0].remainder().withWidth(area.width()), resize};
    form.addValue(L"Student", firstId + offset::student);
    page.addListview({.id = firstId + offset::courses,
                      .rect = form.row({}, 0, form.remainder().height() - resultRowHeight),
                      .resize = resize + wux::resize::taller,
                      .columns = {{numberColumn.caption, 32, numberColumn.type},
                                  {L"Course", area.width() - 200},
                                  {L"Mark", 48, wux::columnType::number},
                                  {L"Grade", 52},
                                  {L"Points", 52, wux::columnType::number}},
                      .keyColumn = L"Course"});
    addResultRow(page, form, resize + wux::resize::down, firstId + offset::summary,
                 {.id = firstId + offset::effort,
                  .tooltip = L"The student's average effort rating for this set of marks (uses only rated marks)",
                  .readOnly = true});
}

void OverallPane::show(const OverallMarks& overall) const
{
    page.setText(firstId + offset::term, overall.termID);
    page.setText(firstId + offset::classID, overall.classID);
    page.setText(firstId + offset::student, studentLabel(overall.student));
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& [courseText, result] : overall.courses)
        rows.push_back({courseText, result.percentage, result.grade, result.points});
    page.fillList(firstId + offset::courses, rows);
    page.setText(firstId + offset::summary, overall.summary);
    page.setStarRating(firstId + offset::effort, overall.effort);
    setVisible(true);
}

void OverallPane::setVisible(bool visible) const
{
    for (int id = firstId; id < firstId + idCount; ++id)
        setRowsVisible(page, {id}, visible);
}
