/*
 * Lets the user pick one active course that a class does not have yet, and hands its text to a
 * callback. pickCourse reads and filters the courses, stores the callback in the window's Request
 * and opens the picker. selectCourse reads the chosen course afresh, runs the callback and returns
 * to the opener; if the read fails, the callback is not run and the picker stays.
 */
#include "Trelna/pages/classes/class_pages.h"
#include "Trelna/pages/classes/picker.h"
#include "Trelna/pages/common/course_pane.h"

namespace {

// Carries the callback from pickCourse to the later Select command, which has no other link to the
// caller.
struct Request {
    CourseTaker take;
};

CoursePane paneOf(const wux::Page& page)
{
    return {page, Picker::firstDetailId};
}

Action reading(const wux::Page& page)
{
    return {page, L"Reading Course Failed", {Picker::firstDetailId}};
}

std::optional<CCourse::course> readSelected(const Action& action)
{
    return readSelectedRecord(action, L"Course", CCourse::readCourse);
}

void viewCourse(const wux::Page& page)
{
    if (const auto course = readSelected(reading(page)))
        paneOf(page).show(*course);
}

void selectCourse(const wux::Page& page)
{
    const Action action = reading(page);
    if (page.selectedKeys(Picker::listId).size() > 1)
        return action.fail(L"Check to make sure at least one Course is selected in the list");
    if (const auto course = readSelected(action)) {
        // The callback runs before the return, so its work is done by the time the opener is shown
        // again.
        stateOf(page.window()).working<Request>().take(courseTextOf(*course));
        Picker::returnToOpener(page);
    }
}

void addDetails(const wux::Page& page, wux::Rect area)
{
    Form form{page, area.withWidth(420)};
    paneOf(page).add(form);
}

// Lives at namespace scope because the page's handler keeps a pointer to it after pickCourse has
// returned.
const Picker picker{.pageName = L"Select Course",
                    .header = {icon::courses, Tint::courses, L"Select a Course"},
                    .noun = L"Course",
                    .columns = {{L"Course name", 240}, {L"Course ID", 120}},
                    .addDetails = addDetails,
                    .hideDetails = [](const wux::Page& page) { paneOf(page).hide(); },
                    .view = viewCourse,
                    .select = selectCourse,
                    .analyticsId = Picker::firstDetailId,
                    .viewAnalytics = [](const wux::Page& page) { paneOf(page).viewAnalytics(); }};

} // namespace

void pickCourse(const wux::Page& opener, const std::vector<int>& busyControls, const CClass::classInfo& record,
                CourseTaker take)
{
    const Action action{opener, L"Fetching Course Information Failed", busyControls};
    std::vector<CCourse::course> courses;
    if (std::wstring error; !CCourse::readActiveCourses(courses, error))
        return action.fail(error);
    std::vector<std::vector<std::wstring>> rows;
    // If the active courses are A and B and the record has A, only B is offered. The ID comes last
    // in the row because the picker's last column is the key.
    for (const auto& course : courses)
        if (!hasClassCourse(record, course.courseID))
            rows.push_back({course.courseName, course.courseID});
    // Stored only after the courses were read, so a failed fetch leaves an earlier request
    // unchanged.
    stateOf(opener.window()).working<Request>().take = std::move(take);
    picker.open(opener, rows);
}
