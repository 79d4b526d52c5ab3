#pragma once

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/students.h"
#include "support/server/server_test.h"

/// The terms, classes, courses and students that a test's records are stored under, stored as a school has them by
/// then.
inline void storeParents(const std::vector<std::wstring>& termIDs, const std::vector<std::wstring>& classIDs = {},
                         const std::vector<std::wstring>& courseIDs = {},
                         const std::vector<std::wstring>& studentIDs = {})
{
    std::wstring error;
    for (const auto& termID : termIDs)
        require(CTerm::insertTerm({termID, L"2026", termID, L"12-Jan-2026", L"03-Apr-2026"}, error), error);
    for (const auto& classID : classIDs)
        require(CClass::insertClass({classID, L"2026", L"Form 1", classID, L"OL"}, error), error);
    for (const auto& courseID : courseIDs)
        require(CCourse::insertCourse({L"Course " + courseID, courseID}, error), error);
    std::vector<CStudent::student> students;
    for (const auto& studentID : studentIDs)
        students.push_back({.studentID = studentID, .name = L"Pupil", .surname = studentID});
    require(students.empty() || CStudent::insertStudents(students, error), error);
}

/// Stores the students, courses and instructors whom the class names and who are not stored yet, as a class names only
/// those who exist.
inline void storeWhomItNames(const CClass::classInfo& record)
{
    std::wstring error;
    const auto missing = [&](const Parent& parent) {
        Presence presence{};
        require(parent.table->probeKey(parent.key, presence, error), error);
        return !parent.key.empty() && presence == Presence::absent;
    };
    const auto addInstructor = [&](const std::wstring& id) {
        if (missing(CInstructor::asParent(id)))
            require(CInstructor::insertInstructor({id, L"Mr.", L"Teacher", id}, {}, error) == Inserted::all, error);
    };
    addInstructor(record.classInstructor.instructorID);
    for (const auto& [courseText, instructor] : allCoursesOf(record)) {
        if (const auto courseID = textInParentheses(courseText); missing(CCourse::asParent(courseID)))
            storeParents({}, {}, {courseID});
        addInstructor(instructor.instructorID);
    }
    std::vector<std::wstring> students;
    for (const auto& student : record.students)
        if (missing(CStudent::asParent(student.studentID)))
            students.push_back(student.studentID);
    storeParents({}, {}, {}, students);
}
