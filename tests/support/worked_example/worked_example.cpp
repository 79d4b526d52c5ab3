#include "support/worked_example/worked_example.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/students.h"
#include "local_server/local_server.h"

#include <algorithm>

namespace workedExample {

namespace {

const std::wstring programme = L"Junior Certificate (JC)";

const std::vector<CCourse::course> courses{
    {L"Mathematics", L"MATH", L"", false, {{L"Paper 1", L"50", L"40"}, {L"Paper 2", L"50", L"60"}}},
    {L"English", L"ENG", L"", false, {{L"Language", L"50"}, {L"Literature", L"50"}}},
    {L"Science", L"SCI", L"", false, {{L"Exam", L"100"}}},
    {L"Music", L"MUS", L"Skills", false, {{L"Recital", L"100"}}},
    {L"Geography", L"GEO", L"", false, {{L"Exam", L"100"}}},
};

void storeSetUp()
{
    const CGrading::gradingScheme standard{
        L"Standard", L"50", {{{50, L"F", L"0"}, {65, L"C", L"1"}, {80, L"B", L"2"}, {100, L"A", L"3"}}}};
    const CGrading::gradingScheme skills{L"Skills", L"40", {{{40, L"Try"}, {70, L"Fair"}, {100, L"Good"}}}};
    std::wstring error;
    require(CGrading::insertGrading(SchemeKind::school, standard, error) &&
                CGrading::insertGrading(SchemeKind::course, skills, error) &&
                CSchool::addStream(stream, standard.id, error) &&
                CSchool::addProgramme(L"Junior Certificate", L"JC", standard.id, error) &&
                CTerm::insertTerm({term, year, L"Term 1", L"12-Jan-2026", L"10-Apr-2026"}, error),
            error);
    for (const auto& course : courses)
        require(CCourse::insertCourse(course, error), error);
}

CStudent::student student(const std::wstring& id, const std::wstring& name, const std::wstring& surname,
                          const std::wstring& gender, const std::wstring& lastDay = L"30-Nov-2027")
{
    return {.studentID = id,
            .name = name,
            .surname = surname,
            .dob = L"05-Mar-2012",
            .gender = gender,
            .guardianName = L"Pat",
            .guardianSurname = surname,
            .guardianEmail = L"guardian." + id + L"@family.example",
            .enrolmentSlots = {{{programme, L"05-Jan-2026", lastDay}}}};
}

void storePeople()
{
    std::vector students{
        student(L"S1", L"Ann", L"O'Neil", L"Female"),
        student(L"S2", L"Bob", L"Ray", L"Male"),
        student(L"S3", L"Cyril", L"Dvořák", L"Male"),
        student(L"S4", L"Dana", L"Zulu", L"Female"),
        student(L"S5", L"Eve", L"Early", L"Female", L"01-Mar-2026"),
        student(L"S6", L"Farai", L"Moyo", L"Male"),
        student(L"S7", L"Grace", L"Phiri", L"Female"),
    };
    auto& first = students.front();
    first.secondName = L"Mary";
    first.residentialAd = L"12 Acacia Road";
    first.enrolmentSlots = {{{L"Primary (P)", L"07-Jan-2019", L"28-Nov-2025"}, first.enrolmentSlots.front()}};

    const CInstructor::instructor banda{L"T1", L"Mr.", L"John", L"Banda", {}, {}, {}, L"banda@school.example"};
    const CInstructor::instructor cerna{L"T2", L"Ms.", L"Šárka", L"Černá"};
    std::wstring error;
    require(CStudent::insertStudents(students, error) &&
                CInstructor::insertInstructor(banda, {}, error) == Inserted::all &&
                CInstructor::insertInstructor(cerna, {}, error) == Inserted::all,
            error);
}

void storeClasses()
{
    const CClass::instructor banda{.instructorID = L"T1"}, cerna{.instructorID = L"T2"};
    CClass::classInfo eastClass{east, year, stream, L"East", programme, banda};
    eastClass.students = {{L"S1"}, {L"S2"}, {L"S3"}, {L"S4"}, {L"S5"}};
    eastClass.courses = {{maths, banda}, {english, cerna}, {science, banda}};
    eastClass.studentCourses = {{{music, cerna}, {{L"S1"}, {L"S3"}}}};

    CClass::classInfo westClass{west, year, stream, L"West", programme, cerna};
    westClass.students = {{L"S6"}, {L"S7"}};
    westClass.courses = {{maths, banda}, {english, cerna}};
    westClass.studentCourses = {{{geography, cerna}, {{L"S7"}}}};

    std::wstring error;
    require(CClass::insertClass(eastClass, error) && CClass::insertClass(westClass, error), error);
}

CMarks::mark mark(const std::wstring& classID, const std::wstring& studentLabel, const std::wstring& courseText,
                  const std::vector<const wchar_t*>& paperMarks, const wchar_t* effort = L"",
                  const wchar_t* comments = L"")
{
    const auto& course = *std::ranges::find(courses, textInParentheses(courseText), &CCourse::course::courseID);
    const std::wstring studentID = textInParentheses(studentLabel);
    CMarks::mark record{makeMarkId(term, courseText, studentID, classID), term, studentID, classID, comments};
    record.EffortRating = effort;
    record.course = {course.courseName, course.courseID};
    for (auto paperMark = paperMarks.begin(); const auto& [name, total, weight] : course.papers)
        record.course.papers.push_back({name, *paperMark++, total, weight});
    return record;
}

void storeMarks()
{
    const std::vector marks{
        mark(east, ann, maths, {L"25", L"45"}, L"4", L"A strong second paper"),
        mark(east, ann, english, {L"30", L"40"}, L"5"),
        mark(east, ann, science, {L"90"}),
        mark(east, ann, music, {L"46"}, L"1"),
        mark(east, bob, maths, {L"35", L"30.25"}),
        mark(east, bob, english, {L"32", L"32.1"}),
        mark(east, bob, science, {L"21.6"}),
        mark(east, cyril, maths, {L"40", L"35"}),
        mark(east, cyril, science, {L"58"}),
        mark(east, cyril, music, {L"80"}),
        mark(east, dana, maths, {L"50", L"40"}),
        mark(east, dana, english, {L"45", L"41"}),
        mark(east, dana, science, {L"60"}),
        mark(east, eve, science, {L"99"}),
        mark(west, farai, maths, {L"45", L"45"}),
        mark(west, farai, english, {L"40", L"40"}),
        mark(west, grace, maths, {L"25", L"25"}),
        mark(west, grace, english, {L"25", L"24.9"}),
        mark(west, grace, geography, {L"50"}),
    };
    CStudentTermMarkComments::termComments comments{makeTermCommentsId(term, L"S1", east), term, L"S1", east};
    comments.ClassInstructorComments = L"Ann has worked hard all term";
    comments.SchoolHeadComments = L"A very good start";

    std::wstring error;
    require(CMarks::insertAllMarks(marks, error) && CStudentTermMarkComments::insertTermComments(comments, error),
            error);
}

} // namespace

void storeWithoutMarks()
{
    storeSetUp();
    storePeople();
    storeClasses();
}

void store()
{
    storeWithoutMarks();
    storeMarks();
}

} // namespace workedExample
