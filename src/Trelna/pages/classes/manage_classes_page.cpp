/*
 * Lists the classes of a chosen year, shows the details of a selected one, and leads to adding,
 * editing, upgrading and deleting. `manageClassesPage` receives the commands and makes a
 * short-lived `ManageClassesPage` for each, which reads the year and the selection back from the
 * controls. What is listed comes from the database, narrowed for an Instructor. A deletion goes
 * class by class, checking marks and leadership as it happens, and then lists the year again. The
 * class forms refresh the page through two free functions, which find it by its window and name.
 */
#include "Trelna/pages/classes/class_details.h"
#include "Trelna/pages/classes/class_pages.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/marks/marks.h"
#include "platform/system/failure.h"

#include <algorithm>

namespace {

namespace id {
// Numbered on from the command that opens the page. The numbers used in the switch of
// `manageClassesPage` must stay apart from those of `entry::viewClass` and `entry::editClass`, or
// its case labels would clash and not compile.
enum : int { open = entry::manageClasses.command, refresh, year, add, edit, upgrade, remove, list, count };
}

const std::vector<int> listControls{id::year, id::add, id::edit, id::upgrade, id::remove};

using ClassIds = std::vector<std::wstring>;

/// A class that has marks stays, checked as it is deleted so that none can be stored under it meanwhile; so does one
/// that an Instructor, `leader`, no longer leads by then. Only a user who asked for this one class is told why.
bool deleteUnmarkedClass(const std::wstring& classID, const std::wstring& leader, bool explain, std::wstring& error)
{
    // The order matters: `counts` answers `uses` position by position, marks first and leadership
    // second. Without a leader there is only the first, which is why the second count is looked at
    // only if it is there.
    std::vector<RowsOf> uses{CMarks::marksOfClass(classID)};
    if (!leader.empty())
        uses.push_back(CClass::ledByAnother(classID, leader));
    std::vector<int> counts;
    // Success means only that the check ran; a count above zero tells that the class was kept. A
    // class with three marks gives a first count of 3, and the function returns false.
    if (!CClass::deleteUnusedClass(classID, uses, counts, error))
        return false;
    // False is returned either way, but the text is set only if `explain` is true. In a larger
    // selection, a class that is kept leaves `error` as it was.
    if (counts.at(0) > 0)
        return explain && fail(error, L"The Class has " + counted(counts.at(0), L"mark"));
    if (counts.size() > 1 && counts.at(1) > 0)
        return explain && fail(error, goneText(CClass::ledAsParent(classID, leader)));
    return true;
}

class ManageClassesPage {
public:
    explicit ManageClassesPage(wux_raw& window) : window{window} {}

    void open() const;
    void reloadClasses() const;
    bool listClasses(std::wstring& error) const;
    void showSelected() const;
    void openNew() const;
    void editSelected() const;
    void upgradeSelected() const;
    void deleteSelected() const;

    std::wstring year() const { return page.comboText(id::year); }

    // These three must stay in this order: members are initialised as they are declared, `page`
    // needs `window`, and `details` needs `page`.
    wux_raw& window;
    const wux::Page page{window, manageClassesName};
    const ClassDetails details{page, ClassDetails::Headings::counted};

private:
    void addControls() const;
    Action reading() const { return {page, L"Reading Class Failed", listControls}; }

