/*
 * Keeps the marks of students as rows of one table, where a mark's papers lie in sixteen fixed
 * slots of four columns. A write turns the mark into a row with rowOf and goes through marksTable,
 * which maps columns to fields, and most new marks are stored only under parents that still exist.
 * Reads drop incomplete papers with soundPapers, except readMarksOfTerm, which has the server pack
 * a mark into one text and unpacks it here. A paper's place in a mark may thus differ from its
 * slot in the row, and both ways of updating have to map one to the other. For an edit, call
 * readMarkWithSlots first and hand its mark and slots to saveMarkChanges.
 */
#include "Trelna/tables/marks/marks.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/distinct.h"
#include "Trelna/tables/marks/marks_table.h"
#include "Trelna/tables/stored_under.h"

namespace {

using Mark = CMarks::mark;

constexpr const wchar_t* markExists = L"The mark already exists in the database";

/// One of the four columns of each paper slot.
struct PaperColumn {
    // The slot's number is added to this, so it is only the start of a column's name.
    const char* prefix;
    ColumnType type;
    std::wstring MarkedPaper::*text;

    std::string nameIn(std::size_t slot) const
    {
        // Slots count from 0 and column names from 1: slot 0 of "PaperMark" is "PaperMark01", slot
        // 15 is "PaperMark16".
        return prefix + toNarrow(padWithZeros(static_cast<int>(slot) + 1, 2));
    }
};

constexpr PaperColumn paperName{"PaperName", ColumnType::text, &MarkedPaper::name};
constexpr PaperColumn paperMark{"PaperMark", ColumnType::real, &MarkedPaper::mark};
constexpr PaperColumn paperTotal{"PaperTotal", ColumnType::real, &MarkedPaper::total};
// The order matters in two places: packedMarkExpression writes a slot's texts in it and unpackMark
// takes them out in it. Both loop over this array, so they stay in step as long as neither lists
// the columns itself.
constexpr PaperColumn paperColumns[]{
    paperName,
    paperMark,
    paperTotal,
    {"PaperPerc", ColumnType::real, &MarkedPaper::percentage},
};

// Ties one slot column to one text of a paper. The getter gives an empty text for a slot past the
// mark's last paper, so a mark with two papers still fills the columns of all the slots.
Field<TermMarkRow> paperField(std::size_t slot, std::wstring MarkedPaper::*text)
{
    return computed<TermMarkRow>(
        [=](const Mark& mark) { return slot < mark.course.papers.size() ? mark.course.papers[slot].*text : L""; },
        [=](Mark& mark, std::wstring value) {
            // Columns arrive one at a time, so whichever comes first makes room for all slots. A
            // decoded row therefore keeps its empty slots, and an index into its papers is the
            // slot's number.
            mark.course.papers.resize(CMarks::maxPapers);
            mark.course.papers[slot].*text = std::move(value);
        });
}

// One column holds both parts of the course: the name "Music" and the identifier "MUS" are stored
// as "Music (MUS)" and taken apart again on reading.
Field<TermMarkRow> courseField()
{
    return computed<TermMarkRow>(
        [](const Mark& mark) { return nameWithId(mark.course.courseName, mark.course.courseID); },
        [](Mark& mark, const std::wstring& text) {
            mark.course.courseName = textBeforeParenthesis(text);
            mark.course.courseID = textInParentheses(text);
        });
}

// A reply repeats every column's name in every row, both ends hold each value apart, and most of the 64 paper columns
// are empty. So the reader of whole classes has the server join a mark's texts and its used slots into one value, each
// text followed by a character that nobody types and that stored text does not use in its escapes.
constexpr int packingSeparator = 1;

// The order is the contract between packedMarkExpression and unpackMark, which both loop over this
// array. The course comes before these texts and the papers after them. The term is left out
// because the reader asks for a single term and knows it already.
constexpr std::pair<const char*, std::wstring Mark::*> packedTexts[]{{"MarkID", &Mark::MarkID},
                                                                     {"StudentID", &Mark::StudentID},
                                                                     {"ClassID", &Mark::ClassID},
                                                                     {"Comments", &Mark::Comments},
                                                                     {"EffortRating", &Mark::EffortRating}};

// Gives the SQL for one column's text with the separator after it. In SQL, joining NULL to a text
// gives NULL, so without ifnull one NULL column would wipe out the whole packed mark. A separator
// inside the text becomes a space, since it would otherwise shift every text that follows it.
std::string packed(const std::string& column)
{
    const std::string separator = "char(" + std::to_string(packingSeparator) + ")";
    return "replace(ifnull(" + column + ", ''), " + separator + ", ' ') || " + separator;
}

std::string packedMarkExpression()
{
    std::vector parts{packed("Course")};
    for (const auto& [column, text] : packedTexts)
        parts.push_back(packed(column));
    // A slot without a name adds nothing at all, not even separators, so the used slots close up:
    // with slots 1 and 3 in use, the packed value holds two papers in a row. The slot numbers are
    // lost, so marks read this way cannot serve as the slots of an edit.
    for (std::size_t slot = 0; slot < CMarks::maxPapers; ++slot) {
        std::vector<std::string> texts;
        for (const auto& column : paperColumns)
            texts.push_back(packed(column.nameIn(slot)));
        parts.push_back("CASE WHEN " + paperName.nameIn(slot) + " <> '' THEN " + join(texts, " || ") + " ELSE '' END");
    }
    return join(parts, " || ");
}

// Takes apart what packedMarkExpression joined, relying only on the order of the texts. The term
// is not among them and is left empty for the caller to set.
Mark unpackMark(const std::wstring& value)
{
    constexpr std::size_t leading = 1 + std::size(packedTexts);
    auto texts = split(value, wchar_t{packingSeparator});
    // A value with too few texts, such as an empty one, is filled up with empty texts, so that the
    // fixed ones below can be taken without a check.
    texts.resize(std::max(texts.size(), leading));

    Mark mark;
    mark.course = {textBeforeParenthesis(texts.front()), textInParentheses(texts.front())};
    auto next = texts.begin() + 1;
    for (const auto& [column, text] : packedTexts)
        mark.*text = std::move(*next++);
    // The whole-number division gives the count of papers and ignores an empty piece after the
    // last separator. With two used slots there are 6 + 2 * 4 = 14 texts, or 15 with that piece,
    // and both (14 - 6) / 4 and (15 - 6) / 4 give 2.
    mark.course.papers.resize((texts.size() - leading) / std::size(paperColumns));
    for (auto& paper : mark.course.papers)
        for (const auto& column : paperColumns)
            paper.*column.text = std::move(*next++);
    return mark;
}

/// What the key of every mark of the course in the term starts with.
std::wstring markIdStart(const std::wstring& termID, const std::wstring& courseText)
{
    return termID + L" <" + courseText + L"> ";
}

/// With `kept`, as selectKept reads.
bool selectMarks(const Where& where, std::vector<Mark>& marks, std::wstring& error, const ReadOptions& options = {},
                 WritesAsRead* kept = nullptr)
{
    std::vector<TermMarkRow> rows;
    const bool read = kept ? marksTable.selectKept(where, rows, *kept, error, options)
                           : marksTable.select(where, rows, error, options);
    // Copies only the mark out of each row; the class details stored beside it are dropped. The
    // list is replaced even when the read failed, so callers must go by the result.
    marks.assign(rows.begin(), rows.end());
    for (auto& mark : marks)
        mark.course.papers = soundPapers(std::move(mark.course.papers));
    return read;
}

// Joins a mark to the details of its class for storing. A paper without a name is blanked as a
// whole, so no mark or total is stored in a slot that names no paper. The slot itself stays, and
// the papers after it keep their places.
TermMarkRow rowOf(const Mark& mark, const CClass::classDetails& ofClass)
{
    TermMarkRow row{mark, ofClass};
    for (auto& paper : row.course.papers)
        if (paper.name.empty())
            paper = {};
    return row;
}

// Looks up the details of all the classes in one call, asking for each class once however many
// marks share it. Rows are appended in the order of the marks, which insertMissingMarks needs to
// match results to records.
bool makeRows(const std::vector<Mark>& marks, std::vector<TermMarkRow>& rows, std::wstring& error)
{
    DistinctTexts classIDs;
    for (const auto& mark : marks)
        classIDs.add(mark.ClassID);
    CClass::DetailsById classes;
    if (!CClass::readClassDetails(classIDs.list(), classes, error))
        return false;
    for (const auto& mark : marks)
        rows.push_back(rowOf(mark, classes[mark.ClassID]));
    return true;
}

/// Readers pass over the slots without a complete paper, so the n-th paper of a record need not lie in the n-th slot.
/// This gives the stored slots with the marks dealt out to the complete ones; the others keep what they hold.
std::vector<MarkedPaper> withMarksOf(std::vector<MarkedPaper> papers, std::vector<MarkedPaper> slots)
{
    // Papers are matched by their order, not by name. With complete papers in slots 1 and 3 and
    // marks 40 and 55, slot 1 gets 40 and slot 3 gets 55, while slot 2 keeps what it holds. If the
    // record has fewer complete papers than the row, the marks of the remaining complete slots are
    // emptied; surplus ones are ignored.
    std::erase_if(papers, std::not_fn(isCompletePaper));
    auto next = papers.begin();
    for (auto& slot : slots)
        if (isCompletePaper(slot))
            slot.mark = next == papers.end() ? L"" : next++->mark;
    return slots;
}

/// What new marks are stored under: their term, class, course and student, and the student's place in the class.
Parents parentsOfNew(const std::vector<Mark>& marks)
{
    std::vector<StoredUnder> under;
    for (const Mark& mark : marks)
        under.push_back({mark.TermID, mark.ClassID, mark.course.courseID, mark.StudentID});
    return parentsOfNew(under);
}

/// What a refusal calls the mark.
std::wstring nameOf(const Mark& mark)
{
    return L"The Mark of " + mark.StudentID + L" in " + nameWithId(mark.course.courseName, mark.course.courseID);
}

/// Stores each of the rows where no row holds its key yet, all in one transaction, and only while what they are stored
/// under exists. `stored` tells of each whether it was stored.
bool insertWhereMissing(const std::vector<TermMarkRow>& rows, const Parents& parents, std::vector<bool>& stored,
                        std::wstring& error)
{
    // Every insert is followed at once by a query of changes(), which tells only of the latest
    // write. Three rows thus make six statements and give back three counts: 1 for a row that was
    // stored, 0 for one whose key was taken. Should the same key come twice in the list, the
    // second finds the row of the first and counts as not stored.
    std::vector<std::string> statements;
    for (const TermMarkRow& row : rows) {
        std::string insert;
        if (!marksTable.inserting(row, {}, Where::noneIn(marksTable.name(), marksTable.withKey(row.MarkID)), insert,
                                  error))
            return false;
        statements.push_back(std::move(insert));
        statements.push_back(buildValuesSql({Computed::changes()}));
    }
    Rows counts;
    if (!runUnder(parents, {&marksTable}, std::move(statements), counts, error))
        return false;
    // The counts are matched to the rows by position alone, so a different number of them cannot
    // be interpreted.
    if (counts.size() != rows.size())
        return fail(error, unexpectedResults);
    stored.clear();
    for (const Row& count : counts)
        stored.push_back(valueOf(count, "Value0") == L"1");
    return true;
}

/// A value of a mark that the user changed, with the text that the form opened on.
struct Change {
    std::string column;
    std::wstring before;
    std::wstring after;
    bool isNumber = false;
    // This counts the complete papers, while the column's name carries the slot. If the second
    // complete paper lies in the third slot, this is 1 and the column is "PaperMark03".
    std::optional<std::size_t> paper; ///< Of the mark's papers, for a paper's mark.

