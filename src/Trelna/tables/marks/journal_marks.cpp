/*
 * Stores, edits, reads and deletes the marks of a student in a test, one row per mark, with the
 * papers packed into a single list column. Reads into records go through selectMarks, which also
 * clears unsound weights, and the update compares papers only after doing the same to the stored
 * row. Inserts and updates run under parents, rows that must still exist at the moment of writing.
 * A failure returns false with its text in `error`, while a key that merely has no row is reported
 * through the presence or an emptied record.
 */
#include "Trelna/tables/marks/journal_marks.h"

#include "Trelna/tables/marks/journal_tests.h"
#include "Trelna/tables/marks/mark_rows.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/stored_under.h"

template <class Archive>
void serialize(Archive& archive, MarkedPaper& paper)
{
    // The fields are passed without names, so the archive can tell them apart only by their
    // position. Lists that are stored already depend on this order.
    archive(paper.name, paper.mark, paper.total, paper.percentage);
}

template <class Archive>
void serialize(Archive& archive, CMarkJournalMarks::test& test)
{
    archive(test.testID, test.papers);
}

namespace {

using Mark = CMarkJournalMarks::journalMark;
using JournalRow = MarkRow<Mark>;

// The test's ID is stored twice: inside the list in "Marks", and as a column of its own, computed
// from the same record, so that a query can pick the marks of a test without unpacking any list.
const Table<JournalRow> journalTable{
    "MarkJournalMarks",
    "01",
    {
        markKeyColumn<JournalRow>(),
        requiredIn<JournalRow>("Term", &Mark::Term),
        requiredIn<JournalRow>("Course", &Mark::Course),
        required("TestID", computed<JournalRow>([](const Mark& mark) { return mark.test.testID; })),
        studentAndClassDetailColumns<JournalRow>(),
        commentAndStampColumns<JournalRow>(),
        requiredIn<JournalRow>("EffortRating", &Mark::EffortRating),
        optional("Marks", storedList<JournalRow, CMarkJournalMarks::test>(&Mark::test)),
        spares("Other", 1, 3, ColumnType::required),
    }};

bool selectMarks(const Where& where, std::vector<Mark>& marks, std::wstring& error, const ReadOptions& options = {})
{
    std::vector<JournalRow> rows;
    const bool read = journalTable.select(where, rows, error, options);
    // Keeps the mark part of each row and drops the class details beside it. This also runs after
    // a failed read, so callers have to go by the returned value and not by what `marks` holds.
    marks.assign(rows.begin(), rows.end());
    // A sum of weights counts as 100 as it does when the test is saved, which is closer than for a course.
    for (auto& mark : marks)
        clearUnsoundWeights(mark.test.papers, isHundred);
    return read;
}

bool findMark(const std::wstring& markID, MissingTable missingTable, Presence& presence, Mark& mark,
              std::wstring& error)
{
    std::vector<Mark> found;
    // An empty key sends no request: it counts as a successful read that found nothing, and so as
    // absent.
    const bool read =
        markID.empty() || selectMarks(journalTable.withKey(markID), found, error, {.missingTable = missingTable});
    // No row gives absent, one gives present, and two give ambiguous although the read itself
    // succeeded. A failed read is ambiguous too, since it says nothing about the row. The record
    // is filled only for present.
    presence = !read || found.size() > 1 ? Presence::ambiguous : found.empty() ? Presence::absent : Presence::present;
    mark = presence == Presence::present ? found.front() : Mark{};
    return read;
}

} // namespace

bool CMarkJournalMarks::insertMarkJournalMark(const journalMark& record, const Progress& progress, std::wstring& error,
                                              bool* storedMeanwhile, const Parents& besides)
{
    reportProgress(progress, {25, 50});
    CClass::DetailsById classes;
    if (!CClass::readClassDetails({record.ClassID}, classes, error))
        return false;
    reportProgress(progress, {75});
    // Stored only where no row holds its key yet: the count after it tells whether it was.
    const JournalRow row{record, classes[record.ClassID]};
    // The identifiers that the new row refers to; parentsOfNew turns them into conditions of the
    // same request that stores the mark.
    const StoredUnder under{record.Term, record.ClassID, record.Course, record.StudentID};
    std::vector<std::string> statements(1);
    Rows rows;
    if (!journalTable.inserting(row, {}, Where::noneIn(journalTable.name(), journalTable.withKey(record.MarkID)),
                                statements.front(), error))
        return false;
    // Has to follow the insert directly, because it reports how many rows the statement before it
    // changed: 1 where the mark was stored, 0 where its key was taken.
    statements.push_back(buildValuesSql({Computed::changes()}));
    Parents parents = parentsOfNew({under});
    // A mark without a test ID has no test to depend on, so none is required.
    if (!record.test.testID.empty())
        parents.push_back(CMarkJournalTests::asParent(record.test.testID));
    parents.insert(parents.end(), besides.begin(), besides.end());
    if (!runUnder(parents, {&journalTable}, std::move(statements), rows, error))
        return false;
    const bool stored = rows.size() == 1 && valueOf(rows.front(), "Value0") == L"1";
    // Written only once the request has been answered. The failures above return without touching
    // it, so the caller must give it a value beforehand.
    if (storedMeanwhile)
        *storedMeanwhile = !stored;
    if (!stored)
        return fail(error, storedMeanwhile ? storedMeanwhileText(L"The Mark of " + record.StudentID + L" in the Test " +
                                                                 record.test.testID)
                                           : L"The mark already exists in the database");
    reportProgress(progress, {100});
    return true;
}

