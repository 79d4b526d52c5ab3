/*
 * Stores schemes of work in three tables: templates, weekly entries and covers. Entries and covers
 * belong to a scheme, named by its term, class and course, and share the function templates that
 * read, count and store such items. A new entry is refused if its week is taken, and a new cover
 * if the scheme has one; an entry's update checks the week again when it changes. Updates hand
 * over the record as opened and as edited. A delete from a list takes two calls: one reads the
 * rows as shown, the other hands them back, so that a row changed since is kept.
 */
#include "Trelna/tables/schemes_of_work.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/stamp_columns.h"
#include "Trelna/tables/common/table.h"
#include "Trelna/tables/stored_under.h"

#include <algorithm>
#include <map>

// The order of the arguments is the order in the archive, for writing and reading alike. Changing
// it, here or in the two functions below, would make lists already stored read back wrongly.
template <class Archive>
void serialize(Archive& archive, CSchemeOfWorkTemplate::templateField& field)
{
    archive(field.fieldName, field.fieldDescription);
}

template <class Archive>
void serialize(Archive& archive, SchemeContent& data)
{
    archive(data.contentType, data.content);
}

// The content in field.data goes through the serialize of SchemeContent, so a change there also
// changes what is stored for entries.
template <class Archive>
void serialize(Archive& archive, CSchemeOfWorkEntry::schemeOfWorkEntry& field)
{
    archive(field.fieldName, field.fieldDescription, field.data);
}

