/*
 * Fills and runs the course lists, one tab for active and one for archived courses, with a tab of
 * grading schemes beside them. A CourseTab is made afresh wherever it is needed: it joins a window
 * to one of two static Kind records, and the code that both tabs share takes its ids, texts and
 * reader from that record. Opening, refreshing, archiving and deleting all go through listAll,
 * which reads everything before it touches a control. The other actions start from what is
 * selected in the tab's own list.
 */
#include "Trelna/pages/courses/course_lists.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/course_schemes_tab.h"
#include "Trelna/pages/courses/archiving.h"
#include "Trelna/pages/courses/requested_course.h"
#include "Trelna/tables/marks/grading.h"

namespace id = courseCommand;
using Courses = std::vector<CCourse::course>;

/// All that sets the two tabs apart.
struct CourseTab::Kind {
    // CourseTab::read still passes the result through keepOwnCourses, so this reader alone does
    // not give the list on show.
    bool (*readAll)(Courses& courses, std::wstring& error);
    // Also arrives in coursesPage as a command, where it leads to viewAnalytics of the same tab.
    int paneId;
    ListTab tab;
};

namespace {

// The two headings double as keys: add gives them to the list, and row.text finds a cell by them.
// Both uses must share one string, or deletion would look for a column that the list does not
// have.
const std::wstring nameColumn = L"Course name";
const std::wstring idColumn = L"Course ID";

const std::wstring editTooltip = L"Click to edit the selected Course";
const std::wstring inspectTooltip = L"Click to view analytic information for the selected Course";
const std::wstring removeTooltip = L"Click to delete the selected Course(s)";

void addTabs(const wux::Page& page)
{
    // One strip is made and its places go to all three tabs, so they share the same area.
    const TabPlaces places = addTabStrip(page);
    CourseTab::active(page.window()).add(places);
    courseSchemesTab::add(page.window(), places.area, places.count);
    CourseTab::archived(page.window()).add(places);
}

/// Fills the three tabs, and builds the page if need be. A failure leaves everything as it was.
bool listAll(wux_raw& window, std::wstring& error)
{
    const CourseTab active = CourseTab::active(window), archived = CourseTab::archived(window);
    Courses activeCourses, archivedCourses;
    std::vector<std::wstring> schemes;
    // Everything is read into locals first, and the chain stops at the first failure. At that
    // point no control has changed, and the error is the one from the reader that failed.
    if (!active.read(activeCourses, error) || !archived.read(archivedCourses, error) ||
        !CGrading::readGradingIds(SchemeKind::course, schemes, error))
        return false;

    const wux::Page page = courseListsPage(window);
    const PageHeader header{icon::courses, Tint::courses, L"Learning disciplines that students undertake", id::refresh};
    // The tabs have to exist before the calls below fill their lists, so building comes after the
    // reads and before the filling.
    buildOnce(page, coursesPage, header, [&] { addTabs(page); });
    active.list(activeCourses);
    archived.list(archivedCourses);
    courseSchemesTab::list(window, schemes);
    return true;
}

/// A course that a class lists stays. Only a user who asked for this one course is told why.
bool deleteUnusedCourse(const wux::listviewRow& row, bool explain, std::wstring& error)
{
    // A course can stay for two reasons. If the call itself fails, its own error stands. If it
    // succeeds but reports classes, say 2, the course is in use: the result is false as well, and
    // the error gets a text from here only when explain is set.
    int classes = 0;
    const std::wstring courseID = row.text(idColumn);
    if (!CCourse::deleteUnusedCourse(courseID, nameWithId(row.text(nameColumn), courseID), classes, error))
        return false;
    if (classes == 0)
        return true;
    if (explain)
        error = L"The Course is currently listed in " + counted(classes, L"Class", L"Classes");
    return false;
}

} // namespace

wux::Page courseListsPage(wux_raw& window)
{
    return {window, L"Courses"};
}

void openCourseLists(wux_raw& window)
{
    const Action action{courseListsPage(window), L"Fetching Course Information Failed"};
    // The page is shown only after a full read, so after a failure the user stays on the page that
    // was open.
    if (std::wstring error; !listAll(window, error))
        return action.fail(error);
    action.page.show();
}

bool showCourseListsAgain(wux_raw& window, std::wstring& error)
{
    if (!listAll(window, error))
        return false;
    courseListsPage(window).show();
    return true;
}

// Only a reference to the kind is kept, so it must outlive the tab, which is why active and
// archived pass function statics. The pane is built from the page, which relies on the page being
// declared before it in the class.
CourseTab::CourseTab(wux_raw& window, const Kind& kind)
    : kind{kind}, page{courseListsPage(window)}, pane{page, kind.paneId}
{
}

CourseTab CourseTab::active(wux_raw& window)
{
    // Built on the first call and then shared by all windows, as it holds nothing of a window.
    // Edit, inspect and remove have ids of their own on each tab, so coursesPage can tell from the
    // command alone which list is meant.
    static const Kind kind{.readAll = CCourse::readActiveCourses,
                           .paneId = id::activePane,
                           .tab = {.caption = L"Courses",
                                   .tooltip = L"Manage Courses that are in active use",
                                   .listId = id::activeList,
                                   .countId = id::activeCount,
                                   .tools = {{id::add, icon::add, L"Click to add a new Course"},
                                             {id::editActive, icon::edit, editTooltip},
                                             {id::inspectActive, icon::inspect, inspectTooltip},
                                             {id::archive, icon::archive, L"Click to archive the selected Course(s)"},
                                             {id::removeActive, icon::remove, removeTooltip}},
                                   .menu = {{id::editActive, L"Edit Course", icon::menuEdit},
                                            {id::inspectActive, L"View Course analytic info", icon::menuView},
                                            {id::archive, L"Archive Course", icon::menuArchive},
                                            {id::removeActive, L"Delete Course", icon::menuDelete}},
                                   .menuItemsForAll = 0}};
    return {window, kind};
}

