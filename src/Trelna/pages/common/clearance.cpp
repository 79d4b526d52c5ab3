/*
 * Decides what an Instructor may see or change, and lets users of any other position pass without
 * a read. The checks compare a record's key with the keys tied to the instructor, and differ in
 * the reader that lists those keys. The functions that fill a Parents list go further: they give
 * the write something to be stored under, instead of only a yes or no. In both cases the signed-in
 * user name is first turned into an instructor ID.
 */
#include "Trelna/pages/common/clearance.h"

#include "Trelna/pages/common/messages.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/users.h"
#include "platform/system/failure.h"

#include <algorithm>

namespace {

using Keys = std::vector<std::wstring>;

/// Lists the keys of one kind of record that an instructor has to do with.
using KeysOfInstructor = bool (*)(const std::wstring& instructorID, Keys& keys, std::wstring& error);

// The second read runs only if the first succeeded, so `error` keeps the text of the read that
// failed.
bool readOwnKeys(const CAppState& state, KeysOfInstructor readKeys, Keys& keys, std::wstring& error)
{
    std::wstring instructorID;
    return readOwnInstructorId(state, instructorID, error) && readKeys(instructorID, keys, error);
}

bool holds(const Keys& keys, const std::wstring& key)
{
    return std::ranges::find(keys, key) != keys.end();
}

bool checkClearance(const CAppState& state, KeysOfInstructor readKeys, const std::wstring& key, std::wstring& error)
{
    if (!state.userIs(userPosition::instructor))
        return true;
    Keys keys;
    // The order keeps the two failures apart: a failed read returns its own text, and noClearance
    // is set only when the keys were read and this one is not among them.
    return readOwnKeys(state, readKeys, keys, error) && (holds(keys, key) || fail(error, noClearance));
}

} // namespace

bool readOwnInstructorId(const CAppState& state, std::wstring& instructorID, std::wstring& error)
{
    return CUser::readUserInstructorId(state.userName, instructorID, error);
}

// The keys are matched with courseTextOf(course), not with the bare course ID. keepOwnCourses has
// to use the same text and the same reader for the two to agree.
bool checkCourseClearance(const CAppState& state, const CCourse::course& course, std::wstring& error)
{
    return checkClearance(state, CClass::readCourseIdsOfInstructor, courseTextOf(course), error);
}

bool checkStudentClearance(const CAppState& state, const std::wstring& studentID, std::wstring& error)
{
    return checkClearance(state, CClass::readStudentIdsOfInstructor, studentID, error);
}

bool checkClassClearance(const CAppState& state, const std::wstring& classID, std::wstring& error)
{
    return checkClearance(state, CClass::readAllClassIdsOfInstructor, classID, error);
}

bool checkInstructorClearance(const CAppState& state, const std::wstring& instructorID, std::wstring& error)
{
    // An instructor's only key here is his or her own ID, so no table is read. The lambda must
    // capture nothing, or it would not convert to the plain function pointer KeysOfInstructor.
    const auto oneself = [](const std::wstring& ownID, Keys& keys, std::wstring&) {
        keys = {ownID};
        return true;
    };
    return checkClearance(state, oneself, instructorID, error);
}

bool keepOwnCourses(const CAppState& state, std::vector<CCourse::course>& courses, std::wstring& error)
{
    if (!state.userIs(userPosition::instructor))
        return true;
    // The keys are read once for the whole list rather than once for each course. If that fails,
    // `courses` is still unfiltered and must not be shown.
    Keys courseTexts;
    if (!readOwnKeys(state, CClass::readCourseIdsOfInstructor, courseTexts, error))
        return false;
    std::erase_if(courses, [&](const CCourse::course& course) { return !holds(courseTexts, courseTextOf(course)); });
    return true;
}

bool readAuthor(const CAppState& state, std::wstring& author, std::wstring& error)
{
    // The user name is the answer for everybody but an Instructor, for whom the call below is to
    // replace it with the display name.
    author = state.userName;
    return !state.userIs(userPosition::instructor) || CInstructor::makeDisplayNameOfUser(state.userName, author, error);
}

bool readInstructorClearance(const CAppState& state, Parents& clearance, std::wstring& error, const HoldClearance& hold,
                             const std::wstring& unlinked)
{
    // Cleared before any return, so that a list used for an earlier save carries no old parent
    // along.
    clearance.clear();
    std::wstring instructorID;
    if (!state.userIs(userPosition::instructor))
        return true;
    if (!readOwnInstructorId(state, instructorID, error))
        return false;
    if (instructorID.empty())
        return unlinked.empty() || fail(error, unlinked);
    // The parent joins the list before `hold` fills it, so after a failure `clearance` can contain
    // an unfinished one and must not be used.
    return hold(instructorID, clearance.emplace_back(), error);
}

bool readTeachingClearance(const CAppState& state, const std::wstring& classID, const std::wstring& doWhat,
                           Parents& clearance, std::wstring& error)
{
    // Capturing by reference is enough, as `hold` is called before readInstructorClearance returns
    // and is not kept.
    return readInstructorClearance(
        state, clearance, error, [&](const std::wstring& instructorID, Parent& parent, std::wstring& failure) {
            return CClass::readTeachingClearanceAsParent(classID, instructorID, doWhat, parent, failure);
        });
}

bool readCourseChangeClearance(const CAppState& state, const CCourse::course& course, Parents& clearance,
                               std::wstring& error)
{
    // noClearance is passed twice: once for the parent, and once as `unlinked`, so that an
    // Instructor's account that belongs to no instructor is refused.
    return readInstructorClearance(
        state, clearance, error,
        [&](const std::wstring& instructorID, Parent& parent, std::wstring& failure) {
            return CClass::readCourseTeachingAsParent(courseTextOf(course), instructorID, noClearance, parent, failure);
        },
        noClearance);
}
