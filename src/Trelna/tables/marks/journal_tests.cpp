/*
 * Keeps the tests of the mark journal and guards the rule that a test's date lies within its
 * interval. An interval is an entry in a list held by the term's row, so it cannot be required
 * like a row of its own. Insert and update therefore read the list, check the date against it, and
 * write on the condition that the list is still as read; where it is not, they start again, for at
 * most three rounds. A test can also be handed out as a parent, which is how marks are stored only
 * while it exists.
 */
#include "Trelna/tables/marks/journal_tests.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/table.h"
#include "Trelna/tables/stored_under.h"
#include "Trelna/tables/terms.h"
#include "platform/system/dates.h"

#include <algorithm>

template <class Archive>
void serialize(Archive& archive, CMarkJournalTests::paper& paper)
{
    // Position alone identifies these fields to the archive, so a new order would misread the
    // lists already stored. Unlike a marked paper, a paper of the test has no mark.
    archive(paper.name, paper.total, paper.percentage);
}

namespace {

using Test = CMarkJournalTests::journalTest;

// The papers share one column, so they are compared and written as a whole: two users who change
// different papers of one test still change the same column.
const Table<Test> testsTable{"MarkJournalTests",
                             "01",
                             {
                                 key("TestID", &Test::TestID),
                                 required("TermID", &Test::TermID),
                                 required("Year", &Test::Year),
                                 required("MarkJournalIntervalID", &Test::MarkJournalIntervalID),
                                 required("ClassID", &Test::ClassID),
                                 required("StreamID", &Test::StreamID),
                                 required("CourseID", &Test::CourseID),
                                 required("Date", &Test::Date),
                                 required("Name", &Test::Name),
                                 required("Type", &Test::Type),
                                 required("Description", &Test::Description),
                                 required("Papers", storedList(&Test::papers)),
                                 spares("Other", 1, 5),
                             }};

/// Whether the date lies in the interval as it is stored. Dates that do not read as dates are the form's to refuse.
bool liesIn(const std::wstring& date, const CTerm::markJournalInterval& interval)
{
    Date day, first, last;
    if (!parseDateText(date, day) || !parseDateText(interval.startDate, first) ||
        !parseDateText(interval.endDate, last))
        return true;
    // Both ends belong to the interval: for one from the 5th to the 20th, the 5th and the 20th are
    // accepted and the 21st is not.
    return isDateNotAfter(first, day) && isDateNotAfter(day, last);
}

/// What the Edit Test page may change.
const std::vector<std::string> editedColumns{"Name", "Description", "Type", "Date", "Papers"};

/// "... Its days are 05-Jan-2026 to 20-Feb-2026: please select a valid date"
std::wstring outsideIntervalText(const CTerm::markJournalInterval& interval)
{
    return changedMeanwhileText(L"The Mark Journal Interval " + interval.intervalName) + L" Its days are " +
           interval.startDate + L" to " + interval.endDate + L": please select a valid date";
}

} // namespace

std::wstring CMarkJournalTests::makeMarkJournalTestId()
{
    return makeRecordId(L"MJT-");
}

Parent CMarkJournalTests::asParent(const std::wstring& testID)
{
    // Points at the table itself, which lives as long as the program, so the parent may outlast
    // this call.
    return {&testsTable, testID, L"The Test " + testID};
}

