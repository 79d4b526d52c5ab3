// What can be done with a class record without the database.

#include "Trelna/core/texts.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/distinct.h"

#include <algorithm>

// The parts are joined by single spaces: year "2026", stream "Form 1" and class name "Green" give
// "2026 Form 1 Green". A stream may itself hold a space, so the ID cannot be split back into its
// parts reliably.
std::wstring makeClassId(const std::wstring& year, const std::wstring& stream, const std::wstring& className)
{
    return year + L" " + stream + L" " + className;
}

std::vector<std::wstring> studentIdsOf(const std::vector<CClass::student>& students)
{
    std::vector<std::wstring> studentIDs;
    for (const auto& student : students)
        studentIDs.push_back(student.studentID);
    return studentIDs;
}

bool hasStudent(const std::vector<CClass::student>& students, const std::wstring& studentID)
{
    return std::ranges::find(students, studentID, &CClass::student::studentID) != students.end();
}

// Takes the students off the class list and off every student course, so that no course keeps a
// student whom the class no longer lists. IDs that the class does not list are ignored.
void removeStudents(CClass::classInfo& record, const std::vector<std::wstring>& studentIDs)
{
    const auto leaves = [&](const auto& student) { return std::ranges::count(studentIDs, student.studentID) > 0; };
    std::erase_if(record.students, leaves);
    for (auto& studentCourse : record.studentCourses)
        std::erase_if(studentCourse.students, leaves);
    // A course that nobody takes any more must go: studentsOfCourse reads an empty list as the
    // whole class.
    std::erase_if(record.studentCourses, [](const auto& studentCourse) { return studentCourse.students.empty(); });
}

// A student course decides first, even where the class courses hold the same text. For a class
// course the answer is true for any ID, as it is not checked whether the class lists the student.
bool takesCourse(const CClass::classInfo& record, const std::wstring& courseText, const std::wstring& studentID)
{
    const auto some = std::ranges::find(record.studentCourses, courseText,
                                        [](const CClass::studentCourse& entry) { return entry.course.courseText; });
    if (some != record.studentCourses.end())
        return hasStudent(some->students, studentID);
    return std::ranges::count(record.courses, courseText, &CClass::course::courseText) > 0;
}

std::vector<CClass::course> allCoursesOf(const CClass::classInfo& record)
{
    auto courses = record.courses;
    for (const auto& studentCourse : record.studentCourses)
        courses.push_back(studentCourse.course);
    return courses;
}

std::vector<CClass::course> coursesOfStudent(const CClass::classInfo& record, const std::wstring& studentID)
{
    auto courses = record.courses;
    for (const auto& [course, students] : record.studentCourses)
        for (const auto& student : students)
            if (student.studentID == studentID)
                courses.push_back(course);
    return courses;
}

std::vector<std::wstring> courseTextsOf(const std::vector<CClass::course>& courses)
{
    std::vector<std::wstring> texts;
    for (const auto& course : courses)
        texts.push_back(course.courseText);
    return texts;
}

// Each ID comes once, however many classes have the course: "Mathematics (MATH)" in three classes
// gives one "MATH".
std::vector<std::wstring> courseIdsOf(const std::vector<CClass::classInfo>& classes)
{
    DistinctTexts courseIDs;
    for (const auto& record : classes)
        for (const auto& course : allCoursesOf(record))
            courseIDs.add(textInParentheses(course.courseText));
    return courseIDs.list();
}

// Starts from the class list and narrows it, so a student whom the course names but the class does
// not is left out. A text that is no student course gives the whole class.
std::vector<CClass::student> studentsOfCourse(const CClass::classInfo& record, const std::wstring& courseText)
{
    auto students = record.students;
    const auto chosen = std::ranges::find(record.studentCourses, courseText,
                                          [](const auto& studentCourse) { return studentCourse.course.courseText; });
    if (chosen != record.studentCourses.end() && !chosen->students.empty())
        std::erase_if(students, [&](const auto& student) { return !hasStudent(chosen->students, student.studentID); });
    return students;
}
