/*
 * Lists the schemes of one kind and shows the selected one in a pane beside the list, with its
 * bands and, for a course scheme, its courses. A SchemeList holds only the page and the kind, so
 * it can be made anew for each command; the selection lives in the list control. Commands come in
 * through handle(), which reads the selected scheme from the database and then shows, edits or
 * deletes it. The pane is hidden before each new attempt, so a failure leaves no outdated scheme
 * in view.
 */
#include "Trelna/pages/grading/scheme_list.h"

#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/grading/band_grid.h"
#include "Trelna/pages/grading/scheme_editor.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/school.h"

#include <algorithm>

using wux::Rect;

namespace {

constexpr int listWidth = 330;
// Fixed, so it has to follow the widths in BandGrid::addTexts: each half takes 54 + 100 + 46 and
// two gaps of 6, which is 212, with a margin between the halves.
constexpr int paneWidth = 444; ///< That of the bands.

const std::wstring noun = L"Grading Scheme";
const std::wstring fetchingFailed = L"Fetching Grading Schemes Failed";
const std::wstring retrievingFailed = L"Retrieving Grading Scheme Failed";

const std::vector<int> paneRows{SchemeList::id::shownName, SchemeList::id::shownPassMark, SchemeList::id::courses};

/// "2 Programmes and 1 Stream", or "3 Courses". Empty when nothing uses the scheme.
bool describeUse(SchemeKind kind, const std::wstring& name, std::wstring& use, std::wstring& error)
{
    // False means that the count failed. A scheme without uses gives true and an empty text, which
    // deleteUnusedScheme relies on.
    if (kind == SchemeKind::course) {
        int courses = 0;
        if (!CCourse::countCoursesOfScheme(name, courses, error))
            return false;
        use = courses > 0 ? counted(courses, L"Course") : L"";
        return true;
    }
    int programmes = 0;
    int streams = 0;
    if (!CSchool::countProgrammesOfGradingScheme(name, programmes, error) ||
        !CSchool::countStreamsOfGradingScheme(name, streams, error))
        return false;
    // Both numbers are named as soon as one of them is above zero.
    use = programmes + streams > 0 ? counted(programmes, L"Programme") + L" and " + counted(streams, L"Stream") : L"";
    return true;
}

/// A scheme in use stays, checked as it is deleted so that nothing can take it meanwhile. Only a user who asked for
/// this one scheme is told why, in the uses that kept it.
bool deleteUnusedScheme(SchemeKind kind, const std::wstring& name, bool explain, std::wstring& error)
{
    // Filled by count while the delete runs, and read afterwards for the message.
    std::wstring use;
    // Hands over the rows that would use the scheme, along with whether there are any now. False
    // stops the delete with the error.
    const auto count = [&](bool& used, std::vector<RowsOf>& uses, std::wstring& error) {
        uses = kind == SchemeKind::course
                   ? std::vector{CCourse::coursesOfScheme(name)}
                   : std::vector{CSchool::programmesOfGradingScheme(name), CSchool::streamsOfGradingScheme(name)};
        if (!describeUse(kind, name, use, error))
            return false;
        used = !use.empty();
        return true;
    };
    bool used = false;
    if (!CGrading::deleteUnusedGrading(kind, name, count, used, error))
        return false;
    // Without explain, a scheme in use gives false and no text from here, which sets it apart from
    // a failed delete.
    if (used && explain)
        error = L"The Grading Scheme is currently being used by " + use;
    return !used;
}

} // namespace

SchemeList SchemeList::of(wux_raw& window, SchemeKind kind)
{
    return {{window, kind == SchemeKind::school ? L"Grading Schemes" : L"Courses"}, kind};
}

Action SchemeList::begin(const std::wstring& failureTitle) const
{
    return {page, failureTitle, {id::refresh, id::add, id::edit, id::remove}};
}

