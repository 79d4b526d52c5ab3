#pragma once

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/students.h"
#include "support/server/server_test.h"

/// The terms, classes, courses and students that a test's records are stored under, stored as a school has them by
/// then. Where the classes list the students, each lists every one of them, as new marks and comments need.
inline void storeParents(const std::vector<std::wstring>& termIDs, const std::vector<std::wstring>& classIDs = {},
                         const std::vector<std::wstring>& courseIDs = {},
                         const std::vector<std::wstring>& studentIDs = {}, bool classesListStudents = false)
{
    std::wstring error;
    for (const auto& termID : termIDs)
        require(CTerm::insertTerm({termID, L"2026", termID, L"12-Jan-2026", L"03-Apr-2026"}, error), error);
    for (const auto& courseID : courseIDs)
        require(CCourse::insertCourse({L"Course " + courseID, courseID}, error), error);
    std::vector<CStudent::student> students;
    std::vector<CClass::student> listed;
    for (const auto& studentID : studentIDs) {
        students.push_back({.studentID = studentID, .name = L"Pupil", .surname = studentID});
        if (classesListStudents)
            listed.push_back({studentID});
    }
    require(students.empty() || CStudent::insertStudents(students, error), error);
    for (const auto& classID : classIDs)
        require(CClass::insertClass({classID, L"2026", L"Form 1", classID, L"OL", {}, listed}, error), error);
}

/// Lists the students, stored already, in each of the classes, as what is stored for a student under a class needs.
inline void listInClasses(const std::vector<std::wstring>& classIDs, const std::vector<std::wstring>& studentIDs)
{
    std::wstring error;
    for (const auto& classID : classIDs) {
        CClass::classInfo record;
        require(CClass::readClass(classID, record, error), error);
        for (const auto& studentID : studentIDs)
            record.students.push_back({studentID});
        require(CClass::updateClass(record, {}, error), error);
    }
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

/// The term, the class, the course and the student of the cases in which another client deletes one of them meanwhile.
namespace sampleParents {

inline const std::wstring termID = L"2026 Term 1";
inline const std::wstring classID = L"2026 Form 1 Green";
inline const std::wstring courseID = L"MUS";
inline const std::wstring studentID = L"S1";

/// One of them, deleted by another client, and what a store under it is refused with.
struct Gone {
    const char* kind;
    std::string rows;
    std::wstring refusal;
};

inline const Gone deletions[]{
    {"Term", "Term03 WHERE TermID = '2026 Term 1'", L"The Term/Semester 2026 Term 1 no longer exists"},
    {"Class", "Class06 WHERE ClassID = '2026 Form 1 Green'", L"The Class 2026 Form 1 Green no longer exists"},
    {"Course", "Course02 WHERE CourseID = 'MUS'", L"The Course MUS no longer exists"},
    {"Student", "Students03 WHERE StudentID = 'S1'", L"The Student S1 no longer exists"},
};

inline void storeAll()
{
    storeParents({termID}, {classID}, {courseID}, {studentID}, true);
}

/// Stores again the one that went, as it was.
inline void storeAgain(const Gone& went)
{
    const auto ifGone = [&](const char* kind, const std::wstring& key) {
        return went.kind == std::string{kind} ? std::vector{key} : std::vector<std::wstring>{};
    };
    const auto classes = ifGone("Class", classID);
    storeParents(ifGone("Term", termID), classes, ifGone("Course", courseID), ifGone("Student", studentID));
    // The class that comes back lists the student again.
    if (!classes.empty()) {
        std::wstring error;
        require(CClass::updateClass({classID, L"2026", L"Form 1", classID, L"OL", {}, {{studentID}}}, {}, error),
                error);
    }
}

} // namespace sampleParents