    /// Numbers are compared as numbers: the form shows "40.0" as it is read back, and takes "40" as it is typed.
    bool holds(const std::wstring& value, const std::wstring& text) const
    {
        // An empty text is never taken for a number, so clearing a mark of "0" counts as a change.
        return value == text || (isNumber && !value.empty() && !text.empty() && toDouble(value) == toDouble(text));
    }
};

// Gives slot numbers counted from 0. The n-th entry is the slot of the n-th paper in a mark whose
// incomplete papers were dropped.
std::vector<std::size_t> completeSlotsOf(const std::vector<MarkedPaper>& slots)
{
    std::vector<std::size_t> complete;
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
        if (isCompletePaper(slots[slot]))
            complete.push_back(slot);
    return complete;
}

/// Whether the slots hold the same papers, in the same order, however they lie.
bool samePapers(const std::vector<MarkedPaper>& slots, const std::vector<MarkedPaper>& others)
{
    // Only names and totals are compared. The marks are left out on purpose: another user may have
    // changed one, and that is judged value by value elsewhere.
    const auto papersOf = [](const std::vector<MarkedPaper>& in) {
        std::vector<std::pair<std::wstring, std::wstring>> papers;
        for (const std::size_t slot : completeSlotsOf(in))
            papers.emplace_back(in[slot].name, in[slot].total);
        return papers;
    };
    return papersOf(slots) == papersOf(others);
}

/// What the user changed from `opened` to `edited`, the papers' marks in the columns of the slots that hold them.
std::vector<Change> changesOf(const Mark& opened, const Mark& edited, const std::vector<MarkedPaper>& slots)
{
    // The column of a paper's mark depends on the slots handed in, so the same edit gives other
    // columns for a row whose papers have moved. That is why saveMarkChanges calls this again with
    // the slots as they are stored now.
    std::vector<Change> changes;
    for (const auto& [column, text] : {std::pair{"Comments", &Mark::Comments}, {"EffortRating", &Mark::EffortRating}})
        if (edited.*text != opened.*text)
            changes.push_back({column, opened.*text, edited.*text});
    const auto complete = completeSlotsOf(slots);
    const auto& before = opened.course.papers;
    const auto& after = edited.course.papers;
    // Stops at the shortest of the three lists, so a paper that any of them lacks is passed over
    // without a change.
    for (std::size_t paper = 0; paper < complete.size() && paper < before.size() && paper < after.size(); ++paper)
        if (Change change{paperMark.nameIn(complete[paper]), before[paper].mark, after[paper].mark, true, paper};
            !change.holds(change.before, change.after))
            changes.push_back(std::move(change));
    return changes;
}

/// The changes, with who made them and when.
ColumnValues valuesOf(const std::vector<Change>& changes, const Mark& edited)
{
    // The stamp is always among the values, so saving an edit that changes nothing still records
    // who saved and when.
    ColumnValues values{{"ModifiedBy", edited.ModifiedBy}, {"DateModified", edited.DateModified}};
    for (const Change& change : changes)
        values.push_back({change.column, change.after});
    return values;
}

// An empty value counts as no marks and succeeds without asking the database.
bool countMarks(const ColumnValue& condition, int& count, std::wstring& error)
{
    count = 0;
    return condition.value.empty() || marksTable.count({condition}, count, error);
}

} // namespace