bool CMarkJournalTests::insertMarkJournalTest(const journalTest& test, const std::wstring& intervalName,
                                              const std::wstring& testID, std::wstring& error, const Parents& besides)
{
    journalTest sent = test, stored;
    sent.TestID = testID.empty() ? makeMarkJournalTestId() : testID;
    // Cleared so that the caller's value cannot reach the row: the ID is either looked up from the
    // name below or stays empty.
    sent.MarkJournalIntervalID.clear();
    Parents parents = parentsOf({{sent.TermID, sent.ClassID, sent.CourseID}});
    parents.insert(parents.end(), besides.begin(), besides.end());
    if (intervalName.empty())
        return testsTable.storeOnce(sent, {}, editedColumns, {"TestID"}, stored, error, parents);

    // Bounds the retries, so that a list which keeps changing ends in a refusal and not in an
    // endless loop.
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        std::vector<CTerm::markJournalInterval> intervals;
        RowsOf unchanged;
        // Gives the intervals together with the condition that matches the term's row only while
        // its list is as just read. Both must come from the same read, or the date would be
        // checked against other days than those the write insists on.
        if (!CTerm::readIntervalsAsStored(sent.TermID, intervals, unchanged, error))
            return false;
        const auto interval = std::ranges::find(intervals, intervalName, &CTerm::markJournalInterval::intervalName);
        if (interval == intervals.end())
            return fail(error, L"The Mark Journal Interval " + intervalName + L" no longer exists");
        if (!liesIn(sent.Date, *interval))
            return fail(error, outsideIntervalText(*interval));
        sent.MarkJournalIntervalID = interval->intervalID;

        // A test stored already, by a Save whose reply was lost, takes the values; otherwise the test is stored where
        // the list still holds its interval. The count after them tells whether it did.
        const Where listAsRead = Where::rowsIn(unchanged.table->name(), unchanged.where, 1);
        // The update reaches only a row that has the key already, and the insert only runs where
        // none has it, so at most one of them takes effect. For a new key and an unchanged list,
        // the update changes nothing and the insert adds the row.
        std::vector<std::string> statements;
        std::string insert;
        Rows rows;
        if (!testsTable.updatingAll({sent}, editedColumns, statements, error) ||
            !testsTable.inserting(sent, {},
                                  Where::noneIn(testsTable.name(), testsTable.withKey(sent.TestID)) && listAsRead,
                                  insert, error))
            return false;
        statements.push_back(std::move(insert));
        // Counts the term's rows that still match, not the tests written, because either statement
        // may have done the work. A 1 means that the list held; a 0 means that the insert was
        // barred, and the next round reads the list anew.
        statements.push_back(buildValuesSql({Computed::rowCount(unchanged.table->name(), unchanged.where)}));
        if (!runUnder(parents, {&testsTable}, std::move(statements), rows, error))
            return false;
        if (rows.size() == 1 && valueOf(rows.front(), "Value0") == L"1")
            return true;
    }
    return fail(error, L"Other users changed it while it was being saved. Please try again.");
}