    /// The year's classes; for an Instructor, those that `readOwn` gives.
    bool readClassIds(decltype(CClass::readClassIdsOfInstructor) readOwn, ClassIds& classIDs,
                      std::wstring& error) const;
};

void ManageClassesPage::open() const
{
    const PageHeader header{icon::manageClasses, Tint::manageClasses, L"Groups of Students that are taught together",
                            id::refresh};
    buildOnce(page, manageClassesPage, header, [this] { addControls(); });
    page.show();
}

void ManageClassesPage::addControls() const
{
    std::vector<Tool> tools{{id::edit, icon::edit, L"Click to edit the selected class"},
                            {id::upgrade, icon::upgrade, L"Click to upgrade the selected class"},
                            {id::remove, icon::remove, L"Click to delete the selected class(es)"}};
    std::vector<wux::contextMenuItem> menu{{id::edit, L"Edit Class", icon::menuEdit},
                                           {id::remove, L"Delete Class", icon::menuDelete}};
    if (stateOf(window).mayManageRecords()) {
        tools.insert(tools.begin(), {id::add, icon::add, L"Click to add a new class"});
        menu.insert(menu.begin() + 1, {id::upgrade, L"Upgrade Class", icon::menuTransfer});
    }

    const wux::Rect area = contentArea(page);
    const wux::Rect left = area.withWidth(200);
    Form chooser{page, left.withWidth(76)};
    chooser.addComboBox(L"Year", {.id = id::year, .items = yearChoices()});
    // Moved down by the height of a label, so that the tools stand level with the year's box and
    // not with the label above it.
    addTools(page, left.moved(0, Form::labelHeight), tools);

    // The count is placed first, because the list ends 4 above it. As the window grows, the list
    // gets taller and the count moves down, which keeps that gap.
    const wux::Rect count = left.place({left.width(), Form::labelHeight}, 0, 100);
    page.addListview({.id = id::list,
                      .rect = {left.left, chooser.remainder().top, left.right, count.top - 4},
                      .resize = wux::resize::taller,
                      .columns = {numberColumn, {L"Class ID", 138}},
                      .keyColumn = L"Class ID",
                      .menu = menu});
    page.addText({.id = id::count, .rect = count, .resize = wux::resize::down, .colour = CAppState::clrTextGrey});
    details.add({left.right + margin, area.top, area.right, area.bottom});
}

// The list and the deletion ask for different sets of an Instructor's classes, so the caller
// passes the function that reads them. Both functions need the same signature. For other users it
// is not called, and all classes of the year are read.
bool ManageClassesPage::readClassIds(decltype(CClass::readClassIdsOfInstructor) readOwn, ClassIds& classIDs,
                                     std::wstring& error) const
{
    if (!stateOf(window).userIs(userPosition::instructor))
        return CClass::readClassIds(year(), classIDs, error);
    std::wstring instructorID;
    // The classes are read only once the Instructor's own ID is known; whichever read fails leaves
    // its text in `error`.
    return readOwnInstructorId(stateOf(window), instructorID, error) && readOwn(year(), instructorID, classIDs, error);
}

/// Fills the list and its count. A failure leaves them as they were.
bool ManageClassesPage::listClasses(std::wstring& error) const
{
    ClassIds classIDs;
    if (!readClassIds(CClass::readClassIdsOfInstructor, classIDs, error))
        return false;
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& classID : classIDs)
        rows.push_back({classID});
    page.fillList(id::list, rows);
    page.setText(id::count, counted(rows.size(), L"class", L"classes"));
    return true;
}

// The details go first, because they may belong to a class of the year shown before. They stay
// hidden even if the new list cannot be read.
void ManageClassesPage::reloadClasses() const
{
    const Action action = reading();
    details.hide();
    if (std::wstring error; !listClasses(error))
        action.fail(error);
}

// Hides the details when there is no single selected class or it cannot be read, so that they do
// not go on showing a different one. The class is read anew each time, which is what makes this
// serve as a refresh too.
void ManageClassesPage::showSelected() const
{
    const Action action = reading();
    const auto classID = singleKey(action, id::list, L"Class");
    if (!classID)
        return details.hide();
    CClass::classInfo record;
    if (std::wstring error; !CClass::readClass(*classID, record, error)) {
        details.hide();
        return action.fail(error);
    }
    details.show(record);
}

void ManageClassesPage::openNew() const
{
    // Only a guard and no `Action`, since `openNewClass` reports its failures itself, under the
    // form's page.
    const CBusyGuard busy{page, listControls};
    openNewClass(window);
}

