#pragma once

#include <chrono>
#include <functional>
#include <string>

/// Comparisons of a value of so many megabytes, one after another within one row, between which the database engine
/// asks nobody: about two seconds a column of 900 of 100 MB. A column holds at most 900, within the depth that the
/// engine parses.
std::string unstoppableStatement(int columns = 20, int comparisons = 900, int megabytes = 100);

/// Such a statement, and the columns of its row.
struct Unstoppable {
    std::string statement;
    int columns;

    /// Those of a table that its row fits, for a CREATE TABLE: "c0 text, c1 text".
    std::string tableColumns() const;
};

/// One that takes the engine about so long, as `secondsOf` tells of what statements of one column take it, run whole.
/// Its value is made within a moment, and it has a few columns at most, so that a newcomer's slice is well under way
/// in its comparisons when the slice ends: the engine's watch can stop it neither while it compiles nor while it runs.
Unstoppable unstoppableFor(std::chrono::duration<double> time,
                           const std::function<double(const std::string& statement)>& secondsOf);
