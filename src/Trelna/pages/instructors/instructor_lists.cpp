#include "Trelna/pages/instructors/instructor_lists.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/tables/users.h"

#include <algorithm>

namespace id = instructorCommand;
using Instructors = InstructorTab::Instructors;

namespace {

const std::wstring nameColumn = L"Name";
const std::wstring surnameColumn = L"Surname";
const std::wstring idColumn = L"Instructor ID";

const std::wstring editTooltip = L"Click to edit the selected instructor";
const std::wstring removeTooltip = L"Click to delete the selected instructor(s)";

const ListTab activeTab{
    .caption = L"Instructors",
    .tooltip = L"Manage Instructor profiles that are in active use",
    .listId = id::activeList,
    .countId = id::activeCount,
    .tools = {{id::add, icon::add, L"Click to add a new instructor"},
              {id::editActive, icon::edit, editTooltip},
              {id::inspectActive, icon::inspect, L"Click to analytic info for the selected instructor"},
              {id::archive, icon::archive, L"Click to archive the selected instructor(s)"},
              {id::removeActive, icon::remove, removeTooltip}},
    .menu = {{id::editActive, L"Edit Instructor", icon::menuEdit},
             {id::inspectActive, L"View Analytic info", icon::menuView},
             {id::archive, L"Archive Instructor", icon::menuArchive},
             {id::removeActive, L"Delete Instructor", icon::menuDelete}},
    .menuItemsForAll = 2};

const ListTab archivedTab{
    .caption = L"Archived",
    .tooltip = L"Manage archived Instructor profiles",
    .listId = id::archivedList,
    .countId = id::archivedCount,
    .tools = {{id::editArchived, icon::edit, editTooltip},
              {id::inspectArchived, icon::inspect, L"Click to view analytic info for the selected instructor"},
              {id::unarchive, icon::unarchive, L"Click to unarchive the selected instructor(s)"},
              {id::removeArchived, icon::remove, removeTooltip}},
    .menu = {{id::editArchived, L"Edit Instructor", icon::menuEdit},
             {id::inspectArchived, L"View Analytic info", icon::menuView},
             {id::unarchive, L"Unarchive Instructor", icon::menuUnarchive},
             {id::removeArchived, L"Delete Instructor", icon::menuDelete}},
    .menuItemsForAll = 2};

/// An Instructor gets only his or her own profile, and those of whoever teaches in a class that he or she leads.
bool readVisible(const CAppState& state, Instructors& active, Instructors& archived, std::wstring& error)
{
    if (!CInstructor::readActiveInstructors(active, error) || !CInstructor::readArchivedInstructors(archived, error))
        return false;
    if (!state.userIs(userPosition::instructor))
        return true;

    std::wstring ownID;
    std::vector<std::wstring> visibleIDs;
    if (!readOwnInstructorId(state, ownID, error) || !CClass::readVisibleInstructorIds(ownID, visibleIDs, error))
        return false;
    const auto hidden = [&](const CInstructor::instructor& instructor) {
        return std::ranges::find(visibleIDs, instructor.instructorID) == visibleIDs.end();
    };
    std::erase_if(active, hidden);
    std::erase_if(archived, hidden);
    return true;
}

bool listAll(wux_raw& window, std::wstring& error)
{
    Instructors activeInstructors, archivedInstructors;
    if (!readVisible(stateOf(window), activeInstructors, archivedInstructors, error))
        return false;

    const wux::Page page = instructorListsPage(window);
    const InstructorTab active = InstructorTab::active(window), archived = InstructorTab::archived(window);
    buildOnce(page, instructorsPage, instructorHeader(L"The various personnel that educate students", id::refresh),
              [&] {
                  const TabPlaces places = addTabStrip(page);
                  active.add(places);
                  archived.add(places);
              });
    active.list(activeInstructors);
    archived.list(archivedInstructors);
    return true;
}

/// An instructor with an account, a course or a class stays. Only a user who asked for this one is told why.
bool deleteUnusedInstructor(const std::wstring& instructorID, bool explain, std::wstring& error)
{
    CInstructor::uses used;
    if (!CInstructor::deleteUnusedInstructor(instructorID, used, error))
        return false;
    if (!used.any())
        return true;
    if (explain)
        error = L"The Instructor's credentials are currently used by " + counted(used.users, L"User") +
                L". This Instructor teaches " + counted(used.courses, L"Course") + L" and is a Class Instructor in " +
                counted(used.classes, L"Class", L"Classes");
    return false;
}

} // namespace