bool CMarkJournalMarks::updateMarkJournalMark(const journalMark& opened, const journalMark& edited,
                                              const Progress& progress, std::wstring& error,
                                              EditClash<journalMark>* clash, const Parents& besides)
{
    // Emptied first, so that fields left from an earlier attempt are not taken for a clash of this
    // one.
    if (clash)
        clash->fields.clear();
    if (edited.MarkID.empty())
        return true;
    reportProgress(progress, {16, 33, 50, 66, 83, 100});
    const std::wstring name = L"The Mark of " + edited.StudentID + L" in the Test " + edited.test.testID;
    // The papers are compared as every reader gives them, which is how the form read them.
    const auto applyEdit = [&](const Row& row, ColumnValues& values, std::wstring& refusal) {
        JournalRow stored{};
        std::wstring marks;
        if (!journalTable.decode(row, stored, refusal))
            return false;
        // `opened` came through selectMarks, where unsound weights are cleared. Without the same
        // step here, a row with such weights would differ from it at each save, and the edit would
        // be refused though nobody had changed anything.
        clearUnsoundWeights(stored.test.papers, isHundred);
        // Papers equal to the edited ones pass as well, as when the same save arrived before. With
        // a mark opened as 12 and edited to 15, a stored 12 or 15 is accepted, and a stored 14 is
        // refused.
        if (stored.test != opened.test && stored.test != edited.test) {
            // Where only the marks differ, the form can take theirs as what it opened with.
            const auto paperOf = [](const paper& each) { return std::tie(each.name, each.total, each.percentage); };
            // Compares everything but the marks, and the number of papers. A stored 14 beside an
            // unchanged total fills the clash; a total raised from 20 to 25, or an added paper,
            // leaves it empty.
            if (clash && std::ranges::equal(stored.test.papers, opened.test.papers, {}, paperOf, paperOf)) {
                journalMark reopened = opened;
                reopened.test = stored.test;
                *clash = {{{"Marks"}}, std::move(reopened)};
            }
            return fail(refusal, changedMeanwhileText(name));
        }
        if (!saveStoredList(edited.test, marks, refusal))
            return false;
        // Only the papers were compared, so a comment or effort rating that another user saved
        // meanwhile is overwritten. The TestID column is not written: `edited` must keep the test
        // ID it was opened with, or column and list would disagree.
        values = {{"Comments", edited.Comments},
                  {"ModifiedBy", edited.ModifiedBy},
                  {"DateModified", edited.DateModified},
                  {"EffortRating", edited.EffortRating},
                  {"Marks", marks}};
        return true;
    };
    // Unlike for an insert, the test is not among these parents, so its absence does not stop an
    // edit unless `besides` names it.
    Parents parents = parentsOf({{edited.Term, edited.ClassID, edited.Course, edited.StudentID}});
    parents.insert(parents.end(), besides.begin(), besides.end());
    if (!journalTable.changeAsStored(edited.MarkID, {"Marks"}, applyEdit,
                                     goneText({&journalTable, edited.MarkID, name}), error, {}, nullptr, parents))
        return false;
    reportProgress(progress, {100});
    return true;
}

bool CMarkJournalMarks::deleteMarkJournalMark(const std::wstring& markID, std::wstring& error)
{
    return journalTable.remove(markID, error);
}

bool CMarkJournalMarks::readMarkJournalMarksAsShown(const std::vector<std::wstring>& markIDs,
                                                    std::map<std::wstring, Rows>& shown, std::wstring& error)
{
    return journalTable.selectByKeys(markIDs, shown, error);
}

bool CMarkJournalMarks::deleteMarkJournalMarkAsShown(const std::wstring& markID, const Rows& shown, bool& kept,
                                                     std::wstring& error, const Parents& parents)
{
    Rows stored;
    const bool deleted = journalTable.removeAsRead(markID, shown, stored, error, parents);
    // Set whether or not the removal succeeded, so it can be read beside a false result to learn
    // whether a row was handed back.
    kept = !stored.empty();
    return deleted;
}

bool CMarkJournalMarks::readMarkJournalMark(const std::wstring& markID, journalMark& record, std::wstring& error)
{
    // The presence is dropped, so a key held by two rows also succeeds with an emptied record.
    // findMarkJournalMark lets its caller tell the cases apart.
    Presence ignored{};
    return findMark(markID, MissingTable::isError, ignored, record, error);
}

bool CMarkJournalMarks::checkMarkJournalMarkExists(const std::wstring& markID, Presence& presence, std::wstring& error)
{
    return journalTable.probeKey(markID, presence, error);
}

bool CMarkJournalMarks::findMarkJournalMark(const std::wstring& markID, Presence& presence, journalMark& record,
                                            std::wstring& error)
{
    return findMark(markID, MissingTable::isEmpty, presence, record, error);
}

bool CMarkJournalMarks::readMarkJournalMarksOfTests(const std::vector<std::wstring>& testIDs,
                                                    std::vector<journalMark>& records, std::wstring& error)
{
    return selectMarks(Where::in("TestID", testIDs), records, error);
}

std::wstring makeMarkJournalMarkId(const std::wstring& termID, const std::wstring& courseText,
                                   const std::wstring& studentID, const std::wstring& classID,
                                   const std::wstring& testID)
{
    // The test ID sets apart a student's marks in several tests of one course: where makeMarkId
    // gives "K", the tests "T1" and "T2" give "K T1" and "K T2".
    return makeMarkId(termID, courseText, studentID, classID) + L" " + testID;
}
