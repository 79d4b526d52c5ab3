#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// What the table modules' operations hand to their callers besides records.

/// The answer of an existence probe.
enum class Presence {
    present,   ///< exactly one row
    absent,    ///< no row, no table, or an empty key
    ambiguous, ///< several rows, or the probe failed
};

/// How far the insert of a person with a photo came. Unless all is stored, the error text says why.
enum class Inserted { all, rowOnly, nothing };

struct RowsOf; // see Trelna/tables/common/raw_table.h

/// Counts what uses a record: whether anything does, and the rows whose change since would make the count wrong.
using CountUses = std::function<bool(bool& used, std::vector<RowsOf>& changed, std::wstring& error)>;

/// Receives a percentage. It may be empty.
using Progress = std::function<void(int percent)>;

inline void reportProgress(const Progress& progress, std::initializer_list<int> percentages)
{
    if (progress)
        for (const int percent : percentages)
            progress(percent);
}

/// Reports the steps `first` to `last` of `total`, each as a whole percentage.
inline void reportSteps(const Progress& progress, std::size_t first, std::size_t last, std::size_t total)
{
    for (auto step = first; progress && step <= last; ++step)
        progress(static_cast<int>(100 * step / total));
}

/// The progress of an update: one step before `write`, and one for each of its columns once it has succeeded.
inline bool writeWithProgress(const Progress& progress, std::size_t columns, const std::function<bool()>& write)
{
    reportSteps(progress, 1, 1, columns + 1);
    if (!write())
        return false;
    reportSteps(progress, 2, columns + 1, columns + 1);
    return true;
}

inline constexpr const wchar_t* unexpectedResults = L"Unexpected results from database query";

/// Whether a store is one that its form sent before without hearing back, so that what it finds stored just as it sends
/// it may be what its first try stored: that is then no refusal, and nothing is stored twice.
enum class Sending { first, again };