void ManageClassesPage::editSelected() const
{
    const Action action = reading();
    // The pointer is to the local ID and is good only during this call. Whether the user may
    // change the class is checked by `openEditClass`, through `readClassToChange`.
    if (const auto classID = singleKey(action, id::list, L"Class"))
        openEditClass(window, &*classID);
}

void ManageClassesPage::upgradeSelected() const
{
    const Action action = reading();
    if (const auto classID = singleKey(action, id::list, L"Class"))
        openUpgradedClass(action, *classID);
}

void ManageClassesPage::deleteSelected() const
{
    const Action action{page, L"Deleting Class Failed", listControls};
    if (!action.check(!year().empty(), L"Class year not selected"))
        return;
    const auto classIDs = someKeys(action, id::list, L"Class");
    const bool onlyOwn = stateOf(window).userIs(userPosition::instructor);
    ClassIds led;
    std::wstring leader; // An Instructor deletes only a class that he or she still leads as it is deleted.
    // Both reads are for Instructors with something selected. For other users `leader` stays
    // empty, which makes `deleteUnmarkedClass` leave out the leadership check.
    if (std::wstring error; onlyOwn && !classIDs.empty() &&
                            (!readClassIds(CClass::readClassIdsOfClassInstructor, led, error) ||
                             !readOwnInstructorId(stateOf(window), leader, error)))
        return action.fail(error);

    // Reasons are given only for a single class. With 1A and 1B selected and marks stored under
    // 1B, 1A is deleted and 1B stays without a text of its own.
    const bool explain = classIDs.size() == 1;
    const auto deleteOne = [&](const std::wstring& classID, std::wstring& error) {
        // A class that was not theirs when the deletion began is refused for lack of clearance.
        // One that they lose after that is caught in `deleteUnmarkedClass`, which has a different
        // text for it.
        if (onlyOwn && !std::ranges::count(led, classID))
            return explain && fail(error, noClearance);
        if (!deleteUnmarkedClass(classID, leader, explain, error))
            return false;
        // The details may show the class just deleted, so they go at once and do not wait for the
        // rest of the selection.
        details.hide();
        return true;
    };
    confirmAndApply(action, classIDs, deletionTexts(L"Class", L"Classes"), deleteOne,
                    [&](std::wstring& error) { return listClasses(error); });
}

} // namespace

void showSelectedClassAgain(wux_raw& window)
{
    // The selection is tested first because `showSelected` would otherwise hide the details, and
    // this call is meant to change nothing unless one class is selected.
    if (const ManageClassesPage classes{window}; classes.page.selectedKeys(id::list).size() == 1)
        classes.showSelected();
}

void relistClassesOfYear(wux_raw& window, const std::wstring& year)
{
    const ManageClassesPage classes{window};
    if (std::wstring ignored; classes.year() == year)
        classes.listClasses(ignored);
}

// Also the procedure that `open` registers for the page, so it gets both the command that opens
// the page and those of its controls. What it does not know goes to the details, which have
// commands of their own.
void manageClassesPage(wux_raw& window, int command, void* data)
{
    const ManageClassesPage page{window};
    switch (command) {
    case id::open: return page.open();
    case id::year: return page.reloadClasses();
    case id::list: return opensRecord(window, data) ? page.showSelected() : void();
    // Refresh reads the selected class again, not the list; choosing a year is what loads the
    // list.
    case id::refresh: return page.showSelected();
    case id::add: return page.openNew();
    case id::edit: return page.editSelected();
    case id::upgrade: return page.upgradeSelected();
    case id::remove: return page.deleteSelected();
    // For this command and the next, `data` must point to a `std::wstring` with the class ID, as
    // the cast checks nothing.
    case entry::viewClass.command: return openViewClass(window, static_cast<const std::wstring*>(data));
    case entry::editClass.command: return openEditClass(window, static_cast<const std::wstring*>(data));
    default: return page.details.handle(command, data);
    }
}
