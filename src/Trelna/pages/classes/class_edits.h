#pragma once

#include "Trelna/tables/students.h"

// How the forms change the class that they hold. Two courses are the same when their IDs are.

using Students = std::vector<CClass::student>;

/// One row of a class's list of courses, in the order of `allCoursesOf`.
struct CourseEntry {
    CClass::course course;
    Students students; ///< Those who take it: all of the class, unless it is a student course.
    bool isStudentCourse = false;
};

CourseEntry courseEntryOf(const CClass::classInfo& record, std::size_t row);

/// Takes the instructor, and the students of a student course.
void changeCourseEntry(CClass::classInfo& record, const CourseEntry& entry);

bool hasClassCourse(const CClass::classInfo& record, const std::wstring& courseID);

/// False when the class has the course already, in either way.
bool addClassCourse(CClass::classInfo& record, const CClass::course& course);

/// A student course that is there keeps its instructor. False when the whole class takes the course.
bool enrolInCourse(CClass::classInfo& record, const CClass::course& course, const Students& students);

/// Both the class course and the student course, where the class has both.
void removeCourse(CClass::classInfo& record, const std::wstring& courseText);

/// Appends those who are not in the list yet.
void addStudents(Students& list, const Students& students);

CClass::student asClassStudent(const CStudent::student& student);

/// Everybody whom the class or one of its student courses lists.
std::vector<std::wstring> everyStudentIdOf(const CClass::classInfo& record);

/// Next year's class, without a stream, and with those of `students` who are in its programme on 1 January.
CClass::classInfo successorOf(CClass::classInfo record, const std::vector<CStudent::student>& students);

/// The class as it is stored. People are held by their IDs alone, so that no stale name is kept.
CClass::classInfo withoutNames(CClass::classInfo record);
