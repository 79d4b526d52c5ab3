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

    constexpr std::size_t batchSize = 200; // well within a request's time-out, and the progress bar keeps moving
    std::wstring ignored;                  // what stays behind is dealt with after the next connect
    for (std::size_t first = 0; first < oldRecords.size(); first += batchSize) {
        const std::size_t end = std::min(first + batchSize, oldRecords.size());
        reportSteps(progress, first + 1, end, oldRecords.size());
        std::vector<New> records;
        std::vector<std::wstring> oldKeys;
        for (auto index = first; index < end; ++index) {
            records.push_back(convert(oldRecords[index]));
            oldKeys.push_back(oldTable.keyOf(oldRecords[index]));
        }
        if (!newTable.insertAll(records, error, RowOrigin::carriedOver))
            return false;
        oldTable.removeAll(Where::in(oldTable.keyColumn(), oldKeys), ignored);
    }
    oldTable.drop(ignored);
    return true;
}