Columns<TermMarkRow> markIdentityColumns()
{
    return {markKeyColumn<TermMarkRow>(), requiredIn<TermMarkRow>("Term", &Mark::TermID),
            required("Course", courseField()), studentAndClassDetailColumns<TermMarkRow>()};
}

// Lists the columns slot by slot: "PaperName01", "PaperMark01", "PaperTotal01", "PaperPerc01",
// then "PaperName02" and so on.
Columns<TermMarkRow> paperSlotColumns()
{
    Columns<TermMarkRow> columns;
    for (std::size_t slot = 0; slot < CMarks::maxPapers; ++slot)
        for (const auto& part : paperColumns)
            columns += column(part.nameIn(slot), part.type, paperField(slot, part.text));
    return columns;
}

// Inserts, updates and decoding all go by this one list of columns. It is built from the column
// descriptions above, which are constants known at compile time and so are ready before it is
// constructed.
const Table<TermMarkRow> marksTable{"Marks",
                                    "06",
                                    {
                                        markIdentityColumns(),
                                        commentAndStampColumns<TermMarkRow>(),
                                        requiredIn<TermMarkRow>("EffortRating", &Mark::EffortRating),
                                        spares("Other", 1, 3, ColumnType::required),
                                        paperSlotColumns(),
                                    }};

