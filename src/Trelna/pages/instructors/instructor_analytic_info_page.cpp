/*
 * Shows one instructor's classes, courses and user accounts, and lets a user with the right to do
 * so archive or unarchive that instructor. Each command creates a short-lived page object, while
 * the instructor on show is kept in the window's state, where later commands find it. Opening
 * reads the data, builds the controls if need be, stores the data and then fills the page.
 * Archiving changes the database first, then the stored copy, and fills the page again from that.
 */
#include "Trelna/pages/common/analytic_frame.h"
#include "Trelna/pages/common/requested_key.h"
#include "Trelna/pages/instructors/instructor_lists.h"

namespace {

namespace id {
// The first id is the entry point's own command, so opening the page and its controls' commands
// reach the same switch. The rest count up from it.
enum : int { open = entry::instructorAnalyticInfo.command, courses, users, archive, unarchive };
}

const std::vector<int> actionControls{id::archive, id::unarchive};

// A type of this page's own, by which it asks the window's state for its working data.
struct AnalysedInstructor {
    CInstructor::analyticInfo info;
};

// Someone who is not the class instructor is listed as course instructor whatever takesCourse
// says. That flag only matters for a class instructor.
std::wstring rolesText(const CClass::instructorClass& roles)
{
    if (!roles.isClassInstructor)
        return L"Course Instructor";
    return roles.takesCourse ? L"Class and Course Instructor" : L"Class Instructor";
}

class InstructorAnalyticInfoPage {
public:
    explicit InstructorAnalyticInfoPage(wux_raw& window) : window{window} {}

    void open(const void* data) const;
    void move(const Archiving& archiving) const;
    void handleList(int command, const void* data) const { frame.handle(command, data); }

private:
    void addControls() const;
    void fill() const;
    std::wstring shownName() const { return nameWithId(shown.shortName, shown.instructorID); }

    wux_raw& window;
    // A reference into the window's state, not a copy: it lets the const methods change the data
    // and lets an archive command see what open stored. It is initialised from window, which must
    // therefore be declared before it, just as page must come before frame.
    CInstructor::analyticInfo& shown = stateOf(window).working<AnalysedInstructor>().info;
    const wux::Page page{window, L"Instructor Analytic Info"};
    const AnalyticFrame frame{page,
                              {.subjectLabel = L"Instructor",
                               .factLabel = L"Availability",
                               .columns = {{L"Class ID", 280}, {L"Role", 240}},
                               .busyControls = actionControls}};
};

void InstructorAnalyticInfoPage::addControls() const
{
    const wux::Rect side = frame.add(340).remainder();
    // The lower list is placed first because the height of the course list is worked out from its
    // top edge. Moving it up by 40 keeps it off the bottom of the side area.
    const wux::Rect users = side.place({side.width(), 100}, 0, 100).moved(0, -40);
    page.addListview({.id = id::courses,
                      .rect = side.withHeight(users.top - side.top - Form::rowGap),
                      .resize = wux::resize::right + wux::resize::taller,
                      .columns = {numberColumn, {L"Course", 270}}});
    page.addListview({.id = id::users,
                      .rect = users,
                      .resize = wux::resize::corner,
                      .columns = {numberColumn, {L"User Account", 150}, {L"Position", 120}}});
    // Both buttons are created whatever the instructor's state, as the controls are built once but
    // the state can change. fill then shows one of them at most.
    archivingInstructors.addButton(page, side, id::archive);
    unarchivingInstructors.addButton(page, side, id::unarchive);
}

// Draws everything from shown, so shown must be up to date before the call. It runs after opening
// and again after a move.
void InstructorAnalyticInfoPage::fill() const
{
    AnalyticFrame::Content content{shownName(), availabilityText(shown.archived),
                                   L"Instructor listed in " + counted(shown.classes.size(), L"Class", L"Classes") +
                                       L"; involved in " + counted(shown.courses.size(), L"Course") +
                                       L"; credentials used by " + counted(shown.users.size(), L"User")};
    for (const auto& roles : shown.classes)
        content.classes.push_back({roles.classID, rolesText(roles)});
    frame.fill(content);

    std::vector<std::vector<std::wstring>> courses, users;
    for (const auto& course : shown.courses)
        courses.push_back({course.courseText});
    for (const auto& [userID, position] : shown.users)
        users.push_back({userID, position});
    page.fillList(id::courses, courses);
    page.fillList(id::users, users);

    // Without the right to manage records both buttons are hidden. With it, an archived instructor
    // gets only the unarchive button, and any other only the archive button.
    const bool mayMove = stateOf(window).mayManageRecords();
    page.setVisible(id::archive, mayMove && !shown.archived);
    page.setVisible(id::unarchive, mayMove && shown.archived);
}

void InstructorAnalyticInfoPage::open(const void* data) const
{
    const Action action{page, readingInstructorFailed};
    const auto instructorID = requestedKey(action, data, L"Instructor");
    if (!instructorID)
        return;
    // Read into a local first, so that a failure leaves the instructor already on show, and the id
    // that the buttons act on, unchanged.
    CInstructor::analyticInfo info;
    if (std::wstring error; !CInstructor::readInstructorAnalytics(*instructorID, info, error))
        return action.fail(error);
    if (info.instructorID.empty()) // The school has no instructor at all.
        return action.fail(goneText(CInstructor::asParent(*instructorID)));

    buildOnce(page, instructorAnalyticInfoPage, instructorHeader(L"View analytic Instructor information"),
              [this] { addControls(); });
    // Must come before fill, which reads shown. The local is not used again, so its lists can be
    // moved.
    shown = std::move(info);
    fill();
    page.show();
}

// Serves both directions: archiving.archived is the state to be reached. The right is checked here
// too, and does not rest on the button being hidden.
void InstructorAnalyticInfoPage::move(const Archiving& archiving) const
{
    if (!stateOf(window).mayManageRecords())
        return;
    const Action action{page, archiving.failureTitle(), actionControls};
    if (!confirm(window, archiving.question(L"'" + shownName() + L"'")))
        return;
    if (std::wstring error; !CInstructor::setInstructorArchived(shown.instructorID, archiving.archived, error))
        return action.fail(error);

    // Changed only after the database has accepted the move, so the page never shows a state that
    // was refused. This also swaps the two buttons on the next fill.
    shown.archived = archiving.archived;
    fill();
    // If the user came from the instructor lists, these are opened again, since the move puts the
    // instructor in the other one.
    if (window.previousPage() == instructorListsPage(window).name())
        entry::instructorProfiles(window);
    showSuccess(window, archiving.texts().doneOne);
}

} // namespace

void instructorAnalyticInfoPage(wux_raw& window, int command, void* data)
{
    const InstructorAnalyticInfoPage page{window};
    switch (command) {
    case id::open: return page.open(data);
    case id::archive: return page.move(archivingInstructors);
    case id::unarchive: return page.move(unarchivingInstructors);
    default: return page.handleList(command, data);
    }
}
