/*
 * Keeps two writers' comments on a student in one row, so that one can be saved without
 * overwriting the other. A constant group for each writer ties five record fields to their
 * columns, and saving goes through the group of the writer at hand. A single save inserts a row if
 * none is there and otherwise changes the stored one, after comparing it with what the form opened
 * on. The head's batch is gathered as statements and run together under the parents it needs. Rows
 * of the older table get their separate ids by splitting the key.
 */
#include "Trelna/tables/marks/term_comments.h"

#include "Trelna/tables/common/upgrade.h"
#include "Trelna/tables/stored_under.h"
#include "platform/system/dates.h"

#include <algorithm>
#include <iterator>

namespace {

using Comments = CStudentTermMarkComments::termComments;

/// The five columns of one writer's comment.
struct Group {
    // Starts the column names: "SchoolHead" gives SchoolHeadComments, SchoolHeadDateCreated and so
    // on.
    std::string prefix;
    // Pointers to members let the same code read and write either writer's fields in any record.
    std::wstring Comments::*comment;
    std::wstring Comments::*createdBy;
    std::wstring Comments::*dateCreated;
    std::wstring Comments::*modifiedBy;
    std::wstring Comments::*dateModified;
    const wchar_t* title; ///< Whose comment, as the user calls it.

    // Both the current and the 01 layout are built from this list, so a column added here would
    // also be expected in the old table.
    Columns<Comments> columns() const
    {
        return {required(prefix + "Comments", comment), required(prefix + "CreatedBy", createdBy),
                required(prefix + "DateCreated", dateCreated), required(prefix + "ModifiedBy", modifiedBy),
                required(prefix + "DateModified", dateModified)};
    }

    /// Of the last writing, and of the first.
    ColumnValues lastWriting(const Comments& record) const
    {
        return {{prefix + "Comments", record.*comment},
                {prefix + "ModifiedBy", record.*modifiedBy},
                {prefix + "DateModified", record.*dateModified}};
    }

    ColumnValues firstWriting(const Comments& record) const
    {
        return {{prefix + "CreatedBy", record.*createdBy}, {prefix + "DateCreated", record.*dateCreated}};
    }

    // Taken from columns() so that the two can't drift apart. A save reads these columns, and a
    // clash reports them as its fields.
    std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const auto& column : columns())
            names.push_back(column.schema.name);
        return names;
    }
};

const Group classInstructor{"ClassInstructor",
                            &Comments::ClassInstructorComments,
                            &Comments::ClassInstructorCreatedBy,
                            &Comments::ClassInstructorDateCreated,
                            &Comments::ClassInstructorModifiedBy,
                            &Comments::ClassInstructorDateModified,
                            L"Class Instructor's"};

const Group schoolHead{"SchoolHead",
                       &Comments::SchoolHeadComments,
                       &Comments::SchoolHeadCreatedBy,
                       &Comments::SchoolHeadDateCreated,
                       &Comments::SchoolHeadModifiedBy,
                       &Comments::SchoolHeadDateModified,
                       L"Head's"};

const Group& groupOf(CStudentTermMarkComments::Writer writer)
{
    return writer == CStudentTermMarkComments::Writer::classInstructor ? classInstructor : schoolHead;
}

// Objects at this level are initialised in the order they are defined in, so these must stay below
// the two groups and above the tables that copy them.
const Columns<Comments> classInstructorColumns = classInstructor.columns();
const Columns<Comments> schoolHeadColumns = schoolHead.columns();

// The term, student and class repeat what the key holds, so that rows can be selected by them
// without taking keys apart.
const Table<Comments> commentsTable{"StudentTermMarkComments",
                                    "02",
                                    {
                                        key("MarkID", &Comments::MarkID),
                                        required("TermID", &Comments::TermID),
                                        required("StudentID", &Comments::StudentID),
                                        required("ClassID", &Comments::ClassID),
                                        classInstructorColumns,
                                        required("ClassInstructorOther", Field<Comments>{}),
                                        schoolHeadColumns,
                                        required("SchoolHeadOther", Field<Comments>{}),
                                        spares("Other", 1, 3, ColumnType::required),
                                    }};

const Table<Comments> oldCommentsTable{
    "StudentTermMarkComments", "01", {key("MarkID", &Comments::MarkID), classInstructorColumns, schoolHeadColumns}};

