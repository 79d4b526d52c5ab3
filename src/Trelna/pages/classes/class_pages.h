#pragma once

#include "Trelna/pages/classes/class_edits.h"
#include "Trelna/pages/common/action.h"

// How the class pages reach each other. Each has its own procedure, in its own file.

class ClassForm;

// Manage Classes. These do nothing until that page has been opened.

void showSelectedClassAgain(wux_raw& window);

/// Lists the classes again, if it is their year that is shown. A failure is not reported.
void relistClassesOfYear(wux_raw& window, const std::wstring& year);

// View Class and the two forms

inline constexpr const wchar_t* manageClassesName = L"Manage Classes";
inline constexpr const wchar_t* viewClassName = L"View Class";

void openViewClass(wux_raw& window, const std::wstring* classID);
void openNewClass(wux_raw& window);
void openEditClass(wux_raw& window, const std::wstring* classID);

/// New Class, filled with next year's successor of the class.
void openUpgradedClass(const Action& action, const std::wstring& classID);

/// The class, if the user may change it: an Instructor only one that he or she leads. A refusal has its own title.
std::optional<CClass::classInfo> readClassToChange(const Action& action, const std::wstring& classID,
                                                   const std::wstring& refusalTitle);

// What the forms lead to

void openClassCourse(const ClassForm& form);
void openStudentCourse(const ClassForm& form);
void openEditClassCourse(const ClassForm& form, std::size_t row);
void openViewClassCourse(wux_raw& window, const std::wstring& classID, const CourseEntry& entry);
void openMoveStudent(const Action& action, const std::wstring& studentID, const std::wstring& classID);

// The pickers hand over what the user selects, and return to the page that opened them.

using InstructorTaker = std::function<void(const CClass::instructor&)>;
using CourseTaker = std::function<void(const std::wstring& courseText)>;

void pickInstructor(const wux::Page& opener, const std::vector<int>& busyControls, InstructorTaker take);

/// Offers the courses that the class does not take as a whole.
void pickCourse(const wux::Page& opener, const std::vector<int>& busyControls, const CClass::classInfo& record,
                CourseTaker take);

void pickStudents(const ClassForm& form);