// Reads the class first, because its details are stored in the row. Without `storedMeanwhile`, a
// key that is taken gives the plain text that the mark exists.
bool CMarks::insertMarks(const mark& record, const Progress& progress, std::wstring& error)
{
    CClass::DetailsById classes;
    return CClass::readClassDetails({record.ClassID}, classes, error) &&
           insertMarksOfClass(record, classes[record.ClassID], progress, error);
}

bool CMarks::insertMarksOfClass(const mark& record, const CClass::classDetails& ofClass, const Progress& progress,
                                std::wstring& error, bool* storedMeanwhile, const Parents& besides)
{
    reportProgress(progress, {33, 66});
    std::vector<bool> stored;
    Parents parents = parentsOfNew({record});
    parents.insert(parents.end(), besides.begin(), besides.end());
    if (!insertWhereMissing({rowOf(record, ofClass)}, parents, stored, error))
        return false;
    // Set only once the statements have run. After an earlier failure it keeps the caller's value,
    // so the caller should give it one beforehand.
    if (storedMeanwhile)
        *storedMeanwhile = !stored.front();
    // A taken key is no database error, since the insert merely stored nothing, so it has to be
    // turned into a failure here. There is exactly one entry because one row was handed in.
    if (!stored.front())
        return fail(error, storedMeanwhile ? storedMeanwhileText(nameOf(record)) : markExists);
    reportProgress(progress, {100});
    return true;
}