// Both the making and the splitting of keys use these, so changing one would make new keys differ
// from those already stored. Term T1, student S7 and class C3 give "T1 <S7> C3".
constexpr const wchar_t* beforeStudent = L" <";
constexpr const wchar_t* afterStudent = L"> ";

/// Removes the text up to the separator, and the separator. Takes nothing when there is none.
std::wstring takeUpTo(std::wstring_view separator, std::wstring& rest)
{
    const auto found = rest.find(separator);
    // Here `rest` stays whole, so the caller's next step still sees the full text.
    if (found == rest.npos)
        return {};
    std::wstring taken = rest.substr(0, found);
    rest.erase(0, found + separator.size());
    return taken;
}

/// The old table has the term, the student and the class only inside its key.
Comments parseTermCommentsId(Comments record)
{
    // The order of the calls matters, as each shortens `rest`: from "T1 <S7> C3" the first takes
    // T1 and leaves "S7> C3", the second takes S7 and leaves C3 for the class.
    std::wstring rest = record.MarkID;
    record.TermID = takeUpTo(beforeStudent, rest);
    record.StudentID = takeUpTo(afterStudent, rest);
    record.ClassID = rest;
    return record;
}

/// What the comments are stored under; new ones, also the student's place in the class.
Parents parentsOfComments(const std::vector<Comments>& records, bool areNew = false)
{
    std::vector<StoredUnder> under;
    for (const Comments& record : records)
        under.push_back({record.TermID, record.ClassID, {}, record.StudentID});
    return areNew ? parentsOfNew(under) : parentsOf(under);
}

void addTable(WritesAsRead& writes)
{
    // Several calls may add to the same batch, which should list the table once.
    if (!std::ranges::count(writes.tables, &commentsTable))
        writes.tables.push_back(&commentsTable);
}

/// The student's row itself, which an edit of it needs.
Parent asParent(const Comments& record)
{
    return {&commentsTable, record.MarkID, L"The Comments of " + record.StudentID};
}

/// Stores the row where there is none with its key yet, and tells whether it did. Only while its parents exist.
bool insertIfAbsent(const Comments& record, const Parents& parents, bool& inserted, std::wstring& error)
{
    // The condition is part of the insert itself, so no other user can store the row between a
    // check and the write. The second statement then asks how many rows the insert changed.
    std::string insert;
    Rows rows;
    if (!commentsTable.inserting(record, {}, Where::noneIn(commentsTable.name(), commentsTable.withKey(record.MarkID)),
                                 insert, error) ||
        !runUnder(parents, {&commentsTable}, {insert, buildValuesSql({Computed::changes()})}, rows, error))
        return false;
    // A count of 0 means that the key was already there. That is no error: the function still
    // returns true, and the caller decides what to do with the existing row.
    inserted = rows.size() == 1 && valueOf(rows.front(), "Value0") == L"1";
    return true;
}

/// The statements that write the head's comment into the record's row, if it is there; the first writing's stamps only
/// where the row has none yet.
bool writingHeadComment(const Comments& record, std::vector<std::string>& statements, std::wstring& error)
{
    // The first update replaces the comment and the modified stamps; the second sets the created
    // stamps under the condition that SchoolHeadDateCreated is still empty. On failure the list
    // may hold an unfinished statement, so the callers give up the whole batch.
    std::string reason;
    const ColumnValue key{commentsTable.keyColumn(), record.MarkID};
    return (buildUpdateSql(reason, commentsTable.name(), key, schoolHead.lastWriting(record),
                           statements.emplace_back()) &&
            buildUpdateSql(reason, commentsTable.name(), key, schoolHead.firstWriting(record),
                           statements.emplace_back(), {{"SchoolHeadDateCreated", L""}})) ||
           fail(error, toWide(reason));
}

} // namespace

void CStudentTermMarkComments::writeComment(termComments& record, Writer writer, const std::wstring& comment,
                                            const std::wstring& author, const std::wstring& timeStamp)
{
    const Group& group = groupOf(writer);
    record.*group.comment = comment;
    record.*group.modifiedBy = author;
    record.*group.dateModified = timeStamp;
    // The created date alone decides whether this is the first writing. If A writes first and B
    // later, the record ends with A as creator and B as modifier.
    if ((record.*group.dateCreated).empty()) {
        record.*group.createdBy = author;
        record.*group.dateCreated = timeStamp;
    }
}