wux::Page instructorListsPage(wux_raw& window)
{
    return {window, L"Instructor Profile(s)"};
}

bool reloadInstructorLists(wux_raw& window)
{
    const Action action{instructorListsPage(window), L"Fetching Instructors Information Failed"};
    std::wstring error;
    return listAll(window, error) || action.check(false, error);
}

bool relistInstructors(wux_raw& window, std::wstring& error)
{
    return listAll(window, error);
}

void openInstructorLists(wux_raw& window)
{
    if (reloadInstructorLists(window))
        instructorListsPage(window).show();
}

InstructorTab::InstructorTab(wux_raw& window, const ListTab& tab, int paneId)
    : tab{tab}, paneId{paneId}, page{instructorListsPage(window)}
{
}

InstructorTab InstructorTab::active(wux_raw& window)
{
    return {window, activeTab, id::activePane};
}

InstructorTab InstructorTab::archived(wux_raw& window)
{
    return {window, archivedTab, id::archivedPane};
}

void InstructorTab::add(const TabPlaces& places) const
{
    const wux::Rect beside = tab.add(page, places, {{nameColumn, 100}, {surnameColumn, 110}, {idColumn, 100}});
    pane.add(beside, wux::resize::halfRight + wux::resize::halfWider);
}

void InstructorTab::list(const Instructors& instructors) const
{
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& instructor : instructors)
        rows.push_back({instructor.name, instructor.surname, instructor.instructorID});
    page.fillList(tab.listId, rows);
    page.setText(tab.countId, counted(rows.size(), L"instructor"));
    pane.hide();
}

void InstructorTab::rename(const CInstructor::instructor& instructor) const
{
    updateRow(page, tab.listId, {idColumn, instructor.instructorID},
              {{nameColumn, instructor.name}, {surnameColumn, instructor.surname}});
}

Action InstructorTab::begin(const std::wstring& failureTitle) const
{
    std::vector<int> busyControls = tab.toolIds();
    busyControls.push_back(paneId);
    return {page, failureTitle, std::move(busyControls)};
}

void InstructorTab::showSelected() const
{
    const Action action = begin(L"Reading Instructors Failed");
    pane.hide();
    const auto instructorID = singleKey(action, tab.listId, L"Instructor");
    if (const auto instructor = instructorID ? readStoredInstructor(action, *instructorID) : std::nullopt)
        pane.show(*instructor);
}

void InstructorTab::openSelected(RecordEntryPoint target) const
{
    const Action action = begin(readingInstructorFailed);
    if (const auto instructorID = singleKey(action, tab.listId, L"Instructor"))
        target(page.window(), *instructorID);
}

void InstructorTab::viewAnalytics() const
{
    const CBusyGuard busy{page, tab.toolIds()};
    pane.viewAnalytics();
}

void InstructorTab::applyToSelected(const std::wstring& failureTitle, const BatchTexts& texts,
                                    const RecordAction& apply) const
{
    if (!stateOf(page.window()).mayManageRecords())
        return;
    const Action action = begin(failureTitle);
    confirmAndApply(action, someKeys(action, tab.listId, L"Instructor"), texts, apply,
                    [&](std::wstring& error) { return listAll(page.window(), error); });
}

void InstructorTab::moveSelected(const Archiving& archiving) const
{
    applyToSelected(archiving.failureTitle(), archiving.texts(),
                    [&](const std::wstring& instructorID, std::wstring& error) {
                        return CInstructor::setInstructorArchived(instructorID, archiving.archived, error);
                    });
}

void InstructorTab::deleteSelected() const
{
    const bool single = page.selectedKeys(tab.listId).size() == 1;
    applyToSelected(L"Deleting Instructor Failed", deletionTexts(L"Instructor", L"Instructors"),
                    [&](const std::wstring& instructorID, std::wstring& error) {
                        return deleteUnusedInstructor(instructorID, single, error);
                    });
}
