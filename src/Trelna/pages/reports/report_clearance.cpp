/*
 * Applies the rules on who may issue reports. Users other than Instructors pass at once. For an
 * Instructor the ID behind the account is read first, then compared with the leader of the class
 * or used to narrow the requested keys to his or her own.
 */
#include "Trelna/pages/reports/report_clearance.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/messages.h"
#include "Trelna/tables/classes.h"
#include "platform/system/failure.h"

#include <algorithm>

namespace {

using Keys = std::vector<std::wstring>;

// Of the keys A, B and C with B and D as own, B is left. With only D as own nothing is left, and
// the call is refused.
bool keepOwn(Keys& keys, const Keys& own, std::wstring& error)
{
    std::erase_if(keys, [&](const std::wstring& key) { return std::ranges::find(own, key) == own.end(); });
    return !keys.empty() || fail(error, noClearance);
}

} // namespace

bool readMayIssueClassReports(const CAppState& state, const std::wstring& classID, bool& allowed, std::wstring& error)
{
    // Set before the reads, so an Instructor counts as not allowed if one of them fails.
    allowed = !state.userIs(userPosition::instructor);
    if (allowed)
        return true;
    std::wstring instructorID;
    CClass::classInfo record;
    if (!readOwnInstructorId(state, instructorID, error) || !CClass::readClass(classID, record, error))
        return false;
    // An account that belongs to no instructor does not lead the classes that have none.
    allowed = !instructorID.empty() && record.classInstructor.instructorID == instructorID;
    return true;
}

bool checkMayIssueClassReports(const CAppState& state, const std::wstring& classID, std::wstring& error)
{
    bool allowed = false;
    // A failed read keeps its own error text; `noClearance` is set only when the reads succeeded
    // and the answer was no.
    return readMayIssueClassReports(state, classID, allowed, error) && (allowed || fail(error, noClearance));
}

bool keepIssuableCourses(const CAppState& state, Keys& courseIDs, std::wstring& error)
{
    if (!state.userIs(userPosition::instructor))
        return true;
    std::wstring instructorID;
    Keys own;
    if (!readOwnInstructorId(state, instructorID, error) ||
        !CClass::readCourseIdsOfInstructor(instructorID, own, error))
        return false;
    // These courses come as texts with the ID in parentheses, but the requested keys are bare IDs.
    // Without this step "Biology (BIO1)" would not match BIO1.
    std::ranges::transform(own, own.begin(), textInParentheses);
    return keepOwn(courseIDs, own, error);
}

bool keepIssuableClasses(const CAppState& state, const std::wstring& year, Keys& classIDs, std::wstring& error)
{
    if (!state.userIs(userPosition::instructor))
        return true;
    std::wstring instructorID;
    Keys own;
    // The class IDs are compared as they are read. The first step that fails ends the chain with
    // its error text, and the requested keys are narrowed only after both reads succeeded.
    return readOwnInstructorId(state, instructorID, error) &&
           CClass::readClassIdsOfClassInstructor(year, instructorID, own, error) && keepOwn(classIDs, own, error);
}
