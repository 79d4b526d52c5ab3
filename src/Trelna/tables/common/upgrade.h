#pragma once

#include "Trelna/tables/common/table.h"

/// Moves every row of an older table version into the current one, then drops the old table.
///
/// An old row is deleted only once its successor is stored, and a successor that is there already is left alone. So an
/// upgrade may be cut off anywhere and run again, also by two clients at once.
template <class Old, class New, class Convert>
bool upgradeTable(const Table<Old>& oldTable, const Table<New>& newTable, Convert convert, const Progress& progress,
                  std::wstring& error)
{
    std::vector<Old> oldRecords;
    if (!oldTable.select({}, oldRecords, error, {.missingTable = MissingTable::isEmpty}))
        return false;

    std::wstring ignored; // what stays behind is dealt with after the next connect
    for (std::size_t done = 1; const Old& oldRecord : oldRecords) {
        reportSteps(progress, done, done, oldRecords.size());
        ++done;
        const New record = convert(oldRecord);
        Presence presence{};
        if (!newTable.probeKey(newTable.keyOf(record), presence, error))
            return false;
        if (presence == Presence::absent && !newTable.insert(record, error) && !isDuplicateKeyError(error))
            return false;
        oldTable.remove(oldTable.keyOf(oldRecord), ignored);
    }
    oldTable.drop(ignored);
    return true;
}