void SchemeList::addWithTools(Rect area) const
{
    // Users who may not manage records get the list and the pane, but neither the buttons nor a
    // menu to edit and delete.
    if (!stateOf(page.window()).mayManageRecords())
        return add(area, {});
    const std::wstring scheme = kind == SchemeKind::course ? L"Course " + noun : noun;
    addTools(page, area.withWidth(listWidth),
             {{id::add, icon::add, L"Click to add a new " + scheme},
              {id::edit, icon::edit, L"Click to edit the selected " + scheme},
              {id::remove, icon::remove, L"Click to delete the selected " + scheme + L"(s)"}});
    // Makes room for the tools. The pane moves down as well, because add() places it in the same
    // area.
    area.top += toolHeight + 4;
    add(area, {{id::edit, L"Edit Scheme", icon::menuEdit}, {id::remove, L"Delete Scheme", icon::menuDelete}});
}

void SchemeList::add(Rect area, const std::vector<wux::contextMenuItem>& menu) const
{
    page.addListview({.id = id::list,
                      .rect = area.withWidth(listWidth),
                      .resize = wux::resize::taller,
                      .columns = {numberColumn, {L"Scheme name", 140}, {L"Scheme information", 130}},
                      .keyColumn = L"Scheme name",
                      .menu = menu});
    area.left += listWidth + margin;
    addPane(area);
    // Nothing is selected yet, so the pane starts hidden.
    hidePane();
}

void SchemeList::addPane(Rect area) const
{
    auto heading = Form::columns(page, area.withWidth(paneWidth), 2);
    heading[0].addValue(L"Scheme name", id::shownName);
    heading[1].addValue(L"Pass Mark", id::shownPassMark);
    // The bands report the rectangle they take, and what follows starts below it.
    area.top = BandGrid{page}.addTexts(heading[0].remainder()).bottom + Form::rowGap;

    Form foot{page, area};
    if (kind == SchemeKind::course)
        page.addListview(
            {.id = id::courses,
             .rect = foot.row(L"Courses Using Scheme", id::courses, foot.remainder().height() - Form::labelHeight),
             .resize = wux::resize::fill,
             .columns = {numberColumn, {L"Course", 320}},
             .keyColumn = L"Course",
             .menu = {{id::viewCourse, L"View Course", icon::menuView, true}}});
}

void SchemeList::hidePane() const
{
    setRowsVisible(page, paneRows, false);
    BandGrid{page}.hide();
}

void SchemeList::open(const pageProcedure& procedure, const PageHeader& header,
                      const std::function<void()>& addControls) const
{
    std::vector<std::wstring> names;
    // The names are read before anything is built, so a failure leaves the user on the page they
    // came from.
    if (std::wstring error; !CGrading::readGradingIds(kind, names, error))
        return showError(page.window(), {fetchingFailed, error});
    buildOnce(page, procedure, header, addControls);
    fill(names);
    page.show();
}

void SchemeList::fill(const std::vector<std::wstring>& names) const
{
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& name : names)
        rows.push_back({name});
    page.fillList(id::list, rows);
    page.setText(id::count, counted(names.size(), L"scheme"));
}

bool SchemeList::relist(std::wstring& error) const
{
    std::vector<std::wstring> names;
    // The rows are replaced only after a successful read; otherwise the old ones stay.
    if (!CGrading::readGradingIds(kind, names, error))
        return false;
    fill(names);
    return true;
}

void SchemeList::refresh() const
{
    const Action action = begin(fetchingFailed);
    // Hidden first, as the scheme in the pane may be gone from the new list.
    hidePane();
    if (std::wstring error; !relist(error))
        action.fail(error);
}

std::optional<std::wstring> SchemeList::pickName() const
{
    // With none or several selected, the pane would show a scheme that doesn't match the
    // selection.
    if (page.selectedKeys(id::list).size() != 1)
        hidePane();
    return singleKey(begin(retrievingFailed), id::list, noun);
}

std::optional<CGrading::gradingScheme> SchemeList::readSelected(const Action& action) const
{
    const auto name = singleKey(action, id::list, noun);
    if (!name)
        return std::nullopt;
    CGrading::gradingScheme scheme;
    if (std::wstring error; !CGrading::readGrading(kind, *name, scheme, error))
        return action.refuse(error);
    return scheme;
}

