/*
 * Replaces the bare IDs in class records with the people stored under them. Pointers to every
 * instructor and student inside the records are gathered first, their distinct IDs are read with
 * one request for each table, and the results are written back through the pointers. The term
 * variants also read the enrolments and use the same student records to drop those who are not
 * enrolled. Once the names have been asked for, a failure empties the list of classes, so no
 * caller goes on with half-named records.
 */
#include "Trelna/tables/class_people.h"

#include "Trelna/tables/common/distinct.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/students.h"
#include "platform/system/failure.h"

#include <map>

namespace {

using Classes = std::vector<CClass::classInfo>;
using InstructorsById = std::map<std::wstring, CClass::instructor>;
using StudentsById = std::map<std::wstring, CStudent::student>;

// The pointers lead into the vectors of the records, so no class, course or student may be added
// or removed while they are in use.
std::vector<CClass::instructor*> instructorsIn(Classes& classes)
{
    std::vector<CClass::instructor*> instructors;
    for (auto& record : classes) {
        instructors.push_back(&record.classInstructor);
        for (auto& course : record.courses)
            instructors.push_back(&course.instructor);
        for (auto& studentCourse : record.studentCourses)
            instructors.push_back(&studentCourse.course.instructor);
    }
    return instructors;
}

std::vector<CClass::student*> studentsIn(Classes& classes)
{
    std::vector<CClass::student*> students;
    for (auto& record : classes) {
        for (auto& student : record.students)
            students.push_back(&student);
        for (auto& studentCourse : record.studentCourses)
            for (auto& student : studentCourse.students)
                students.push_back(&student);
    }
    return students;
}

/// The empty ID is always known, as nobody.
bool lookUpInstructors(const DistinctTexts& instructorIDs, InstructorsById& known, std::wstring& error)
{
    std::vector<CInstructor::instructor> records;
    if (!CInstructor::readInstructors(instructorIDs.list(), records, error))
        return false;
    known = {{L"", {}}};
    for (const auto& record : records)
        known[record.instructorID] = {record.title,   record.instructorID,  record.name,
                                      record.surname, record.displayName(), record.shortName()};
    return true;
}

// An instructor whose record has gone does not fail the read: the ID stays, and the full name
// becomes the text for an unknown one. readEachInstructor is stricter and refuses such an ID.
bool nameInstructors(Classes& classes, std::wstring& error)
{
    const auto instructors = instructorsIn(classes);
    DistinctTexts instructorIDs;
    for (const auto* instructor : instructors)
        instructorIDs.add(instructor->instructorID);
    InstructorsById known;
    if (!lookUpInstructors(instructorIDs, known, error))
        return false;

    for (auto* instructor : instructors) {
        const auto id = instructor->instructorID;
        *instructor = known.contains(id)
                          ? known.at(id)
                          : CClass::instructor{.instructorID = id, .fullName = CInstructor::unknownDisplayName(id)};
    }
    return true;
}

bool nameStudents(Classes& classes, CStudent::Fields fields, StudentsById& known, std::wstring& error)
{
    const auto students = studentsIn(classes);
    DistinctTexts studentIDs;
    for (const auto* student : students)
        studentIDs.add(student->studentID);
    std::vector<CStudent::student> records;
    if (!CStudent::readStudents(studentIDs.list(), records, error, fields))
        return false;
    // The records go back to the caller too, so that fillInPeopleOfTerm can check enrolments
    // without a second request.
    for (const auto& record : records)
        known.emplace(record.studentID, record);

    // A student without a record keeps the ID and whatever names the class record brought.
    for (auto* student : students)
        if (const auto found = known.find(student->studentID); found != known.end()) {
            student->name = found->second.firstNames();
            student->surname = found->second.surname;
        }
    return true;
}

bool namePeople(Classes& classes, CStudent::Fields fields, StudentsById& known, std::wstring& error)
{
    const bool named = nameInstructors(classes, error) && nameStudents(classes, fields, known, error);
    if (!named)
        classes.clear();
    return named;
}

} // namespace

bool fillInPeople(Classes& classes, std::wstring& error)
{
    StudentsById known;
    return namePeople(classes, CStudent::Fields::names, known, error);
}

bool fillInPeopleOfTerm(Classes& classes, const std::wstring& termID, std::wstring& error)
{
    CTerm::term term;
    // Without classes there is nobody to check, so the term is not read and need not exist.
    if (!classes.empty() && !CTerm::readTerm(termID, term, error)) {
        classes.clear();
        return false;
    }
    return fillInPeopleOfTerm(classes, term, error);
}

bool fillInPeopleOfTerm(Classes& classes, const CTerm::term& term, std::wstring& error)
{
    StudentsById known;
    if (!classes.empty() && !namePeople(classes, CStudent::Fields::namesAndEnrolments, known, error))
        return false;
    // A student without a record is dropped as well. Only the class list is narrowed; the lists of
    // the student courses stay, and studentsOfCourse leaves out whoever is not on the class list.
    for (auto& record : classes)
        std::erase_if(record.students, [&](const CClass::student& student) {
            const auto found = known.find(student.studentID);
            return found == known.end() || !found->second.isEnrolledInTerm(record.programme, term);
        });
    return true;
}

// A repeated ID is read once but gives an entry at each of its places, so callers can pair the
// lists by index: T1, T2, T1 give three instructors. Entries are appended, and after a failure
// those before the missing one are already there.
bool readEachInstructor(const std::vector<std::wstring>& instructorIDs, std::vector<CClass::instructor>& instructors,
                        std::wstring& error)
{
    DistinctTexts distinct;
    distinct.addAll(instructorIDs);
    InstructorsById known;
    if (!lookUpInstructors(distinct, known, error))
        return false;
    for (const auto& id : instructorIDs) {
        if (!known.contains(id))
            return fail(error, goneText(CInstructor::asParent(id)));
        instructors.push_back(known.at(id));
    }
    return true;
}
