/*
 * Changes a class record in memory: its courses, its students, its successor for the next year and
 * its form for storage. Courses of the whole class and courses of some students lie in two
 * separate vectors, and the functions that add a course refuse to put it in both. Courses are
 * mostly matched by the ID in parentheses at the end of their text. Nothing here redraws a page or
 * stores anything; that is left to the callers.
 */
#include "Trelna/pages/classes/class_edits.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/distinct.h"
#include "platform/system/numbers.h"

#include <algorithm>

namespace {

std::wstring idOf(const CClass::course& course)
{
    // "Maths (M1)" and "Mathematics (M1)" both give M1 and so count as one course.
    return textInParentheses(course.courseText);
}

std::wstring idOfStudentCourse(const CClass::studentCourse& studentCourse)
{
    return idOf(studentCourse.course);
}

} // namespace

CourseEntry courseEntryOf(const CClass::classInfo& record, std::size_t row)
{
    // With 3 class courses, row 1 is the second of them and row 4 is the student course at index
    // 1. A row beyond both vectors makes at() throw.
    if (row < record.courses.size())
        return {record.courses[row], record.students};
    const auto& [course, students] = record.studentCourses.at(row - record.courses.size());
    return {course, students, true};
}

void changeCourseEntry(CClass::classInfo& record, const CourseEntry& entry)
{
    // The match is on the whole course text, so the entry must carry it unchanged; without a match
    // nothing happens. For a class course the entry's students are ignored.
    for (auto& course : record.courses)
        if (!entry.isStudentCourse && course.courseText == entry.course.courseText)
            course = entry.course;
    for (auto& studentCourse : record.studentCourses)
        if (entry.isStudentCourse && studentCourse.course.courseText == entry.course.courseText)
            studentCourse = {entry.course, entry.students};
}

bool hasClassCourse(const CClass::classInfo& record, const std::wstring& courseID)
{
    return std::ranges::count(record.courses, courseID, idOf) > 0;
}

bool addClassCourse(CClass::classInfo& record, const CClass::course& course)
{
    if (std::ranges::count(allCoursesOf(record), idOf(course), idOf) > 0)
        return false;
    record.courses.push_back(course);
    return true;
}

bool enrolInCourse(CClass::classInfo& record, const CClass::course& course, const Students& students)
{
    if (hasClassCourse(record, idOf(course)))
        return false;
    const auto found = std::ranges::find(record.studentCourses, idOf(course), idOfStudentCourse);
    if (found == record.studentCourses.end())
        record.studentCourses.push_back({course, students});
    else
        addStudents(found->students, students);
    // Also true when all the given students were enrolled already.
    return true;
}

void removeCourse(CClass::classInfo& record, const std::wstring& courseText)
{
    const std::wstring courseID = textInParentheses(courseText);
    std::erase_if(record.courses, [&](const auto& course) { return idOf(course) == courseID; });
    std::erase_if(record.studentCourses, [&](const auto& course) { return idOfStudentCourse(course) == courseID; });
}

void addStudents(Students& list, const Students& students)
{
    // The list is searched as it grows, so someone who occurs twice in students is appended once.
    for (const auto& student : students)
        if (!hasStudent(list, student.studentID))
            list.push_back(student);
}

CClass::student asClassStudent(const CStudent::student& student)
{
    return {student.studentID, student.firstNames(), student.surname};
}

std::vector<std::wstring> everyStudentIdOf(const CClass::classInfo& record)
{
    // Somebody in both the class and a student course is listed once.
    DistinctTexts studentIDs;
    studentIDs.addAll(studentIdsOf(record.students));
    for (const auto& studentCourse : record.studentCourses)
        studentIDs.addAll(studentIdsOf(studentCourse.students));
    return studentIDs.list();
}

CClass::classInfo successorOf(CClass::classInfo record, const std::vector<CStudent::student>& students)
{
    const Date newYearsDay{1, 1, toInt(record.classYear) + 1};
    // Everyone starts as a leaver and is struck off when found enrolled, so a student of the class
    // who is missing from students is removed as well. For a record of 2024 the date tested is 1
    // January 2025.
    auto leavers = everyStudentIdOf(record);
    for (const auto& student : students)
        if (student.isEnrolledOnDate(record.programme, newYearsDay))
            std::erase(leavers, student.studentID);
    removeStudents(record, leavers);

    record.classYear = std::to_wstring(newYearsDay.year);
    // The ID is made from year, stream and name, so the old one no longer fits. Name, programme,
    // instructor and class courses carry over.
    record.classID.clear();
    record.stream.clear();
    return record;
}

CClass::classInfo withoutNames(CClass::classInfo record)
{
    // Only the student courses are stored whole; the other columns have room for nothing but IDs.
    for (auto& [course, students] : record.studentCourses) {
        // Assigning a fresh value empties all the other members. The record is the function's own
        // copy, so the caller's lists keep their names.
        course.instructor = {.instructorID = course.instructor.instructorID};
        for (auto& student : students)
            student = {student.studentID};
    }
    return record;
}