bool CStudentTermMarkComments::saveComment(const termComments& opened, bool stored, Writer writer,
                                           const std::wstring& comment, const std::wstring& author, termComments& saved,
                                           const Progress& progress, std::wstring& error,
                                           EditClash<termComments>* clash, const Parents& besides)
{
    // Fields left from an earlier save would otherwise look like a clash in this one.
    if (clash)
        clash->fields.clear();
    const Group& group = groupOf(writer);
    const std::wstring timeStamp = currentTimeStampText();
    // The insert and the change need different parents, but both must also hold to `besides`.
    const auto with = [&](Parents parents) {
        parents.insert(parents.end(), besides.begin(), besides.end());
        return parents;
    };
    // For changing a row that exists; unlike the insert below, this doesn't ask that the class
    // still lists the student.
    const Parents parents = with(parentsOfComments({opened}));
    reportProgress(progress, {33, 66});
    // If another user has stored the row since the form opened, nothing is inserted and control
    // falls through to the change below, which treats that row like any other.
    if (!stored) {
        // Takes just the ids from `opened`, so the other writer's fields start empty in a new row.
        termComments added{opened.MarkID, opened.TermID, opened.StudentID, opened.ClassID};
        writeComment(added, writer, comment, author, timeStamp);
        bool inserted = false;
        if (!insertIfAbsent(added, with(parentsOfComments({opened}, true)), inserted, error))
            return false;
        if (inserted) {
            saved = added;
            reportProgress(progress, {100});
            return true;
        }
    }
    // Another user's comment of the same writer is kept from being overwritten unseen; the other writer's is not read.
    const auto write = [&](const Row& row, ColumnValues& values, std::wstring& refusal) {
        // The row comes with this writer's columns alone, so the ids are filled in from `opened`.
        termComments now{opened.MarkID, opened.TermID, opened.StudentID, opened.ClassID};
        if (!commentsTable.decode(row, now, refusal))
            return false;
        // Three texts are compared. If the form opened on A and the user typed C, a stored B is
        // refused, while a stored A is replaced and a stored C is accepted, since nothing would be
        // lost.
        if (now.*group.comment != opened.*group.comment && now.*group.comment != comment) {
            if (clash) {
                *clash = {{group.names()}, opened};
                clash->stored.*group.comment = now.*group.comment;
            }
            return fail(refusal, fieldChangedMeanwhileText(std::wstring{group.title} + L" comment", opened.StudentID,
                                                           now.*group.comment));
        }
        writeComment(now, writer, comment, author, timeStamp);
        // The created stamps are written back too: writeComment has either kept the stored ones or
        // filled them in where the date was empty.
        values = group.lastWriting(now);
        std::ranges::move(group.firstWriting(now), std::back_inserter(values));
        // Set before the row is written, so the caller may rely on `saved` only when the save
        // returns true.
        saved = now;
        return true;
    };
    // The row is looked up by its key again, and goneText supplies the error if it has disappeared
    // since; it isn't stored anew.
    if (!commentsTable.changeAsStored(opened.MarkID, group.names(), write, goneText(asParent(opened)), error, {},
                                      nullptr, parents))
        return false;
    reportProgress(progress, {100});
    return true;
}

bool CStudentTermMarkComments::insertTermComments(const termComments& record, std::wstring& error)
{
    return insertAllTermComments({record}, error);
}

bool CStudentTermMarkComments::insertAllTermComments(const std::vector<termComments>& records, std::wstring& error)
{
    // Uses the parents for existing comments, so the class need not list the students.
    return commentsTable.insertAllUnder(records, parentsOfComments(records), error);
}

bool CStudentTermMarkComments::movingTermComments(const std::vector<termComments>& records, WritesAsRead& writes,
                                                  std::wstring& error)
{
    // Nothing is written yet: the statements wait in `writes` until the caller runs them. No
    // parents are added here either.
    addTable(writes);
    return commentsTable.insertingAll(records, writes.statements, error);
}

void CStudentTermMarkComments::deletingTermComments(const std::vector<std::wstring>& markIDs, WritesAsRead& writes)
{
    // Returning before addTable keeps a batch that deletes no comments from naming this table.
    if (markIDs.empty())
        return;
    addTable(writes);
    writes.statements.push_back(buildDeleteSql(commentsTable.name(), Where::in("MarkID", markIDs)));
}

bool CStudentTermMarkComments::updateTermComments(const termComments& record, const Progress& progress,
                                                  std::wstring& error)
{
    // An empty key counts as nothing to save, and succeeds.
    if (record.MarkID.empty())
        return true;
    // The ids are left out because the key is made from them; changing them alone would make the
    // row contradict its key.
    const auto columns = commentsTable.dataColumnsExcept({"TermID", "StudentID", "ClassID"});
    reportSteps(progress, 1, columns.size(), columns.size());
    return commentsTable.update(record, columns, error);
}