// Here a taken key makes the insert itself fail, unlike in insertMissingMarks, and the database's
// error is replaced by the text that users know.
bool CMarks::insertAllMarks(const std::vector<mark>& records, std::wstring& error)
{
    std::vector<TermMarkRow> rows;
    if (!makeRows(records, rows, error))
        return false;
    if (marksTable.insertAllUnder(rows, parentsOfNew(records), error))
        return true;
    if (isDuplicateKeyError(error))
        error = markExists;
    return false;
}

bool CMarks::insertMissingMarks(const std::vector<mark>& records, std::vector<mark>& storedMeanwhile,
                                std::wstring& error, const Parents& besides)
{
    std::vector<TermMarkRow> rows;
    std::vector<bool> stored;
    Parents parents = parentsOfNew(records);
    parents.insert(parents.end(), besides.begin(), besides.end());
    // With no records nothing is run, and the call succeeds with an empty `storedMeanwhile`.
    if (!makeRows(records, rows, error) || (!records.empty() && !insertWhereMissing(rows, parents, stored, error)))
        return false;
    storedMeanwhile.clear();
    for (std::size_t index = 0; index < stored.size(); ++index)
        if (!stored[index])
            storedMeanwhile.push_back(records[index]);
    return true;
}

// Runs nothing itself: it adds to `writes`, and the caller runs the transaction. All the rows get
// the details of the one class given, whatever class ID a record carries.
bool CMarks::movingMarks(const std::vector<mark>& records, const CClass::classDetails& ofClass, WritesAsRead& writes,
                         std::wstring& error)
{
    std::vector<TermMarkRow> rows;
    for (const auto& record : records)
        rows.push_back(rowOf(record, ofClass));
    // The table is listed once, even when marks are both deleted and inserted in the same
    // transaction.
    if (!std::ranges::count(writes.tables, &marksTable))
        writes.tables.push_back(&marksTable);
    return marksTable.insertingAll(rows, writes.statements, error);
}

void CMarks::deletingMarks(const std::vector<std::wstring>& markIDs, WritesAsRead& writes)
{
    // No keys means that neither a table nor a statement is added.
    if (markIDs.empty())
        return;
    if (!std::ranges::count(writes.tables, &marksTable))
        writes.tables.push_back(&marksTable);
    writes.statements.push_back(buildDeleteSql(marksTable.name(), Where::in("MarkID", markIDs)));
}

// Succeeds also when there was no row to write. A caller that has to know uses
// updateMarksIfStored.
bool CMarks::updateMarks(const mark& record, const Progress& progress, std::wstring& error)
{
    Presence ignored{};
    return updateMarksIfStored(record, progress, ignored, error);
}

bool CMarks::updateMarksIfStored(const mark& record, const Progress& progress, Presence& stored, std::wstring& error)
{
    // Set first, so that a failure and an empty key both leave it telling of no row.
    stored = Presence::absent;
    if (record.MarkID.empty())
        return true;
    auto columns = editableMarkColumns();
    // The mark columns of all slots are written, but no names or totals, so an update cannot add,
    // rename or remove a paper.
    for (std::size_t slot = 0; slot < maxPapers; ++slot)
        columns.push_back(paperMark.nameIn(slot));
    reportSteps(progress, 1, columns.size(), columns.size() + 1);

    // Of the stored row, only which slots hold a complete paper matters, and what the others hold.
    ReadOptions slotsInUse{{"MarkID"}, MissingTable::isError};
    for (std::size_t slot = 0; slot < maxPapers; ++slot)
        for (const PaperColumn& part : {paperName, paperMark, paperTotal})
            slotsInUse.columns.push_back(part.nameIn(slot));
    std::optional<TermMarkRow> row;
    if (!marksTable.find(marksTable.withKey(record.MarkID), row, error, slotsInUse))
        return false;
    if (row) {
        // The class details of this row are empty. That does no harm because only the listed
        // columns are written, and the class details are not among them; adding them there would
        // blank what is stored.
        TermMarkRow changed{record};
        changed.course.papers = withMarksOf(record.course.papers, row->course.papers);
        if (!marksTable.update(changed, columns, error))
            return false;
        stored = Presence::present;
    }
    reportProgress(progress, {100});
    return true;
}