namespace {

using Template = CSchemeOfWorkTemplate::schemeOfWorkTemplate;
using Entry = CSchemeOfWorkEntry::weekEntry;
using Cover = CSchemeOfWorkCover::schemeOfWorkCover;

// The fields of a template are not rows of their own: the whole list is packed into FieldsList,
// and is read and written as one value.
const Table<Template> templateTable{"SchemeOfWorkTemplate",
                                    "01",
                                    {
                                        key("TemplateID", &Template::templateID),
                                        required("TemplateDescription", &Template::templateDescription),
                                        required("Title", &Template::title),
                                        required("TitleDescription", &Template::titleDescription),
                                        required("FieldsList", storedList(&Template::fields)),
                                        spares("Other", 1, 8),
                                    }};

/// The tables of entries and covers differ only in their key and their content.
template <class Item>
Table<Item> itemTable(const std::string& baseName, const Columns<Item>& keyColumn, const Columns<Item>& contentColumns)
{
    using Member = std::wstring Item::*;
    // If Item inherits a field, &Item::year is a pointer to a member of the base class. Member
    // turns it into a pointer to a member of Item, so that the column is deduced for the right
    // record type.
    return {baseName,
            "01",
            {
                keyColumn,
                required("Year", Member{&Item::year}),
                required("TermID", Member{&Item::termID}),
                required("ProgrammeID", Member{&Item::programmeID}),
                required("StreamID", Member{&Item::streamID}),
                required("ClassID", Member{&Item::classID}),
                optional("CourseID", Member{&Item::courseID}),
                optional("TemplateID", Member{&Item::templateID}),
                contentColumns,
                stampColumns<Item>(),
                spares("Other", 1, 5),
            }};
}

// Dates, week and content are optional columns, so an entry can be stored without a week. Such an
// entry takes no part in the rule of one entry per week.
const auto entryTable = itemTable<Entry>("SchemeOfWorkEntry", key("EntryID", &Entry::entryID),
                                         {
                                             optional("StartDate", &Entry::startDate),
                                             optional("EndDate", &Entry::endDate),
                                             optional("WeekNumber", &Entry::weekNumber),
                                             optional("EntryData", storedList(&Entry::entryData)),
                                         });

const auto coverTable = itemTable<Cover>("SchemeOfWorkCover", key("CoverID", &Cover::coverID),
                                         optional("CoverData", storedList(&Cover::data)));

/// What an editor may change once the entry or the cover is stored.
const std::vector<std::string> editedEntryColumns{"StartDate", "EndDate",    "WeekNumber",
                                                  "EntryData", "ModifiedBy", "DateModified"};
// The key, the term, the class and the course are in neither list: an edit does not move an item
// to another scheme.
const std::vector<std::string> editedCoverColumns{"CoverData", "ModifiedBy", "DateModified"};
// Passed to saveStoredUnder apart from the editor's fields, since these columns tell who made an
// edit and when, and are not something the user edits.
const std::vector<std::string> editStamps{"ModifiedBy", "DateModified"};

// Unless term, class and course are all given, the result is an empty list and true, without a
// request. Leaving out a blank part of the condition instead would read items of other schemes.
// The caller can narrow the rows with further, for instance to one week.
template <class Item>
bool readItemsOfScheme(const Table<Item>& table, const std::wstring& termID, const std::wstring& classID,
                       const std::wstring& courseID, std::vector<Item>& items, std::wstring& error,
                       const Where& further = {})
{
    items.clear();
    if (termID.empty() || classID.empty() || courseID.empty())
        return true;
    const Where ofScheme{{"TermID", termID}, {"ClassID", classID}, {"CourseID", courseID}};
    return table.select(ofScheme && further, items, error);
}

/// Whether the scheme has an item that meets the condition, other than the one with the key `besides`.
template <class Item>
bool countItemsOfScheme(const Table<Item>& table, const std::wstring& termID, const std::wstring& classID,
                        const std::wstring& courseID, const Where& further, const std::wstring& besides, bool& exists,
                        std::wstring& error)
{
    exists = false;
    if (termID.empty() || classID.empty() || courseID.empty())
        return true;
    int count = 0;
    const Where ofScheme{{"TermID", termID}, {"ClassID", classID}, {"CourseID", courseID}};
    // An empty besides excludes nothing. An editor passes the ID of the item it has open, so that
    // the item is not found to be in its own way.
    const Where others = besides.empty() ? Where{} : Where::except({table.keyColumn(), besides});
    // A missing table is to be taken as an empty one here, so the answer is then that no such item
    // exists.
    if (!table.count(ofScheme && further && others, count, error, MissingTable::isEmpty))
        return false;
    exists = count > 0;
    return true;
}

/// The rows of the item's scheme that may not hold another such item: every one of the scheme, or those of its week.
/// A scheme that is not fully named has none, and neither has an entry without a week.
template <class Item>
Where sameOfScheme(const Item& item, const Where& further = {})
{
    // A list of no values matches no row. An empty Where would do the opposite: it sets no
    // condition, and every row would stand in the way of the new item.
    if (item.termID.empty() || item.classID.empty() || item.courseID.empty())
        return Where::in("TermID", {});
    return Where{{"TermID", item.termID}, {"ClassID", item.classID}, {"CourseID", item.courseID}} && further;
}

/// Stores a new item of a scheme where the scheme holds no other that it may not, checked as it is stored.
template <class Item>
bool storeAlone(const Table<Item>& table, Item& record, const std::vector<std::string>& edited,
                const std::string& keyColumn, const Where& same, const std::wstring& refusal, Item* other,
                const Parents& also, std::wstring& error)
{
    // There are three outcomes. A false from storeOnceAlone is a failed request with its own error
    // text; true with no others means the item is stored; true with others means that it was
    // refused because of them, and the caller gets the refusal text.
    std::vector<Item> others;
    // The item is stored under its term, class and course, joined by whatever further parents the
    // caller's own data rests on.
    Parents parents = parentsOf({{record.termID, record.classID, record.courseID}});
    parents.insert(parents.end(), also.begin(), also.end());
    if (!table.storeOnceAlone(record, {}, edited, {keyColumn}, same, record, others, error, parents))
        return false;
    if (others.empty())
        return true;
    // The first of the rows in the way is enough to show the user; a null pointer means that the
    // caller does not want it.
    if (other)
        *other = others.front();
    return fail(error, refusal);
}

/// The rows of the entry's scheme, other than the entry itself, that have its week; none for an entry without a week.
Where othersOfWeek(const Entry& entry)
{
    // For an entry E1 of week 3 this gives the rows of the same term, class and course with week
    // 3, except E1 itself. The update uses it both to guard the write and to find the entry that
    // blocked it.
    const Where week = entry.weekNumber.empty() ? Where::in("WeekNumber", {}) : Where{{"WeekNumber", entry.weekNumber}};
    return sameOfScheme(entry, week) && Where::except({"EntryID", entry.entryID});
}

// Worded as the beginning of a sentence, since deletedText goes on with "no longer exists".
std::wstring entryName(const std::wstring& entryID)
{
    return L"The Scheme Entry " + entryID;
}

std::wstring coverName(const std::wstring& coverID)
{
    return L"The Scheme Cover " + coverID;
}

/// What a reader tells of a record that another user deleted since the list showed it.
std::wstring deletedText(const std::wstring& name)
{
    return name + L" no longer exists: another user deleted it meanwhile. Refresh the list to see what is stored.";
}

// Keeps the raw rows, not a decoded record, because removeAsShown later compares them with what is
// stored. A key that is not found gives empty rows and true, which removeAsShown takes as nothing
// to delete.
bool readAsShown(const RawTable& table, const std::wstring& key, Rows& shown, std::wstring& error)
{
    std::map<std::wstring, Rows> rows;
    if (!table.selectByKeys({key}, rows, error))
        return false;
    shown = rows.contains(key) ? rows.at(key) : Rows{};
    return true;
}

/// Nothing shown is nothing to delete: the record is gone already.
bool removeAsShown(const RawTable& table, const std::wstring& key, const Rows& shown, bool& kept, std::wstring& error)
{
    Rows stored;
    kept = false;
    if (shown.empty())
        return true;
    // The row goes only if it still equals the one shown. Otherwise stored comes back with the
    // present row, and kept becomes true while the result is true as well, so callers have to look
    // at both.
    if (!table.removeAsRead(key, shown, stored, error))
        return false;
    kept = !stored.empty();
    return true;
}

/// The dates and the week of an entry: one field of its editor.
const FormField spanField{"StartDate", "EndDate", "WeekNumber"};

} // namespace

