#pragma once

#include <functional>
#include <initializer_list>

// What the table modules' operations hand to their callers besides records.

/// The answer of an existence probe.
enum class Presence {
    present,   ///< exactly one row
    absent,    ///< no row, no table, or an empty key
    ambiguous, ///< several rows, or the probe failed
};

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

inline constexpr const wchar_t* unexpectedResults = L"Unexpected results from database query";
