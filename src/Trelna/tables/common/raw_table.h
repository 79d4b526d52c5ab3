#pragma once

#include "Dbwire/schema.h"
#include "Trelna/core/statements.h"
#include "Trelna/tables/common/results.h"

#include <optional>

/// What a reader makes of a table that has never had a row.
enum class MissingTable { isEmpty, isError };

struct ReadOptions {
    std::vector<std::string> columns;         ///< Fetch only these; none means all.
    std::optional<MissingTable> missingTable; ///< In place of the table's own rule.
};

/// What an operation's own reads have shown of a stored table, so that the insert which follows asks nothing again.
struct TableSight {
    enum class Found { unknown, missing, standing } table = Found::unknown;
    /// The names that the server gives for its columns, which it gives only for a table with rows.
    std::optional<std::vector<std::string>> columns;
};

/// The operations on a table that need no record type. Each is one request unless it says otherwise.
class RawTable {
public:
    RawTable(TableSchema schema, MissingTable missingTable) : schema{std::move(schema)}, missingTable{missingTable} {}

    const std::string& name() const { return schema.name; }
    const TableSchema& tableSchema() const { return schema; }
    const std::string& keyColumn() const { return schema.columns.front().name; }
    Where withKey(const std::wstring& key) const { return {{keyColumn(), key}}; }

    /// Empties the rows first.
    bool selectRows(const Where& where, Rows& rows, std::wstring& error, const ReadOptions& options = {}) const;

    /// Whole rows, as selectRows reads them, and what they show of the table.
    bool selectRows(const Where& where, Rows& rows, TableSight& sight, std::wstring& error) const;

    /// The row with the largest whole number in a column, and those that `also` matches, in one read. It shows the
    /// table whole, as no rows come back only when it has none.
    bool selectWithLargest(const std::string& column, Rows& rows, TableSight& sight, std::wstring& error,
                           const std::optional<Where>& also = {}) const;

    /// One column of the matching rows.
    bool selectColumn(const std::string& column, const Where& where, std::vector<std::wstring>& values,
                      std::wstring& error, std::optional<MissingTable> missingTable = {}) const;

    /// The count is 0 after a failure.
    bool count(const Where& where, int& count, std::wstring& error,
               std::optional<MissingTable> missingTable = {}) const;

    /// The largest whole number in a column of the matching rows; 0 without rows or without a table.
    bool largestNumber(const std::string& column, const Where& where, int& largest, std::wstring& error) const;

    bool probe(const Where& where, Presence& presence, std::wstring& error) const;

    /// An empty key is absent, and nothing is sent.
    bool probeKey(const std::wstring& key, Presence& presence, std::wstring& error) const;

    /// Whether the table itself is there.
    bool probeTable(Presence& presence, std::wstring& error) const;

    /// Creates the table when it is not there. One request, or three for a new table. A value that is the name of one
    /// of the table's columns makes the insert read the stored names first, unless the sight has shown them. Each row
    /// has a value for every column.
    bool insertValues(const std::vector<std::vector<std::string>>& rows, RowOrigin origin, std::wstring& error,
                      const TableSight& sight = {}) const;

    bool updateValues(const std::wstring& key, const ColumnValues& values, std::wstring& error,
                      const Where& guard = {}) const;
    bool updateValues(const std::vector<RowUpdate>& rows, std::wstring& error) const;

    /// An empty key succeeds, and nothing is sent.
    bool remove(const std::wstring& key, std::wstring& error) const;
    bool removeAll(const Where& where, std::wstring& error) const;

    bool drop(std::wstring& error) const;

protected:
    /// Like executeQuery, under the rule for a missing table. `found` tells whether the table is there.
    bool query(const std::string& sql, Rows& rows, std::wstring& error, std::optional<MissingTable> rule,
               bool* found = nullptr) const;

private:
    /// Whether a value is, letter case aside, the name of a column with which the table is made.
    bool namesAColumn(const std::vector<std::vector<std::string>>& rows) const;
    bool queryNumber(const std::string& expression, const Where& where, int& number, std::wstring& error,
                     std::optional<MissingTable> rule) const;

    TableSchema schema;
    MissingTable missingTable;
};

/// A row's value as wide text; empty when the row lacks the column.
std::wstring valueOf(const Row& row, const std::string& column);