// The templateID given replaces the one in the record, and an empty one sends nothing. When the
// insert fails, storedBefore has the last word: it decides, from the record and the kind of
// sending, whether the template counts as stored after all.
bool CSchemeOfWorkTemplate::insertSchemeOfWorkTemplate(const std::wstring& templateID, Template record,
                                                       std::wstring& error, Sending sending)
{
    record.templateID = templateID;
    return templateID.empty() || templateTable.insert(record, error) ||
           templateTable.storedBefore(record, sending, error);
}

// An empty ID gives a blank template and true. The readers of entries and covers differ here: with
// an empty ID they leave the caller's record as it is.
bool CSchemeOfWorkTemplate::readSchemeOfWorkTemplate(const std::wstring& templateID, Template& record,
                                                     std::wstring& error)
{
    Template stored;
    const bool read = templateID.empty() || templateTable.readOne(templateTable.withKey(templateID), stored, error);
    record = std::move(stored); // only now: the ID may be the record's own
    return read;
}

// Sets no condition, so the IDs of all templates are given.
bool CSchemeOfWorkTemplate::readSchemeOfWorkTemplateIds(std::vector<std::wstring>& templateIDs, std::wstring& error)
{
    return templateTable.selectColumn("TemplateID", {}, templateIDs, error);
}

bool CSchemeOfWorkTemplate::probeSchemeOfWorkTemplate(const std::wstring& templateID, Presence& presence,
                                                      std::wstring& error)
{
    return templateTable.probeKey(templateID, presence, error);
}

