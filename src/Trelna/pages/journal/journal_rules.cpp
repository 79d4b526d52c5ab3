/*
 * Answers the questions that the journal's pages share about intervals, a test's papers and a
 * student's marks, keeping no state of its own. The interval lookups return null or a pointer into
 * the caller's term, valid only while that term lives unchanged. Functions that can fail return
 * false and leave the reason in the caller's error.
 */
#include "Trelna/pages/journal/journal_rules.h"

#include "Trelna/tables/common/results.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"

#include <algorithm>
#include <cmath>

bool isHundred(double sum)
{
    return std::abs(sum - 100) <= 1e-6;
}

const CTerm::markJournalInterval* intervalNamed(const CTerm::term& term, const std::wstring& name)
{
    // The loop runs on after a match, so of two intervals with one name the later wins, where
    // firstIntervalNamed stops at the earlier.
    const CTerm::markJournalInterval* found = nullptr;
    for (const auto& interval : term.markJournalIntervals)
        if (interval.intervalName == name)
            found = &interval;
    return found;
}

const CTerm::markJournalInterval* firstIntervalNamed(const CTerm::term& term, const std::wstring& name)
{
    const auto found = std::ranges::find(term.markJournalIntervals, name, &CTerm::markJournalInterval::intervalName);
    return found == term.markJournalIntervals.end() ? nullptr : &*found;
}

const CTerm::markJournalInterval* intervalWithId(const CTerm::term& term, const std::wstring& intervalID)
{
    const auto found =
        std::ranges::find(term.markJournalIntervals, intervalID, &CTerm::markJournalInterval::intervalID);
    return found == term.markJournalIntervals.end() ? nullptr : &*found;
}

bool isDateInInterval(const Date& date, const std::wstring& start, const std::wstring& end)
{
    Date first, last;
    return parseDateText(start, first) && parseDateText(end, last) && isDateNotAfter(first, date) &&
           isDateNotAfter(date, last);
}

bool testPapersOf(const std::vector<CMarkJournalTests::paper>& rows, std::vector<CMarkJournalTests::paper>& papers,
                  std::wstring& error)
{
    // Cleared before the rows are read, so rows and papers must be different vectors, and a
    // refusal still replaces what papers held.
    papers.clear();
    double total = 0, weights = 0;
    for (const auto& row : rows) {
        // A skipped row's percentage is not counted towards the 100 either.
        if (row.name.empty() || row.total.empty())
            continue;
        papers.push_back(row);
        total += toDouble(row.total);
        weights += toDouble(row.percentage);
    }
    // Tested before the shares are worked out, as they divide by this total.
    if (total <= 0)
        return fail(error, L"A Test must have at least one paper");
    if (weights == 0) {
        // Totals of 30 and 50 become weights of 37.5 and 62.5.
        for (auto& paper : papers)
            paper.percentage = formatFixed(toDouble(paper.total) * 100 / total, 6);
        return true;
    }
    return isHundred(weights) ||
           fail(error, L"Invalid percentages entered. If you manually set paper percentages please check to ensure "
                       L"they add to a total of 100, e.g. 35, 40 and 25 for three papers");
}

std::vector<CMarkJournalTests::paper> papersAsShown(std::vector<CMarkJournalTests::paper> papers)
{
    double weights = 0;
    for (const auto& paper : papers)
        weights += toDouble(paper.percentage);
    // All or nothing: 50 and 40 make 90, so both are blanked, and testPapersOf then works out
    // shares instead of refusing them.
    if (!isHundred(weights))
        for (auto& paper : papers)
            paper.percentage.clear();
    return papers;
}

std::wstring yearOfDateText(const std::wstring& date)
{
    // Takes what follows the last dash, so the year must come last: 2026-03-05 would give 05.
    const auto dash = date.rfind(L'-');
    return dash == std::wstring::npos ? L"" : date.substr(dash + 1);
}

double firstPaperPercentage(const CMarkJournalMarks::journalMark& mark)
{
    if (mark.test.papers.empty())
        return 0;
    const auto& paper = mark.test.papers.front();
    const double total = toDouble(paper.total);
    // A mark of 30 out of 40 gives 75; later papers do not count.
    return total == 0 ? 0 : toDouble(paper.mark) * 100 / total;
}

bool readStreamScheme(const std::wstring& schemeID, CGrading::gradingScheme& scheme, std::wstring& error)
{
    // An empty ID fails here, before any scheme is read.
    return (!schemeID.empty() || fail(error, unexpectedResults)) &&
           CGrading::readGrading(SchemeKind::school, schemeID, scheme, error);
}

bool readMarksOfTests(const std::vector<std::wstring>& testIDs, TestMarks& marks, std::wstring& error)
{
    marks.clear();
    std::vector<CMarkJournalMarks::journalMark> read;
    if (testIDs.empty())
        return true;
    if (!CMarkJournalMarks::readMarkJournalMarksOfTests(testIDs, read, error))
        return false;
    // The first mark of a repeated MarkID is kept.
    for (auto& mark : read)
        marks.emplace(mark.MarkID, std::move(mark));
    return true;
}

std::wstring journalMarkIdOf(const ClassChoice& choice, const std::wstring& studentID, const std::wstring& testID)
{
    // Marks are looked up and saved under this same ID, so a change to its parts would miss those
    // already stored.
    return makeMarkJournalMarkId(choice.termID, choice.courseText, studentID, choice.classID, testID);
}
