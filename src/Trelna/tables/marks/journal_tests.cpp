#include "Trelna/tables/marks/journal_tests.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/table.h"
#include "Trelna/tables/stored_under.h"

template <class Archive>
void serialize(Archive& archive, CMarkJournalTests::paper& paper)
{
    archive(paper.name, paper.total, paper.percentage);
}

namespace {

using Test = CMarkJournalTests::journalTest;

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

/// What the Edit Test page may change.
const std::vector<std::string> editedColumns{"Name", "Description", "Type", "Date", "Papers"};

} // namespace

std::wstring CMarkJournalTests::makeMarkJournalTestId()
{
    return makeRecordId(L"MJT-");
}

bool CMarkJournalTests::insertMarkJournalTest(const journalTest& test, const std::wstring& testID, std::wstring& error)
{
    journalTest sent = test, stored;
    sent.TestID = testID.empty() ? makeMarkJournalTestId() : testID;
    return testsTable.storeOnce(sent, {}, editedColumns, {"TestID"}, stored, error,
                                parentsOf({{sent.TermID, sent.ClassID, sent.CourseID}}));
}

bool CMarkJournalTests::updateMarkJournalTest(const journalTest& test, const Progress& progress, std::wstring& error)
{
    reportProgress(progress, {16, 33, 50, 66, 83, 100});
    return updateStoredUnder(testsTable, test, editedColumns, L"The Test " + test.TestID,
                             {test.TermID, test.ClassID, test.CourseID}, error);
}

bool CMarkJournalTests::readMarkJournalTest(const std::wstring& testID, journalTest& test, std::wstring& error)
{
    return testID.empty() || testsTable.readOne(testsTable.withKey(testID), test, error);
}

bool CMarkJournalTests::readMarkJournalTests(const std::wstring& termID, const std::wstring& intervalID,
                                             const std::wstring& classID, const std::wstring& courseID,
                                             std::vector<journalTest>& tests, std::wstring& error)
{
    tests.clear();
    if (termID.empty() || intervalID.empty() || classID.empty() || courseID.empty())
        return true;
    return testsTable.select(
        {{"TermID", termID}, {"MarkJournalIntervalID", intervalID}, {"ClassID", classID}, {"CourseID", courseID}},
        tests, error);
}
