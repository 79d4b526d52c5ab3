/*
 * Lets the user choose one active instructor and gives the ID and display name to the caller's
 * callback. pickInstructor reads the instructors, keeps the callback in the window's Request and
 * opens the picker. Viewing shows a freshly read record in the pane; selecting reads it again,
 * runs the callback and returns to the opener.
 */
#include "Trelna/pages/classes/class_pages.h"
#include "Trelna/pages/classes/picker.h"
#include "Trelna/pages/common/instructor_pane.h"

namespace {

// Keeps the callback beyond the end of pickInstructor, since the Select command arrives later.
struct Request {
    InstructorTaker take;
};

InstructorPane paneOf(const wux::Page& page)
{
    return {page, Picker::firstDetailId};
}

void viewInstructor(const wux::Page& page)
{
    const Action action{page, L"Reading Instructors Failed"};
    // Read by ID rather than taken from the row, so the pane shows the record as stored now.
    // Without a record the pane is left as it was.
    if (const auto instructor = readSelectedRecord(action, L"Instructor", CInstructor::readInstructor))
        paneOf(page).show(*instructor);
}

void selectInstructor(const wux::Page& page)
{
    // Back is disabled until the end, so the user cannot leave between the read and the callback.
    const Action action{page, readingInstructorFailed, {backId}};
    if (const auto instructor = readSelectedRecord(action, L"Instructor", CInstructor::readInstructor)) {
        stateOf(page.window())
            .working<Request>()
            .take({.instructorID = instructor->instructorID, .fullName = instructor->displayName()});
        Picker::returnToOpener(page);
    }
}

const Picker picker{.pageName = L"Select Instructor",
                    .header = {icon::instructorProfiles, Tint::instructorProfiles, L"Select an Instructor"},
                    .heading = L"Instructors",
                    .noun = L"Instructor",
                    .columns = {{L"Name", 120}, {L"Surname", 130}, {L"Instructor ID", 110}},
                    .addDetails = [](const wux::Page& page, wux::Rect area) { paneOf(page).add(area); },
                    .hideDetails = [](const wux::Page& page) { paneOf(page).hide(); },
                    .view = viewInstructor,
                    .select = selectInstructor,
                    .analyticsId = Picker::firstDetailId,
                    .viewAnalytics = [](const wux::Page& page) { paneOf(page).viewAnalytics(); }};

} // namespace

void pickInstructor(const wux::Page& opener, const std::vector<int>& busyControls, InstructorTaker take)
{
    const Action action{opener, L"Fetching Instructors Information Failed", busyControls};
    std::vector<CInstructor::instructor> instructors;
    if (std::wstring error; !CInstructor::readActiveInstructors(instructors, error))
        return action.fail(error);
    std::vector<std::vector<std::wstring>> rows;
    // No class record is passed in, so every instructor read is offered, including one the class
    // may already have. The ID stands last to match the key column.
    for (const auto& instructor : instructors)
        rows.push_back({instructor.name, instructor.surname, instructor.instructorID});
    // The callback is moved out of the parameter, so take must not be used after this.
    stateOf(opener.window()).working<Request>().take = std::move(take);
    picker.open(opener, rows);
}