bool CMarkJournalTests::updateMarkJournalTest(const journalTest& opened, const journalTest& edited,
                                              const Progress& progress, std::wstring& error,
                                              EditClash<journalTest>* clash, const Parents& besides)
{
    if (clash)
        clash->fields.clear();
    const std::wstring name = L"The Test " + opened.TestID;
    const Parent itself{&testsTable, opened.TestID, name};
    reportProgress(progress, {16, 33, 50, 66, 83});

    // The date that the test will have, and the days of its interval, as they are stored now; the write holds both.
    // Where another user changed them in between, they are read anew.
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        // Built anew in each round, since the conditions added below hold the date and the list as
        // this round read them. Those of an earlier round would refuse the write again.
        Parents parents = parentsOf({{opened.TermID, opened.ClassID, opened.CourseID}});
        parents.insert(parents.end(), besides.begin(), besides.end());
        // A test that belongs to no interval has no days to keep to.
        if (opened.MarkJournalIntervalID.empty())
            return testsTable.saveChanges(opened, edited, editedColumns, {}, goneText(itself),
                                          changedMeanwhileText(name), error, parents, clash);
        std::wstring date = edited.Date;
        // With the date left alone, the stored one stays, and another user may have moved it. If
        // the form opened on the 10th, the row now says the 18th and the interval ends on the
        // 15th, the save must be refused. A date that the user did change is checked as entered.
        if (edited.Date == opened.Date) {
            journalTest stored;
            if (!testsTable.readOne(testsTable.withKey(opened.TestID), stored, error, {{"Date"}}, goneText(itself)))
                return false;
            date = stored.Date;
            Parent dated = itself;
            // Ties the write to the date just checked. Without it, the date could move out of the
            // interval between this read and the save.
            dated.holding = Where{{"Date", date}};
            dated.gone = changedMeanwhileText(name);
            parents.push_back(std::move(dated));
        }
        std::vector<CTerm::markJournalInterval> intervals;
        RowsOf unchanged;
        if (!CTerm::readIntervalsAsStored(opened.TermID, intervals, unchanged, error))
            return false;
        // Looked up by ID, unlike in the insert, so an interval that was renamed meanwhile is
        // still found.
        const auto interval =
            std::ranges::find(intervals, opened.MarkJournalIntervalID, &CTerm::markJournalInterval::intervalID);
        if (interval == intervals.end())
            return fail(error, L"The Mark Journal Interval of " + name + L" no longer exists");
        if (!liesIn(date, *interval))
            return fail(error, outsideIntervalText(*interval));
        const std::wstring intervalChanged =
            changedMeanwhileText(L"The Mark Journal Interval " + interval->intervalName);
        // The term's row stands in for the interval: the write requires that it still matches the
        // list as read. The refusal text is kept in a variable because the loop recognises this
        // case by it.
        parents.push_back({unchanged.table,
                           opened.TermID,
                           L"The Mark Journal Interval " + interval->intervalName,
                           {},
                           intervalChanged,
                           unchanged.where});

        if (testsTable.saveChanges(opened, edited, editedColumns, {}, goneText(itself), changedMeanwhileText(name),
                                   error, parents, clash)) {
            reportProgress(progress, {100});
            return true;
        }
        // Only these two refusals come from values that a new read can bring up to date. Any other
        // failure, such as a missing course, is final.
        if (error != intervalChanged && error != changedMeanwhileText(name))
            return false;
        // A stale date and a field changed by both users give the same text, and only the clash
        // tells them apart. The second needs the user's decision, so it is not retried. Without a
        // `clash` to look at, it is repeated until the rounds run out and ends in the same
        // refusal.
        if (clash && !clash->fields.empty())
            return false;
    }
    // `error` still holds the refusal of the last round.
    return false;
}

bool CMarkJournalTests::readMarkJournalTestAsParent(const std::wstring& testID, journalTest& test, Parent& papers,
                                                    std::wstring& error)
{
    papers = asParent(testID);
    Rows rows;
    // A missing table is read as one without rows, so it ends in the same refusal as a test that
    // has gone.
    if (!testsTable.selectRows(testsTable.withKey(testID), rows, error, {.missingTable = MissingTable::isEmpty}))
        return false;
    if (rows.empty())
        return fail(error, goneText(papers));
    test = {};
    if (!testsTable.decode(rows.front(), test, error))
        return false;
    // Taken from the row as it was read, not from the decoded papers, so the later comparison is
    // with the stored value itself.
    papers.holding = holdingAsRead(rows.front(), {"Papers"});
    papers.gone = L"The Papers of the Test " + test.Name + L" (" + testID +
                  L") were changed by another user meanwhile. Nothing is saved: please look at them again.";
    return true;
}

bool CMarkJournalTests::readMarkJournalTest(const std::wstring& testID, journalTest& test, std::wstring& error)
{
    // An empty ID returns before any request, and `test` keeps what it held.
    return testID.empty() ||
           testsTable.readOne(testsTable.withKey(testID), test, error, {}, goneText(asParent(testID)));
}

bool CMarkJournalTests::readMarkJournalTests(const std::wstring& termID, const std::wstring& intervalID,
                                             const std::wstring& classID, const std::wstring& courseID,
                                             std::vector<journalTest>& tests, std::wstring& error)
{
    tests.clear();
    // Tests without an interval are stored with an empty interval ID, so without this check an
    // empty `intervalID` would ask for those.
    if (termID.empty() || intervalID.empty() || classID.empty() || courseID.empty())
        return true;
    return testsTable.select(
        {{"TermID", termID}, {"MarkJournalIntervalID", intervalID}, {"ClassID", classID}, {"CourseID", courseID}},
        tests, error);
}
