/*
 * Fills a mark journal through the tables and then visits its pages in the window. The seeding
 * goes from the outside in: the term gets its intervals, the tests name an interval, and the marks
 * name the tests. The tour then opens the first interval, whose tests it finds by name and whose
 * students it finds by the IDs read from the page. It returns to the list of marks between forms,
 * so the order of the steps matters.
 */
#include "Trelna/tables/classes.h"
#include "Trelna/tables/marks/journal_marks.h"
#include "Trelna/tables/marks/journal_tests.h"
#include "Trelna/tables/terms.h"
#include "platform/system/text.h"
#include "tour.h"

namespace {

const std::wstring course = L"Mathematics (MATH)";

/// Two intervals of the first term, six tests of one paper in the first, and marks for five students of the first
/// class.
void addJournal(const SampleSchool& school)
{
    std::wstring error;
    const std::wstring& termID = school.termIDs.front();
    const std::wstring& classID = school.classIDs.front();
    CTerm::term term;
    require(CTerm::readTerm(termID, term, error), error);
    // The term was read whole first, so the update changes its intervals and writes the other
    // fields back as they were. The tests below take the ID and name of interval 0 from this list.
    term.markJournalIntervals = {
        {L"MJI-1A2B3C4D-E", L"Mark Set 1", term.termStart, L"11-Feb-" + school.year},
        {L"MJI-5F6A7B8C-9", L"Mark Set 2", L"11-Feb-" + school.year, L"13-Mar-" + school.year}};
    require(CTerm::updateTerm(term, {}, error), error);

    CClass::classInfo record;
    require(CClass::readClass(classID, record, error), error);
    const wchar_t* const types[]{L"Test", L"Quiz", L"Exercise", L"Home Work", L"Pop Quiz", L"Test"};
    // The tests fall 1, 5, 9, 13, 17 and 21 days after the term starts. The last one stays within
    // the first interval, which ends on 11 February, as long as the term starts by 21 January.
    for (int number = 0; number < 6; ++number) {
        require(CMarkJournalTests::insertMarkJournalTest(
                    {.TermID = termID,
                     .Year = school.year,
                     .MarkJournalIntervalID = term.markJournalIntervals[0].intervalID,
                     .ClassID = classID,
                     .StreamID = record.stream,
                     .CourseID = L"MATH",
                     .Date = dateToText(addDays(storedDate(term.termStart), 1 + 4 * number)),
                     .Name = L"Fractions " + std::to_wstring(number + 1),
                     .Type = types[number],
                     .papers = {{L"Written", L"20", L"100"}}},
                    term.markJournalIntervals[0].intervalName, {}, error),
                error);
    }
    // The marks need each test's ID, which the loop above neither sets nor keeps, so the tests are
    // read back.
    std::vector<CMarkJournalTests::journalTest> tests;
    require(CMarkJournalTests::readMarkJournalTests(termID, term.markJournalIntervals[0].intervalID, classID, L"MATH",
                                                    tests, error),
            error);
    for (int student = 0; student < 5; ++student)
        for (int number = 0; const auto& test : tests) {
            const std::wstring& studentID = record.students[student].studentID;
            // The first student gets 8, 10, 12, 14, 9 and 11. The fifth starts at 16, and the
            // second test would give 16 + 6 = 22, which the clamp brings down to the 20 that the
            // paper is out of.
            const int mark = std::clamp(8 + 2 * student + (number * (student + 2)) % 7, 0, 20);
            ++number;
            require(CMarkJournalMarks::insertMarkJournalMark(
                        {.MarkID = makeMarkJournalMarkId(termID, course, studentID, classID, test.TestID),
                         .Term = termID,
                         .StudentID = studentID,
                         .ClassID = classID,
                         .Course = L"MATH",
                         .CreatedBy = L"teacher",
                         .test = {test.TestID, {{L"Written", std::to_wstring(mark), L"20", L"100"}}}},
                        {}, error),
                    error);
        }
}

const Tour::Family journal{[](Tour& tour) {
    WindowDriver& user = tour.user;
    addJournal(tour.school);
    const auto back = [&]() -> WindowDriver& { return user.click("Go to previous page"); };

    user.click("Marks").click("Mark Journal");
    user.choose("Year", toNarrow(tour.school.year))
        .choose("Term", toNarrow(tour.school.termIDs.front()))
        .choose("Mark Journal Interval", "Mark Set 1")
        .choose("Class", toNarrow(tour.school.classIDs.front()))
        .choose("Course", toNarrow(course));
    tour.stop("tests");

    user.doubleClick("Fractions 2");
    // Kept for the steps below, which pick rows by position. They reach index 6, so the class
    // needs at least seven students.
    const auto students = user.column("Student ID", "Student ID");
    tour.stop("marks");

    user.click("Click to add a new test");
    tour.stop("add-test");
    user.type("Test name", "Decimals").choose("Type", "Quiz");
    user.type("Name of paper 1", "Written").type("What paper 1 is out of", "30");
    user.type("Name of paper 2", "Oral").type("What paper 2 is out of", "10");
    tour.stop("add-test-typed");

    // The new test was typed but not saved, so the list still holds only the seeded ones.
    back().rightClick("Fractions 2").click("View Test");
    tour.stop("view-test");

    back().rightClick("Fractions 2").click("Edit Test");
    tour.stop("edit-test");

    // Only the first five students of the class were given marks, so with the page in class order
    // the seventh is free for new ones.
    back().select(students[6]).click("Click to add new marks to the database").type("Written", "17");
    tour.stop("new-marks");

    back().rightClick(students[1]).click("Edit Mark");
    tour.stop("edit-marks");

    back().selectRows({students[0], students[1], students[2], students[3], students[4]});
    user.rightClick(students[4]).click("Progress in Mark Journal Interval");
    tour.stop("chart");
}};

} // namespace