bool CMarks::saveMarkChanges(const mark& opened, const mark& edited, const std::vector<MarkedPaper>& slots,
                             const Progress& progress, std::wstring& error, EditClash<mark>* clash,
                             const Parents& besides)
{
    // Emptied at the start, so that a clash from an earlier attempt is not taken for one of this
    // save.
    if (clash)
        clash->fields.clear();
    // The mark's own row is among the parents, so a mark deleted meanwhile is refused by name and
    // not taken for an update that matched nothing.
    const Parent itself{&marksTable, edited.MarkID, nameOf(edited)};
    Parents parents{itself};
    parents.insert(parents.end(), besides.begin(), besides.end());
    const auto changes = changesOf(opened, edited, slots);
    reportSteps(progress, 1, changes.size() + 2, changes.size() + 3);

    // Most often nobody else has written the row since the form read it: then the changes go straight in.
    ColumnValues papersAsRead;
    // The names and totals of all slots are part of the condition. The update addresses marks by
    // slot, so it must miss the row if the papers have changed or moved since they were read.
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        papersAsRead.push_back({paperName.nameIn(slot), slots[slot].name});
        papersAsRead.push_back({paperTotal.nameIn(slot), slots[slot].total});
    }
    Where asRead{papersAsRead};
    // Only the values about to be overwritten must still read as before. Another user's change to
    // a different value does not stand in the way and is kept.
    for (const Change& change : changes)
        asRead = asRead && Where::asRead({change.column}, {toNarrow(change.before)});
    std::string update, reason;
    Rows rows;
    if (!buildUpdateSql(reason, marksTable.name(), {marksTable.keyColumn(), edited.MarkID}, valuesOf(changes, edited),
                        update, asRead))
        return fail(error, toWide(reason));
    if (!runUnder(parents, {&marksTable}, {update, buildValuesSql({Computed::changes()})}, rows, error))
        return false;
    // A count of 0 means that the row no longer matched what was read; it is not yet a refusal.
    const bool written = rows.size() == 1 && valueOf(rows.front(), "Value0") == L"1";

    // Otherwise the changes are made to the row as it is now: its papers may lie in other slots, and another user's
    // change of the same value refuses them.
    const auto applyChanges = [&](const Row& row, ColumnValues& values, std::wstring& refusal) {
        TermMarkRow stored;
        if (!marksTable.decode(row, stored, refusal))
            return false;
        // Worked out again from the slots stored now, since the columns found above may belong to
        // other papers.
        const auto changesNow = changesOf(opened, edited, stored.course.papers);
        if (!samePapers(stored.course.papers, slots))
            return fail(refusal, changedMeanwhileText(itself.name));
        mark reopened = opened;
        std::vector<FormField> clashes;
        // A value clashes only if it is neither what the form opened on nor what the user wants.
        // Opened on "40.0" and edited to "45", a stored "50.0" clashes, while "40.0" and "45.0" do
        // not.
        for (const Change& change : changesNow)
            if (const std::wstring now = valueOf(row, change.column);
                !change.holds(now, change.before) && !change.holds(now, change.after)) {
                clashes.push_back({change.column});
                // `reopened` takes the stored value in place of the one the form opened on. The
                // paper's index fits here because it counts the papers of the opened mark, not
                // slots.
                if (change.paper)
                    reopened.course.papers[*change.paper].mark = now;
                else
                    reopened.*(change.column == "Comments" ? &Mark::Comments : &Mark::EffortRating) = now;
            }
        if (!clashes.empty()) {
            if (clash)
                *clash = {std::move(clashes), std::move(reopened)};
            return fail(refusal, changedMeanwhileText(itself.name));
        }
        values = valuesOf(changesNow, edited);
        return true;
    };
    // Must include every column that applyChanges looks at: both texts that can change and what
    // decides whether a slot's paper is complete and the same.
    std::vector<std::string> columns{"Comments", "EffortRating"};
    for (std::size_t slot = 0; slot < maxPapers; ++slot)
        for (const PaperColumn& part : {paperName, paperMark, paperTotal})
            columns.push_back(part.nameIn(slot));
    if (!written &&
        !marksTable.changeAsStored(edited.MarkID, columns, applyChanges, goneText(itself), error, {}, nullptr, besides))
        return false;
    reportProgress(progress, {100});
    return true;
}

