#pragma once

#include "Trelna/pages/common/app_state.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/courses.h"

#include <functional>

// An Instructor sees only what is his or her own. Everybody else sees all, and no request is made for them.

/// The instructor that the signed-in user's account belongs to; empty when it belongs to none.
bool readOwnInstructorId(const CAppState& state, std::wstring& instructorID, std::wstring& error);

/// Whom a record names as its writer: an Instructor by the full name, anybody else by the user name.
bool readAuthor(const CAppState& state, std::wstring& author, std::wstring& error);

// Each check fails with `noClearance`, or with the error text of a read.

/// A course that the Instructor teaches, or that a class he or she leads takes.
bool checkCourseClearance(const CAppState& state, const CCourse::course& course, std::wstring& error);

/// A student whom the Instructor teaches, or whose class he or she leads, in any year.
bool checkStudentClearance(const CAppState& state, const std::wstring& studentID, std::wstring& error);

/// A class of any year that the Instructor leads or teaches in.
bool checkClassClearance(const CAppState& state, const std::wstring& classID, std::wstring& error);

/// The Instructor's own profile.
bool checkInstructorClearance(const CAppState& state, const std::wstring& instructorID, std::wstring& error);

/// Removes the courses that checkCourseClearance would refuse.
bool keepOwnCourses(const CAppState& state, std::vector<CCourse::course>& courses, std::wstring& error);

/// Makes the parent that an Instructor's save is stored under from his instructor ID, as his clearance rests on it.
using HoldClearance = std::function<bool(const std::wstring& instructorID, Parent& parent, std::wstring& error)>;

/// For an Instructor whose account belongs to an instructor, the one parent that `hold` makes, which the write then
/// holds to; nothing for anybody else. An Instructor's account that belongs to no instructor gets nothing too, or
/// fails with `unlinked` where it is given.
bool readInstructorClearance(const CAppState& state, Parents& clearance, std::wstring& error, const HoldClearance& hold,
                             const std::wstring& unlinked = {});

/// For an Instructor, what his save for the class is stored under: the class while he still teaches in it, which the
/// write holds to; the refusal says that he may no longer `doWhat` ("take its payments"). Nothing for others.
bool readTeachingClearance(const CAppState& state, const std::wstring& classID, const std::wstring& doWhat,
                           Parents& clearance, std::wstring& error);

/// For an Instructor, what his change of the course is made under: a class in which he still teaches it, which the
/// write holds to. Nothing for others.
bool readCourseChangeClearance(const CAppState& state, const CCourse::course& course, Parents& clearance,
                               std::wstring& error);