CourseTab CourseTab::archived(wux_raw& window)
{
    static const Kind kind{
        .readAll = CCourse::readArchivedCourses,
        .paneId = id::archivedPane,
        .tab = {.caption = L"Archived",
                .tooltip = L"Manage archived Courses",
                .listId = id::archivedList,
                .countId = id::archivedCount,
                .tools = {{id::editArchived, icon::edit, editTooltip},
                          {id::inspectArchived, icon::inspect, inspectTooltip},
                          {id::unarchive, icon::unarchive, L"Click to unarchive the selected Course(s)"},
                          {id::removeArchived, icon::remove, removeTooltip}},
                .menu = {{id::editArchived, L"Edit Course", icon::menuEdit},
                         {id::inspectArchived, L"View Course analytic info", icon::menuView},
                         {id::unarchive, L"Unarchive Course", icon::menuUnarchive},
                         {id::removeArchived, L"Delete Course", icon::menuDelete}},
                .menuItemsForAll = 1}};
    return {window, kind};
}

void CourseTab::add(const TabPlaces& places) const
{
    // What the list's add returns becomes the form that the pane fills beside it.
    Form beside{page, kind.tab.add(page, places, {{nameColumn, 220}, {idColumn, 116}}), wux::resize::halfRight};
    pane.add(beside);
}

std::vector<int> CourseTab::toolIds() const
{
    return kind.tab.toolIds();
}

bool CourseTab::read(Courses& courses, std::wstring& error) const
{
    // The second step runs only on a list that was read, and it can fail too. After false, the
    // courses must not be used.
    return kind.readAll(courses, error) && keepOwnCourses(stateOf(page.window()), courses, error);
}

void CourseTab::list(const Courses& courses) const
{
    std::vector<std::vector<std::wstring>> rows;
    // The cells follow the column order given in add: name first, then ID.
    for (const auto& course : courses)
        rows.push_back({course.courseName, course.courseID});
    page.fillList(kind.tab.listId, rows);
    page.setText(kind.tab.countId, counted(rows.size(), L"course"));
    // Without this the pane would go on showing a course picked before the list was filled again.
    pane.hide();
}

void CourseTab::showSelected() const
{
    const Action action{page, readingCourseFailed, toolIds()};
    // Hidden first, so that no earlier course stays on show when the selection is not a single one
    // or the read fails.
    pane.hide();
    const auto courseID = singleKey(action, kind.tab.listId, L"Course");
    if (const auto course = courseID ? readStoredCourse(action, *courseID) : std::nullopt)
        pane.show(*course, CoursePane::Weights::onlyIfSound);
}

bool CourseTab::showSelectedAgain(std::wstring& error) const
{
    pane.hide();
    const auto courseIDs = page.selectedKeys(kind.tab.listId);
    CCourse::course course;
    // None or several selected counts as success: the pane just stays hidden. Only a failed read
    // gives false, and its reason goes to the caller instead of to an Action.
    if (courseIDs.size() != 1)
        return true;
    if (!CCourse::readCourse(courseIDs.front(), course, error))
        return false;
    pane.show(course, CoursePane::Weights::onlyIfSound);
    return true;
}

void CourseTab::openSelected(RecordEntryPoint target) const
{
    const Action action{page, readingCourseFailed, toolIds()};
    const auto courseIDs = page.selectedKeys(kind.tab.listId);
    // With nothing selected, nothing happens and no message comes from here. Two selected courses
    // fail the first check, and a single row with a blank key fails the second.
    if (!courseIDs.empty() &&
        action.check(courseIDs.size() == 1, L"Check to make sure only one Course is selected in the list") &&
        action.check(!courseIDs.front().empty(), L"Check to make sure one Course is selected in the list"))
        target(page.window(), courseIDs.front());
}

void CourseTab::moveSelected(const Archiving& archiving) const
{
    const Action action{page, archiving.failureTitle(), toolIds()};
    confirmAndApply(
        action, page.selectedKeys(kind.tab.listId), archiving.texts(),
        [&](const std::wstring& courseID, std::wstring& error) {
            // The Archiving passed in holds the state to set, so one method serves both
            // directions. Afterwards all tabs are read again, because a moved course leaves one
            // list and enters the other.
            return CCourse::setCourseArchived(courseID, archiving.archived, error);
        },
        [&](std::wstring& error) { return listAll(page.window(), error); });
}

void CourseTab::deleteSelected() const
{
    const Action action{page, L"Deleting Course Failed", toolIds()};
    // Deletion needs the course's name, but the callback gets only its ID, so the rows are kept
    // here by ID. The selected keys must equal the text of the ID cells, since at() throws for a
    // key that is not in the map.
    std::map<std::wstring, wux::listviewRow> rows;
    for (const auto& row : page.selectedRows(kind.tab.listId))
        rows[row.text(idColumn)] = row;
    confirmAndApply(
        action, page.selectedKeys(kind.tab.listId), deletionTexts(L"Course", L"Courses"),
        [&](const std::wstring& courseID, std::wstring& error) {
            // The reason why a course stays is given only for a selection of one. With three
            // selected, a course in use is refused without a text from here.
            return deleteUnusedCourse(rows.at(courseID), rows.size() == 1, error);
        },
        [&](std::wstring& error) { return listAll(page.window(), error); });
}