bool CMarks::deleteMarks(const std::wstring& markID, std::wstring& error)
{
    return marksTable.remove(markID, error);
}

bool CMarks::readMarksAsShown(const std::vector<std::wstring>& markIDs, std::map<std::wstring, Rows>& shown,
                              std::wstring& error)
{
    return marksTable.selectByKeys(markIDs, shown, error);
}

bool CMarks::deleteMarkAsShown(const std::wstring& markID, const Rows& shown, bool& kept, std::wstring& error,
                               const Parents& parents)
{
    Rows stored;
    const bool deleted = marksTable.removeAsRead(markID, shown, stored, error, parents);
    // Derived from the rows handed back and set after a failure too, so it means something only
    // when the call succeeded.
    kept = !stored.empty();
    return deleted;
}

bool CMarks::deleteAllMarks(const std::vector<std::wstring>& markIDs, std::wstring& error)
{
    // An empty list succeeds without a request.
    return markIDs.empty() || marksTable.removeAll(Where::in("MarkID", markIDs), error);
}

bool CMarks::readMark(const std::wstring& markID, mark& record, std::wstring& error)
{
    std::vector<MarkedPaper> slots;
    return readMarkWithSlots(markID, record, slots, error);
}

bool CMarks::readMarkWithSlots(const std::wstring& markID, mark& record, std::vector<MarkedPaper>& slots,
                               std::wstring& error)
{
    std::vector<TermMarkRow> found;
    // An empty key skips the query and succeeds with an emptied record and no slots.
    const bool read = markID.empty() || marksTable.select(marksTable.withKey(markID), found, error,
                                                          {.missingTable = MissingTable::isError});
    // Anything but exactly one row gives an emptied record, so a key stored twice reads like a key
    // without a mark.
    record = found.size() == 1 ? found.front() : mark{};
    // Taken from the row before incomplete papers are dropped, because an edit needs the slots in
    // their stored places.
    slots = found.size() == 1 ? found.front().course.papers : std::vector<MarkedPaper>{};
    record.course.papers = soundPapers(std::move(record.course.papers));
    return read;
}

bool CMarks::readMarksOfStudentInClass(const std::wstring& studentID, const std::wstring& classID,
                                       std::vector<mark>& records, std::wstring& error, WritesAsRead* kept)
{
    // Cleared before the check, so an empty ID succeeds with no records and `kept` as it was.
    records.clear();
    return studentID.empty() || classID.empty() ||
           selectMarks({{"StudentID", studentID}, {"ClassID", classID}}, records, error, {}, kept);
}

bool CMarks::readMarksOfTerm(const std::wstring& termID, const std::vector<std::wstring>& classIDs,
                             std::vector<mark>& records, std::wstring& error, const std::wstring& courseText)
{
    records.clear();
    const Where where =
        Where{{"Term", termID}} && Where::in("ClassID", classIDs) && Where::skippingEmpty({{"Course", courseText}});
    Rows rows;
    // Asks for a single column, the packed text, in place of all the columns of the row.
    if (!marksTable.selectRows(where, rows, error, {{packedMarkExpression() + " AS Mark"}}))
        return false;

    records.reserve(rows.size());
    // The term is not packed, so it is filled in from the argument.
    for (const Row& row : rows)
        records.emplace_back(unpackMark(valueOf(row, "Mark"))).TermID = termID;
    return true;
}

