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

/// The number of the table's next receipt or invoice, from a read that shows the table to its insert; `rows` are
/// those that `also` matches, and the one with the largest number. Nothing reserves the number: when two clients take
/// the same one, the key refuses the second row.
inline bool nextDocumentNumber(const RawTable& table, std::wstring& number, Rows& rows, TableSight& sight,
                               std::wstring& error, const std::optional<Where>& also = {})
{
    if (!table.selectWithLargest(table.keyColumn(), rows, sight, error, also))
        return false;
    int largest = 0;
    for (const Row& row : rows)
        largest = std::max(largest, toInt(valueOf(row, table.keyColumn())));
    number = std::to_wstring(largest + 1LL);
    return true;
}

/// Stores the row that a receipt or an invoice was just issued for, and withdraws that document if the row is refused.
///
/// An insert can also fail after the row was stored, when only the reply is lost. The document must then stay, or its
/// number would be issued again; so `itsRow` is looked for first.
template <class Record>
bool insertOrWithdraw(const Table<Record>& table, const Record& record, const Where& itsRow,
                      const std::function<bool(std::wstring& error)>& withdraw, std::wstring& error,
                      const TableSight& sight = {})
{
    std::wstring reason, ignored;
    if (table.insert(record, reason, sight))
        return true;
    Presence presence{};
    table.probe(itsRow, presence, ignored);
    if (presence == Presence::absent)
        withdraw(ignored);
    return presence == Presence::present || fail(error, reason);
}
