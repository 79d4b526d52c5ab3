#pragma once

#include "Trelna/tables/common/table.h"
#include "platform/system/numbers.h"

// What the fee tables share among themselves.

template <class Record>
Field<Record> trueOrFalse(bool Record::*member)
{
    return flag(member, L"true", L"false");
}

/// A stored list whose column is never empty: an empty one is damage, and must not read as "nothing to pay".
template <class Record, class List>
Field<Record> itemList(List Record::*member)
{
    return {storedList(member).write, [member](Record& record, const std::wstring& text, std::wstring& error) {
                return loadStoredList(record.*member, text, error);
            }};
}

/// Whose payment or invoice a row is, and for which term in which class.
template <class Record>
Columns<Record> studentAndClassColumns()
{
    return {
        required("StudentID", &Record::studentID), required("Year", &Record::year),
        required("TermID", &Record::termID),       required("ProgrammeID", &Record::programmeID),
        required("StreamID", &Record::streamID),   required("ClassID", &Record::classID),
    };
}

/// What a first store tells where another user stored a record under the same key meanwhile: the page then takes theirs
/// as the one that it edits, so that a second Save writes what its user typed into it.
inline std::wstring storedFirstMeanwhileText(const std::wstring& name)
{
    return storedMeanwhileText(name) + L". Nothing is saved: Save again to store what you typed in its place.";
}

/// Stores the record where no row holds its key yet, only while its parents exist (see runUnder), and reads the row of
/// the key back in the same step into `stored`: the record, or one that another user stored under the key meanwhile,
/// which this one did not replace. So a record sent again after its reply was lost finds itself.
template <class Record>
bool storeFirst(const Table<Record>& table, const Record& record, const Parents& parents, Record& stored,
                std::wstring& error)
{
    const std::wstring key = table.keyOf(record);
    std::string insert;
    if (!table.inserting(record, {}, Where::noneIn(table.name(), table.withKey(key)), insert, error))
        return false;
    Rows rows;
    if (!runUnder(parents, {&table}, {insert, buildSelectSql(table.name(), table.withKey(key))}, rows, error))
        return false;
    if (rows.size() != 1)
        return fail(error, unexpectedResults);
    Record read{};
    if (!table.decode(rows.front(), read, error))
        return false;
    stored = std::move(read);
    return true;
}

/// The same, failing, by the record's `name`, where another user's record is stored.
template <class Record>
bool storeFirst(const Table<Record>& table, const Record& record, const Parents& parents, const std::wstring& name,
                std::wstring& error)
{
    Record stored;
    return storeFirst(table, record, parents, stored, error) &&
           (stored == record || fail(error, storedFirstMeanwhileText(name)));
}
