/*
 * Reads one course for an action and has the action report a failure. Only readRequestedCourse
 * checks clearance; readStoredCourse leaves that to its caller.
 */
#include "Trelna/pages/courses/requested_course.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/requested_key.h"
#include "Trelna/tables/common/raw_table.h"

std::optional<CCourse::course> readStoredCourse(const Action& action, const std::wstring& courseID)
{
    CCourse::course course;
    if (std::wstring error; !CCourse::readCourse(courseID, course, error))
        return action.refuse(error);
    // A read can succeed without finding a course, so the blank ID is tested separately.
    if (course.courseID.empty()) // The school has no course at all.
        return action.refuse(goneText(CCourse::asParent(courseID)));
    return course;
}

std::optional<CCourse::course> readRequestedCourse(const Action& action, const void* data)
{
    const auto courseID = requestedKey(action, data, L"Course");
    // An empty result was already refused by the step that failed, so the clearance check skips
    // it.
    auto course = courseID ? readStoredCourse(action, *courseID) : std::nullopt;
    if (std::wstring error; course && !checkCourseClearance(stateOf(action.page.window()), *course, error))
        return action.refuse(error);
    return course;
}