bool CStudentTermMarkComments::storeSchoolHeadComments(const std::vector<termComments>& changed,
                                                       const std::vector<termComments>& added, std::wstring& error)
{
    // The changed rows must still be there, and the new ones need what they are stored under.
    Parents parents = parentsOfComments(added, true);
    // The changed rows are added as parents of the whole batch, so if one of them is gone, nothing
    // of the batch is stored.
    std::vector<std::string> statements;
    for (const termComments& record : changed) {
        parents.push_back(asParent(record));
        if (!writingHeadComment(record, statements, error))
            return false;
    }
    // The insert must come before the updates. Where it stores the row, they find the head's
    // comment already in it; where another user's row is in the way, it does nothing and the
    // updates bring the comment into that row.
    for (const termComments& record : added) {
        std::string insert;
        if (!commentsTable.inserting(
                record, {}, Where::noneIn(commentsTable.name(), commentsTable.withKey(record.MarkID)), insert, error))
            return false;
        statements.push_back(std::move(insert));
        if (!writingHeadComment(record, statements, error))
            return false;
    }
    Rows none;
    // With nothing changed and nothing added, this succeeds without a request.
    return statements.empty() || runUnder(parents, {&commentsTable}, std::move(statements), none, error);
}

bool CStudentTermMarkComments::deleteTermComments(const std::wstring& markID, std::wstring& error)
{
    return commentsTable.remove(markID, error);
}

bool CStudentTermMarkComments::deleteAllTermComments(const std::vector<std::wstring>& markIDs, std::wstring& error)
{
    // An empty list succeeds without a request.
    return markIDs.empty() || commentsTable.removeAll(Where::in("MarkID", markIDs), error);
}

bool CStudentTermMarkComments::readTermComments(const std::wstring& markID, termComments& record, std::wstring& error)
{
    std::optional<termComments> found;
    // An empty key sends no request and leaves `found` empty, which ends like a key without a row.
    const bool read = markID.empty() || commentsTable.find(commentsTable.withKey(markID), found, error,
                                                           {.missingTable = MissingTable::isError});
    // Done even when the read failed, so that the record never keeps values from an earlier read.
    record = found.value_or(termComments{});
    return read;
}

bool CStudentTermMarkComments::readTermCommentsOfStudentInClass(const std::wstring& studentID,
                                                                const std::wstring& classID,
                                                                std::vector<termComments>& records, std::wstring& error,
                                                                WritesAsRead* kept)
{
    // Cleared first because an empty id ends the function successfully without a select, and the
    // caller must then get an empty list.
    records.clear();
    const Where where{{"StudentID", studentID}, {"ClassID", classID}};
    return studentID.empty() || classID.empty() ||
           (kept ? commentsTable.selectKept(where, records, *kept, error)
                 : commentsTable.select(where, records, error));
}

bool CStudentTermMarkComments::readTermCommentsOfTerm(const std::wstring& termID,
                                                      const std::vector<std::wstring>& classIDs,
                                                      std::vector<termComments>& records, std::wstring& error)
{
    auto columns = commentsTable.dataColumnsExcept();
    // Added to the data columns so that the records come back with their MarkID, which later
    // writes need to find the row.
    columns.push_back(commentsTable.keyColumn());
    return commentsTable.select(Where{{"TermID", termID}} && Where::in("ClassID", classIDs), records, error, {columns});
}

bool CStudentTermMarkComments::checkTermCommentsExist(const std::wstring& markID, Presence& presence,
                                                      std::wstring& error)
{
    return commentsTable.probeKey(markID, presence, error);
}

std::wstring makeTermCommentsId(const std::wstring& termID, const std::wstring& studentID, const std::wstring& classID)
{
    return termID + beforeStudent + studentID + afterStudent + classID;
}

bool probeStudentTermMarkComments01Table(Presence& presence, std::wstring& error)
{
    return oldCommentsTable.probeTable(presence, error);
}

bool upgradeTermMarkCommentsTable(const Progress& progress, std::wstring& error)
{
    // The old columns carry over by way of the shared record type, so the conversion has only the
    // three ids to fill in.
    return upgradeTable(oldCommentsTable, commentsTable, parseTermCommentsId, progress, error);
}
