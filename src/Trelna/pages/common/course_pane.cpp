/*
 * Shows one course with its papers on a form, and opens its analytics from a button. The controls
 * have consecutive ids from the pane's first one, so they can be shown and hidden as a range.
 * `add` must come before `show`, which fills the controls and then reveals them. The course itself
 * is not stored: its ID is read back from the page.
 */
#include "Trelna/pages/common/course_pane.h"

#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/marks/papers.h"
#include "platform/system/numbers.h"
#include "platform/wux/busy_guard.h"

namespace {

/// From the pane's first id.
namespace offset {
// `analytics` stays first because the page answers the pane's first id with viewAnalytics. `count`
// is no control but the number of them.
enum : int { analytics, name, courseID, scheme, papers, count };
}

// Pages set aside idCount ids, so the build stops if a control is added here without raising that
// number.
static_assert(offset::count == CoursePane::idCount);

constexpr int papersHeight = 244;

} // namespace

// Percentages are stored as text and converted one by one: "60.0" and "40.0" give 100. Papers
// beyond shownPaperCount count too, and a course without papers sums to 0.
bool hasSoundWeights(const CCourse::course& course)
{
    double sum = 0;
    for (const auto& paper : course.papers)
        sum += toDouble(paper.percentage);
    return isFullWeight(sum);
}

// Cuts only a closing ".0": "100.0" becomes "100", while "12.5" and "10.00" stay as they are.
std::wstring numberAsShown(const std::wstring& stored)
{
    return stored.ends_with(L".0") ? stored.substr(0, stored.size() - 2) : stored;
}

CCourse::paper paperAsShown(CCourse::paper paper)
{
    return {paper.name, numberAsShown(paper.total), numberAsShown(paper.percentage)};
}

void CoursePane::add(Form& form) const
{
    form.addValue(L"Course name", firstId + offset::name);
    form.addValue(L"Course ID", firstId + offset::courseID);
    form.addValue(L"Grading Scheme", firstId + offset::scheme);
    page.addListview({.id = firstId + offset::papers,
                      .rect = form.row({}, 0, papersHeight),
                      .resize = form.resizeRule(),
                      .columns = {{L"Paper Name", form.remainder().width() - 170},
                                  {L"Out of", 70, wux::columnType::number},
                                  {L"%", 90, wux::columnType::number}}});
    page.addImage({.id = firstId + offset::analytics,
                   .rect = form.row({}, 0, 30).withWidth(140),
                   .resize = {form.resizeRule().moveRight, form.resizeRule().moveDown},
                   .icon = icon::viewAnalytics,
                   .caption = L"View Analytics",
                   .tooltip = L"View analytic Course information",
                   .iconSize = CAppState::smallIconSize});
    hide();
}

void CoursePane::show(const CCourse::course& course, Weights weights) const
{
    page.setText(firstId + offset::name, course.courseName);
    page.setText(firstId + offset::courseID, course.courseID);
    page.setText(firstId + offset::scheme, course.gradingScheme);

    // With `onlyIfSound`, weights that do not add up leave the whole column blank, not just some
    // of its cells.
    const bool withWeights = weights == Weights::always || hasSoundWeights(course);
    std::vector<std::vector<std::wstring>> rows;
    // Of ten stored papers, the first eight become rows, though hasSoundWeights has summed all
    // ten.
    for (std::size_t index = 0; index < std::min(course.papers.size(), shownPaperCount); ++index) {
        const auto& paper = course.papers[index]; // As stored: "50.0" stays "50.0".
        rows.push_back({paper.name, paper.total, withWeights ? paper.percentage : L""});
    }
    page.fillList(firstId + offset::papers, rows);
    setVisible(true);
}

// Touches each id from firstId on, 100 to 104 for a pane that starts at 100, so no other control
// may have an id in that range.
void CoursePane::setVisible(bool visible) const
{
    for (int id = firstId; id < firstId + idCount; ++id)
        setRowsVisible(page, {id}, visible);
}

std::wstring CoursePane::courseID() const
{
    return page.text(firstId + offset::courseID);
}

void CoursePane::viewAnalytics() const
{
    // The guard is a named variable so that it lasts to the end of the method and covers the
    // opening of the analytics.
    const CBusyGuard busy{page, {firstId + offset::analytics}};
    // The ID is empty until a course has been shown, and then nothing is opened.
    if (const auto shown = courseID(); !shown.empty())
        entry::courseAnalyticInfo(page.window(), shown);
}
