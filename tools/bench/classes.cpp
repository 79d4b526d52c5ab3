// How many requests it takes to read a whole class, and to change a record with many columns.

#include "Trelna/core/texts.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/students.h"
#include "local_server/local_server.h"
#include "measure/measure.h"

namespace {

constexpr std::size_t studentCount = 40;
constexpr std::size_t courseCount = 10;

const CTerm::term term{L"2026 Term 1", L"2026", L"Term 1", L"12-Jan-2026", L"10-Apr-2026"};

void addStudents(CClass::classInfo& record)
{
    std::vector<CStudent::student> students;
    for (std::size_t number = 1; number <= studentCount; ++number) {
        const auto id = L"S" + std::to_wstring(number);
        students.push_back({.studentID = id,
                            .name = L"Anna",
                            .surname = L"Dvořák",
                            .enrolmentSlots = {{{record.programme, term.termStart, term.termEnd}}}});
        record.students.push_back({id});
    }
    std::wstring error;
    require(CStudent::insertStudents(students, error), error);
}

/// Each has its own instructor, and the last is taken by five students only.
void addCourses(CClass::classInfo& record)
{
    std::wstring error;
    for (std::size_t number = 1; number <= courseCount; ++number) {
        const CInstructor::instructor instructor{L"T" + std::to_wstring(number), L"Ms.", L"Grace", L"Banda"};
        const CCourse::course course{L"Science", L"C" + std::to_wstring(number)};
        require(CInstructor::insertInstructor(instructor, {}, error) == Inserted::all, error);
        require(CCourse::insertCourse(course, error), error);
        record.courses.push_back(
            {nameWithId(course.courseName, course.courseID), {.instructorID = instructor.instructorID}});
    }
    record.studentCourses = {{record.courses.back(), {record.students.begin(), record.students.begin() + 5}}};
    record.courses.pop_back();
}

double requestsOf(const std::function<bool(std::wstring& error)>& operation)
{
    const auto before = requestCount();
    std::wstring error;
    require(operation(error), error);
    return static_cast<double>(requestCount() - before);
}

} // namespace

int main()
{
    const LocalServer server;
    server.connectClient();

    CClass::classInfo stored{L"2026 Form 1 East", L"2026", L"Form 1", L"East", L"Junior (J)", {.instructorID = L"T1"}};
    addStudents(stored);
    addCourses(stored);
    std::wstring setUpError;
    require(CTerm::insertTerm(term, setUpError) && CClass::insertClass(stored, setUpError), setUpError);

    CClass::classInfo read;
    report("class_read_requests", requestsOf([&](std::wstring& error) {
               return CClass::readClassForTerm(stored.classID, term.termID, read, error);
           }));
    require(read.students.size() == studentCount && allCoursesOf(read).size() == courseCount,
            L"The class was not read whole");

    const CCourse::course opened{L"Science", L"C1"}; // as addCourses stored it
    CCourse::course course{L"Biology", L"C1"};
    course.papers.resize(CCourse::maxPapers, {L"Paper", L"100", L"6.25"});
    report("record_update_requests",
           requestsOf([&](std::wstring& error) { return CCourse::updateCourse(opened, course, {}, error); }));
    disconnectFromServer();
}