void SchemeList::showSelected() const
{
    const Action action = begin(retrievingFailed);
    hidePane();
    const auto scheme = readSelected(action);
    // An empty scheme means that readSelected has dealt with the problem already, so only a
    // failure to show it is reported here.
    if (std::wstring error; scheme && !show(*scheme, error))
        action.fail(error);
}

bool SchemeList::showSelectedAgain(std::wstring& error) const
{
    hidePane();
    const auto names = page.selectedKeys(id::list);
    CGrading::gradingScheme scheme;
    // None or several selected counts as success, since there is nothing to show again. With one,
    // both reading and showing have to succeed.
    return names.size() != 1 || (CGrading::readGrading(kind, names.front(), scheme, error) && show(scheme, error));
}

bool SchemeList::show(const CGrading::gradingScheme& scheme, std::wstring& error) const
{
    // The only step that can fail comes first, so the pane appears complete or stays hidden.
    if (kind == SchemeKind::course && !listCoursesOf(scheme.id, error))
        return false;
    page.setText(id::shownName, scheme.id);
    page.setText(id::shownPassMark, scheme.passMark);
    setRowsVisible(page, paneRows, true);
    BandGrid{page}.show(scheme);
    return true;
}

bool SchemeList::listCoursesOf(const std::wstring& name, std::wstring& error) const
{
    std::vector<CCourse::course> courses;
    if (!CCourse::readActiveCoursesOfScheme(name, courses, error))
        return false;
    std::vector<std::vector<std::wstring>> rows;
    // The id has to be part of the text, because viewCourse() takes it back out of the
    // parentheses.
    for (const auto& course : courses)
        rows.push_back({nameWithId(course.courseName, course.courseID)});
    page.fillList(id::courses, rows);
    return true;
}

void SchemeList::viewCourse() const
{
    if (const auto course = singleKey({page, L"Reading Course Failed"}, id::courses, L"Course"))
        entry::viewCourse(page.window(), textInParentheses(*course));
}

void SchemeList::editSelected() const
{
    // Reads the scheme afresh, so that the form starts from what is stored now and not from what
    // the pane shows.
    if (const auto scheme = readSelected(begin(retrievingFailed)))
        openEditScheme(page.window(), kind, *scheme);
}

void SchemeList::deleteSelected() const
{
    const Action action = begin(L"Deleting Grading Scheme Failed");
    // The Courses page is silent about an empty selection, and about a list that it cannot read again where nothing
    // was deleted. A delete that was stored is told so, also where the list cannot show it.
    const bool quiet = kind == SchemeKind::course;
    const auto names = quiet ? page.selectedKeys(id::list) : someKeys(action, id::list, noun);
    int deletedCount = 0;
    confirmAndApply(
        action, names, deletionTexts(noun, L"Grading Schemes"),
        [&](const std::wstring& name, std::wstring& error) {
            // With several names selected, schemes in use are kept without a reason given for
            // each.
            const bool deleted = deleteUnusedScheme(kind, name, names.size() == 1, error);
            if (deleted) {
                // The pane may be showing the scheme that has just gone.
                hidePane();
                ++deletedCount;
            }
            return deleted;
        },
        [&](std::wstring& error) { return relist(error) || (quiet && deletedCount == 0); });
}

void SchemeList::handle(int command, void* data) const
{
    // Other commands fall through without effect, so a page can pass on whatever it doesn't handle
    // itself.
    switch (command) {
    case id::refresh: return refresh();
    case id::list: return opensRecord(page.window(), data) ? showSelected() : void();
    case id::add: return openNewScheme(page.window(), kind);
    case id::edit: return editSelected();
    case id::remove: return deleteSelected();
    case id::courses: return wux::isDoubleClick(data) ? viewCourse() : void();
    case id::viewCourse: return viewCourse();
    }
}