std::wstring CSchemeOfWorkEntry::makeEntryId()
{
    return makeRecordId(L"SCHENT-");
}

// The ID is written into the caller's record before anything is sent, so it is there even when the
// insert is refused. Passing an ID keeps the key the same when the caller tries again; an empty
// one gets a fresh key each time.
bool CSchemeOfWorkEntry::insertSchemeOfWorkEntry(Entry& record, const std::wstring& entryID, std::wstring& error,
                                                 Entry* other, const Parents& also)
{
    record.entryID = entryID.empty() ? makeEntryId() : entryID;
    // A new entry of week 3 is refused if its scheme already has a week 3. One without a week gets
    // a condition that no row meets, so it can be added beside any others.
    const Where week =
        record.weekNumber.empty() ? Where::in("WeekNumber", {}) : Where{{"WeekNumber", record.weekNumber}};
    return storeAlone(entryTable, record, editedEntryColumns, "EntryID", sameOfScheme(record, week), weekTaken, other,
                      also, error);
}

// The week is checked only if it changed: from 3 to 4 adds the guard, while an edit of the text
// alone does not, and so cannot be refused over the week. Clearing the week adds a guard that no
// row can break.
bool CSchemeOfWorkEntry::updateSchemeOfWorkEntry(const Entry& opened, const Entry& edited, const Progress& progress,
                                                 std::wstring& error, EditClash<Entry>* clash, Entry* other,
                                                 const Parents& also)
{
    reportSteps(progress, 1, 7, 7);
    Parents parents = also;
    // Counted after the write, in its transaction: the entry's own row is then the only one of its week.
    if (edited.weekNumber != opened.weekNumber)
        parents.push_back({&entryTable,
                           edited.entryID,
                           entryName(edited.entryID),
                           {},
                           weekTaken,
                           Where::noneIn(entryTable.name(), othersOfWeek(edited))});
    // Both dates and the week form one field, the content another. A clash is thus judged for the
    // span as a whole, so that one user's start date is not combined with another's week.
    if (saveStoredUnder(entryTable, opened, edited, {spanField, {"EntryData"}}, editStamps, entryName(edited.entryID),
                        {edited.termID, edited.classID, edited.courseID}, error, clash, parents))
        return true;
    // The save gives only a text, so comparing it with weekTaken is how this refusal is told from
    // other failures. The blocking entry is read afterwards and may be gone by then; other then
    // stays as it was.
    if (std::vector<Entry> others; other && error == weekTaken) {
        // A separate text, so that a failure of this extra read does not replace the weekTaken
        // message in error.
        std::wstring reason;
        if (entryTable.select(othersOfWeek(edited), others, reason) && !others.empty())
            *other = others.front();
    }
    return false;
}

// To be passed in also when an entry is saved. Besides the term itself, it demands that the term's
// first and last day are still those the caller worked with, because dates and weeks reckoned from
// an older start would no longer fit.
Parent CSchemeOfWorkEntry::termOfSpan(const CTerm::term& term)
{
    Parent parent = CTerm::asParent(term.termID);
    parent.holding = Where{{"TermStart", term.termStart}, {"TermEnd", term.termEnd}};
    parent.gone = termChanged(term.termID);
    return parent;
}

std::wstring CSchemeOfWorkEntry::termChanged(const std::wstring& termID)
{
    return L"Another user changed the dates of the Term/Semester " + termID +
           L" meanwhile, from whose first day the weeks are counted. Nothing is saved: please look at the entry's "
           L"dates again.";
}

// Deletes whatever is stored under the ID, including changes the user has not seen. Where the user
// chose from a list, the pair below is the one that notices them.
bool CSchemeOfWorkEntry::deleteSchemeOfWorkEntry(const std::wstring& entryID, std::wstring& error)
{
    return entryTable.remove(entryID, error);
}

