// Whether the Mark Journal takes more requests for a larger class with more tests, in its list and in its chart.

#include "Trelna/tables/classes.h"
#include "Trelna/tables/marks/journal_marks.h"
#include "Trelna/tables/marks/journal_tests.h"
#include "Trelna/tables/terms.h"
#include "local_client/local_client.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "sample_school/sample_school.h"

namespace {

struct Requests {
    double listing = 0;
    double chart = 0;
};

// Only what the steps set off is counted, so whatever should stay out of the figure has to be done
// before the call or after it. An exception from the steps passes through, and no count is
// returned.
double requestsFor(const std::function<void()>& steps)
{
    const auto before = requestCount();
    steps();
    return static_cast<double>(requestCount() - before);
}

/// An interval of the first term with so many tests of one paper, which every student of the first class has sat.
void addTests(const SampleSchool& school, int tests)
{
    std::wstring error;
    const std::wstring& termID = school.termIDs.front();
    const std::wstring& classID = school.classIDs.front();
    CTerm::term term;
    require(CTerm::readTerm(termID, term, error), error);
    // Replaces whatever intervals the term had. This one spans the whole term, so the tests, dated
    // on its first day, fall inside it, and it is stored before they refer to it by its ID.
    term.markJournalIntervals = {{L"MJI-1", L"Mark Set 1", term.termStart, term.termEnd}};
    require(CTerm::updateTerm(term, {}, error), error);
    CClass::classInfo record;
    require(CClass::readClass(classID, record, error), error);
    // Numbering starts at 1 because measureClassOf later selects "Test 1" by name.
    for (int number = 1; number <= tests; ++number)
        require(CMarkJournalTests::insertMarkJournalTest({.TermID = termID,
                                                          .Year = school.year,
                                                          .MarkJournalIntervalID = L"MJI-1",
                                                          .ClassID = classID,
                                                          .StreamID = record.stream,
                                                          .CourseID = L"MATH",
                                                          .Date = term.termStart,
                                                          .Name = L"Test " + std::to_wstring(number),
                                                          .Type = L"Test",
                                                          .papers = {{L"Written", L"20", L"100"}}},
                                                         L"Mark Set 1", {}, error),
                error);
    // The tests were inserted without an ID of their own, and the marks need it, so they are read
    // back.
    std::vector<CMarkJournalTests::journalTest> stored;
    require(CMarkJournalTests::readMarkJournalTests(termID, L"MJI-1", classID, L"MATH", stored, error), error);
    // The index starts at 0 again for each test and rises with each student, so the marks run from
    // 0 to 20 and then repeat: the student at index 21 gets 0. The mark's ID is built from the
    // full course text, while its Course field holds the code alone.
    for (const auto& test : stored)
        for (int index = 0; const auto& student : record.students)
            require(CMarkJournalMarks::insertMarkJournalMark(
                        {.MarkID = makeMarkJournalMarkId(termID, L"Mathematics (MATH)", student.studentID, classID,
                                                         test.TestID),
                         .Term = termID,
                         .StudentID = student.studentID,
                         .ClassID = classID,
                         .Course = L"MATH",
                         .test = {test.TestID, {{L"Written", std::to_wstring(index++ % 21), L"20", L"100"}}}},
                        {}, error),
                    error);
}

// Each call has a server and a school of its own, so the small class adds nothing to what the
// large one finds. The number charted must not exceed the size, since that many IDs are taken from
// the front of the list.
Requests measureClassOf(int size, int tests, int charted)
{
    const LocalServer server;
    server.connectClient();
    const SampleSchoolOptions options{.students = size, .studentsPerClass = size, .termsWithMarks = 0};
    const SampleSchool school = fillSampleSchool(options);
    addTests(school, tests);
    LocalClient client{server};
    WindowDriver& user =
        client.signIn(SampleSchool::administrator, options.password).click("Marks").click("Mark Journal");
    // The course is left out here, because choosing it is part of the listing that is measured.
    user.choose("Year", toNarrow(school.year))
        .choose("Term", toNarrow(school.termIDs.front()))
        .choose("Mark Journal Interval", "Mark Set 1")
        .choose("Class", toNarrow(school.classIDs.front()));

    Requests requests;
    requests.listing = requestsFor([&] { user.choose("Course", "Mathematics (MATH)").select("Test 1"); });
    // Read after the count has ended. The length shows that the whole class is listed, and the
    // grade in the last row that the marks reach its end.
    const auto students = user.column("Student ID", "Student ID");
    require(std::ssize(students) == size && user.column("Grade", "Student ID").back() != "",
            L"The marks were not all listed");

    // Takes 4 of 40 students or 40 of 400. They are selected before the count, so the chart's
    // figure covers only the menu and the drawing.
    const WindowDriver::Texts picked(students.begin(), students.begin() + charted);
    user.selectRows(picked, "Student ID");
    requests.chart =
        requestsFor([&] { user.rightClick(picked.back(), "Student ID").click("Progress in Mark Journal Interval"); });
    require(user.page() == "Mark Journal Line Chart", L"The chart was not drawn");
    return requests;
}

} // namespace

int main()
{
    // The class, the tests and the charted students all grow tenfold. One request for each test
    // would show as 18 extra, one for each charted student as 36.
    const Requests small = measureClassOf(40, 2, 4);
    const Requests large = measureClassOf(400, 20, 40);
    report("journal_page_extra_requests", large.listing - small.listing);
    report("journal_chart_extra_requests", large.chart - small.chart);
}
