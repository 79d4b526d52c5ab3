#pragma once

#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/marks/journal_marks.h"
#include "Trelna/tables/marks/journal_tests.h"
#include "Trelna/tables/terms.h"

#include <map>

// What the Mark Journal's pages agree on: which interval a name means, the weights of a test's papers, and a student's
// percentage in a test.

/// Weights add up to 100 when their sum is within a millionth of it.
bool isHundred(double sum);

/// The interval that the name means: the last of that name. None when no interval has it.
const CTerm::markJournalInterval* intervalNamed(const CTerm::term& term, const std::wstring& name);

/// The first of that name, as a test is filed under.
const CTerm::markJournalInterval* firstIntervalNamed(const CTerm::term& term, const std::wstring& name);
const CTerm::markJournalInterval* intervalWithId(const CTerm::term& term, const std::wstring& intervalID);

/// Both ends count as inside. An empty end admits no date.
bool isDateInInterval(const Date& date, const std::wstring& start, const std::wstring& end);

/// The papers of the rows that have a name and a total. Weights left empty on every paper become shares of the total;
/// typed ones must add up to 100.
bool testPapersOf(const std::vector<CMarkJournalTests::paper>& rows, std::vector<CMarkJournalTests::paper>& papers,
                  std::wstring& error);

/// A test's papers as its pages show them: the weights only when they add up to 100, so that a save keeps them.
std::vector<CMarkJournalTests::paper> papersAsShown(std::vector<CMarkJournalTests::paper> papers);

/// The year of a date text such as 05-Mar-2026; empty without one.
std::wstring yearOfDateText(const std::wstring& date);

/// The percentage of the first paper; 0 without papers, or with a total of 0.
double firstPaperPercentage(const CMarkJournalMarks::journalMark& mark);

/// The scheme of a class's stream; a class whose stream has none cannot be graded.
bool readStreamScheme(const std::wstring& schemeID, CGrading::gradingScheme& scheme, std::wstring& error);

/// The students' marks in a test, by MarkID.
using TestMarks = std::map<std::wstring, CMarkJournalMarks::journalMark>;

/// Every student's marks in the tests, in one request.
bool readMarksOfTests(const std::vector<std::wstring>& testIDs, TestMarks& marks, std::wstring& error);

std::wstring journalMarkIdOf(const ClassChoice& choice, const std::wstring& studentID, const std::wstring& testID);