// Call this when the entry is shown, and keep the rows for deleteSchemeOfWorkEntryAsShown. Reading
// them only just before the delete would hide a change made in between.
bool CSchemeOfWorkEntry::readSchemeOfWorkEntryAsShown(const std::wstring& entryID, Rows& shown, std::wstring& error)
{
    return readAsShown(entryTable, entryID, shown, error);
}

bool CSchemeOfWorkEntry::deleteSchemeOfWorkEntryAsShown(const std::wstring& entryID, const Rows& shown, bool& kept,
                                                        std::wstring& error)
{
    return removeAsShown(entryTable, entryID, shown, kept, error);
}

// If the entry is gone, the error says that another user deleted it, because the ID is expected to
// come from a list shown earlier.
bool CSchemeOfWorkEntry::readSchemeOfWorkEntry(const std::wstring& entryID, Entry& record, std::wstring& error)
{
    return entryID.empty() ||
           entryTable.readOne(entryTable.withKey(entryID), record, error, {}, deletedText(entryName(entryID)));
}

bool CSchemeOfWorkEntry::readSchemeOfWorkEntryList(const std::wstring& termID, const std::wstring& classID,
                                                   const std::wstring& courseID, std::vector<Entry>& entries,
                                                   std::wstring& error)
{
    return readItemsOfScheme(entryTable, termID, classID, courseID, entries, error);
}

// Asks for four columns only, which is enough to list or order the weeks. The entries are not
// whole records: the content is not read, so they must not be handed to an update.
bool CSchemeOfWorkEntry::readSchemeOfWorkEntryKeys(const std::wstring& termID, const std::wstring& classID,
                                                   const std::wstring& courseID, std::vector<Entry>& entries,
                                                   std::wstring& error)
{
    entries.clear();
    if (termID.empty() || classID.empty() || courseID.empty())
        return true;
    const Where ofScheme{{"TermID", termID}, {"ClassID", classID}, {"CourseID", courseID}};
    return entryTable.select(
        ofScheme, entries, error,
        {.columns = {"EntryID", "StartDate", "EndDate", "WeekNumber"}, .missingTable = MissingTable::isEmpty});
}

bool CSchemeOfWorkEntry::readSchemeOfWorkEntries(const std::vector<std::wstring>& entryIDs, std::vector<Entry>& entries,
                                                 std::wstring& error)
{
    entries.clear();
    if (entryIDs.empty())
        return true;
    std::vector<Entry> stored;
    if (!entryTable.select(Where::in("EntryID", entryIDs), stored, error))
        return false;
    // Gives the entries in the order asked for, whatever order the table returns. Asking for E2,
    // E1, E3 with only E1 and E2 stored gives E2, E1: a missing entry is left out without an
    // error, so the result can be shorter than the list of IDs.
    for (const auto& entryID : entryIDs)
        if (const auto found = std::ranges::find(stored, entryID, &Entry::entryID); found != stored.end())
            entries.push_back(*found);
    return true;
}

// An early answer for the editor only, since another user may take the week right after it. The
// checks made while storing, in the insert and the update, are what keep weeks apart.
bool CSchemeOfWorkEntry::hasSchemeOfWorkEntryOfWeek(const std::wstring& termID, const std::wstring& classID,
                                                    const std::wstring& courseID, const std::wstring& weekNumber,
                                                    bool& exists, std::wstring& error, const std::wstring& besides)
{
    exists = false;
    return weekNumber.empty() || countItemsOfScheme(entryTable, termID, classID, courseID, {{"WeekNumber", weekNumber}},
                                                    besides, exists, error);
}

bool CSchemeOfWorkEntry::readSchemeOfWorkEntriesOfWeek(const std::wstring& termID, const std::wstring& classID,
                                                       const std::wstring& courseID, const std::wstring& weekNumber,
                                                       std::vector<Entry>& entries, std::wstring& error)
{
    // Cleared here too, because an empty week returns before readItemsOfScheme gets to do it.
    entries.clear();
    return weekNumber.empty() ||
           readItemsOfScheme(entryTable, termID, classID, courseID, entries, error, {{"WeekNumber", weekNumber}});
}