bool CMarks::readCourseOfClass(const std::wstring& termID, const std::wstring& classID, const std::wstring& courseText,
                               const std::wstring& shownStudentID, courseOfClass& course, std::wstring& error)
{
    course = {};
    // A table scan would cost as much as the whole school's marks. Each key of the course's marks in the term starts
    // with the same text, which ends in a space, and no other key lies between it and that text ending in "!".
    const std::wstring keyStart = markIdStart(termID, courseText);
    // The key range covers the course's marks in all classes, because the class comes last in a
    // key; the second condition narrows it to this class. For "T1" and "Music (MUS)" the range
    // runs from "T1 <Music (MUS)> " to "T1 <Music (MUS)>!", as "!" is the character right after
    // the space.
    const Where ofCourse = Where::range("MarkID", keyStart, keyStart.substr(0, keyStart.size() - 1) + L"!") &&
                           Where{{"Term", termID}, {"ClassID", classID}, {"Course", courseText}};
    // The texts are joined with nothing between them, because each brings its own separator at the
    // end.
    const std::string marked =
        "(SELECT group_concat(" + packed("StudentID") + ", '') from " + marksTable.name() + ofCourse.clause() + ")";
    const std::wstring shownMarkID =
        shownStudentID.empty() ? L"" : makeMarkId(termID, courseText, shownStudentID, classID);
    const std::string classes = CClass::getClassTableName();

    // The row of the class, with the shown mark's columns beside it: empty ones when the student has no mark. Joined
    // to the table itself, the mark's row is not copied first.
    Rows rows;
    // The condition on the shown mark belongs to the join. In the final condition it would remove
    // the class's row whenever the student has no mark, and the class would seem to be gone.
    if (std::string reason; !executeQuery(
            rows, reason,
            "SELECT Shown.*, " + classes + ".StudentCourses AS ClassStudentCourses, " + marked +
                " AS MarkedStudents from " + classes + " LEFT JOIN " + marksTable.name() + " AS Shown" +
                Where{{"Shown.MarkID", shownMarkID}}.joining() + Where{{classes + ".ClassID", classID}}.clause()))
        return fail(error, toWide(reason));
    // The class ID alone decides how many rows come back, so none means that the class no longer
    // exists.
    if (rows.size() != 1)
        return fail(error, rows.empty() ? goneText(CClass::asParent(classID)) : unexpectedResults);
    const Row& row = rows.front();

    if (const std::wstring text = valueOf(row, "ClassStudentCourses");
        !text.empty() && !CClass::loadStudentCourses(course.studentCourses, text, error))
        return false;
    // The separator after the last student leaves an empty piece, which is no student and is
    // passed over.
    for (auto& studentID : split(valueOf(row, "MarkedStudents"), wchar_t{packingSeparator}))
        if (!studentID.empty())
            course.markedStudentIDs.insert(std::move(studentID));
    // An empty key shows that the join found no mark. `shown` then stays as it was emptied at the
    // start, and nothing is decoded.
    if (TermMarkRow stored; !valueOf(row, "MarkID").empty()) {
        if (!marksTable.decode(row, stored, error))
            return false;
        course.shown = stored;
        course.shown.course.papers = soundPapers(std::move(course.shown.course.papers));
    }
    return true;
}

bool CMarks::checkMarkExists(const std::wstring& markID, Presence& presence, std::wstring& error)
{
    return marksTable.probeKey(markID, presence, error);
}

bool CMarks::countMarksOfClass(const std::wstring& classID, int& count, std::wstring& error)
{
    return countMarks({"ClassID", classID}, count, error);
}

bool CMarks::countMarksOfTerm(const std::wstring& termID, int& count, std::wstring& error)
{
    return countMarks({"Term", termID}, count, error);
}

RowsOf CMarks::marksOfClass(const std::wstring& classID)
{
    // Runs no query; it only names the table and the condition by which the rows can be found.
    return {&marksTable, {{"ClassID", classID}}};
}

RowsOf CMarks::marksOfTerm(const std::wstring& termID)
{
    return {&marksTable, {{"Term", termID}}};
}

std::wstring makeMarkId(const std::wstring& termID, const std::wstring& courseText, const std::wstring& studentID,
                        const std::wstring& classID)
{
    // For example "T1 <Music (MUS)> S1 <C1>". Stored marks are found by this exact text, and
    // readCourseOfClass relies on its start, so a change of the form would cut off the marks
    // already stored.
    return markIdStart(termID, courseText) + studentID + L" <" + classID + L">";
}

std::vector<MarkedPaper> soundPapers(std::vector<MarkedPaper> papers)
{
    // Incomplete papers go first, so the weights are judged on the complete ones alone. The
    // remaining papers close up, which is why their places no longer tell their slots.
    std::erase_if(papers, std::not_fn(isCompletePaper));
    clearUnsoundWeights(papers);
    return papers;
}