std::wstring CSchemeOfWorkCover::makeCoverId()
{
    return makeRecordId(L"SCHCVR-");
}

// No week narrows the condition, so any cover already stored for the same term, class and course
// refuses the new one, whatever its content.
bool CSchemeOfWorkCover::insertSchemeOfWorkCover(Cover& record, const std::wstring& coverID, std::wstring& error,
                                                 Cover* other, const Parents& also)
{
    record.coverID = coverID.empty() ? makeCoverId() : coverID;
    return storeAlone(coverTable, record, editedCoverColumns, "CoverID", sameOfScheme(record),
                      L"A cover with these parameters already exists", other, also, error);
}

// Needs no check for a second cover: CoverData is the only field handed over as edited, so the
// cover stays in the scheme it was inserted for.
bool CSchemeOfWorkCover::updateSchemeOfWorkCover(const Cover& opened, const Cover& edited, const Progress& progress,
                                                 std::wstring& error, EditClash<Cover>* clash, const Parents& also)
{
    reportSteps(progress, 1, 4, 4);
    return saveStoredUnder(coverTable, opened, edited, {{"CoverData"}}, editStamps, coverName(edited.coverID),
                           {edited.termID, edited.classID, edited.courseID}, error, clash, also);
}

bool CSchemeOfWorkCover::deleteSchemeOfWorkCover(const std::wstring& coverID, std::wstring& error)
{
    return coverTable.remove(coverID, error);
}

bool CSchemeOfWorkCover::readSchemeOfWorkCoverAsShown(const std::wstring& coverID, Rows& shown, std::wstring& error)
{
    return readAsShown(coverTable, coverID, shown, error);
}

// A true result with kept set means that the cover was changed since it was shown and is still
// stored; the caller should then show it anew.
bool CSchemeOfWorkCover::deleteSchemeOfWorkCoverAsShown(const std::wstring& coverID, const Rows& shown, bool& kept,
                                                        std::wstring& error)
{
    return removeAsShown(coverTable, coverID, shown, kept, error);
}

bool CSchemeOfWorkCover::readSchemeOfWorkCover(const std::wstring& coverID, Cover& record, std::wstring& error)
{
    return coverID.empty() ||
           coverTable.readOne(coverTable.withKey(coverID), record, error, {}, deletedText(coverName(coverID)));
}

bool CSchemeOfWorkCover::readSchemeOfWorkCoverList(const std::wstring& termID, const std::wstring& classID,
                                                   const std::wstring& courseID, std::vector<Cover>& covers,
                                                   std::wstring& error)
{
    return readItemsOfScheme(coverTable, termID, classID, courseID, covers, error);
}

// Reads the key column alone, which spares loading the cover data where only the IDs are needed.
bool CSchemeOfWorkCover::readSchemeOfWorkCoverIds(const std::wstring& termID, const std::wstring& classID,
                                                  const std::wstring& courseID, std::vector<std::wstring>& coverIDs,
                                                  std::wstring& error)
{
    coverIDs.clear();
    if (termID.empty() || classID.empty() || courseID.empty())
        return true;
    const Where ofScheme{{"TermID", termID}, {"ClassID", classID}, {"CourseID", courseID}};
    return coverTable.selectColumn("CoverID", ofScheme, coverIDs, error, MissingTable::isEmpty);
}

// With besides empty, it tells whether the scheme has a cover at all; with a cover's ID, whether
// it has another one.
bool CSchemeOfWorkCover::hasSchemeOfWorkCover(const std::wstring& termID, const std::wstring& classID,
                                              const std::wstring& courseID, bool& exists, std::wstring& error,
                                              const std::wstring& besides)
{
    return countItemsOfScheme(coverTable, termID, classID, courseID, {}, besides, exists, error);
}
