#pragma once

#include "Dbwire/messages.h"

#include <initializer_list>
#include <string_view>

// The statement builders: the one way in which a value reaches SQL. Table and column names are the table modules' own
// constants and are written as they are.

struct ColumnValue {
    std::string column;
    std::wstring value;
};

using ColumnValues = std::vector<ColumnValue>;

class Computed;

/// Which rows a statement is about. Without a condition it is about all of them.
class Where {
public:
    Where() = default;

    /// Every column has its value, an empty one too: `{{"TermYear", year}, {"TermName", name}}`.
    Where(std::initializer_list<ColumnValue> conditions);
    explicit Where(const ColumnValues& conditions);

    /// The same, but a pair with an empty value is left out.
    static Where skippingEmpty(const ColumnValues& conditions);

    /// Any column has its value. A pair with an empty value is left out.
    static Where anyOf(const ColumnValues& conditions);

    /// The column has one of the values. No row matches an empty list.
    static Where in(const std::string& column, const std::vector<std::wstring>& values);

    /// The column's value is `low` or above, and below `high`: a range that an index of the column answers.
    static Where range(const std::string& column, const std::wstring& low, const std::wstring& high);

    /// The column's text holds the value as one of its lines.
    static Where hasLine(const ColumnValue& pair);

    /// One of the lines of the column's text ends in the value.
    static Where hasLineEnding(const ColumnValue& pair);

    /// One of the lines of the column's text begins with the value.
    static Where hasLineStarting(const ColumnValue& pair);

    /// The column's value is one of the lines of the text that the row of another table, by its key, holds in
    /// `listColumn`: a student whom a class lists. A row that is not there lists none.
    static Where isLineOf(const std::string& column, const std::string& tableName, const ColumnValue& key,
                          const std::string& listColumn);

    /// The column holds any value but this one.
    static Where except(const ColumnValue& pair);

    /// No row of the table meets the condition.
    static Where noneIn(const std::string& tableName, const Where& where);

    /// Some row of the table meets the condition.
    static Where someIn(const std::string& tableName, const Where& where);

    /// The row is none of these, each given by the texts that it held in the columns, in their order; a column
    /// without a value holds an empty text. Where none are given, every row meets it.
    static Where noneOf(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows);

    /// The row is one of these, given as for noneOf. Where none are given, no row meets it.
    static Where oneOf(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows);

    /// The row holds these texts in the columns, in their order, as a read gave them; a column without a value holds
    /// an empty text.
    static Where asRead(const std::vector<std::string>& columns, const std::vector<std::string>& texts);

    /// Exactly that many rows of the table meet the condition.
    static Where rowsIn(const std::string& tableName, const Where& where, std::size_t count);

    /// The column holds the value that the server works out.
    static Where is(const std::string& column, const Computed& value);

    /// The row that the statement before stored last.
    static Where lastStored();

    Where operator&&(const Where& other) const;
    Where operator||(const Where& other) const;

    /// " WHERE ...", or nothing.
    std::string clause() const;

    /// " ON ...", the condition of a join, or nothing.
    std::string joining() const;

    friend std::string buildRequireSql(const Where& condition);

private:
    void add(const std::string& term, std::string_view connective);

    /// A line of the column's text ends in the value, with the SQL text `before` in front of it.
    static Where endsALine(const ColumnValue& pair, const std::string& before);

    std::string condition;
};

/// A value that the server works out as it runs the statement, from what is stored at that moment. Only the builders
/// make one, so no outside text becomes SQL through it.
class Computed {
public:
    /// One above the largest whole number in the column among the matching rows, or 1 when none has one.
    static Computed nextNumber(const std::string& tableName, const std::string& column, const Where& where = {});

    /// The largest whole number in the column among the matching rows.
    static Computed largestNumber(const std::string& tableName, const std::string& column, const Where& where = {});

    /// The whole number itself.
    static Computed number(int value);

    /// How many rows of the table meet the condition.
    static Computed rowCount(const std::string& tableName, const Where& where);

    /// How many rows the statement before in the transaction wrote.
    static Computed changes();

    /// The text followed by this value: a key such as "ST-001 <...> 3" from its prefix and number.
    Computed after(const std::wstring& text) const;

    const std::string& sql() const { return expression; }

private:
    explicit Computed(std::string expression) : expression{std::move(expression)} {}

    std::string expression;
};

struct ComputedColumn {
    std::string column;
    Computed value;
};

/// The listed columns, or all, of the matching rows, in the order in which the rows were stored.
std::string buildSelectSql(const std::string& tableName, const Where& where,
                           const std::vector<std::string>& columns = {});

/// One row, with the values that the server works out at that moment, named "Value0", "Value1" and so on.
std::string buildValuesSql(const std::vector<Computed>& values);

bool executeStatement(std::string& error, const std::string& sql);

/// Unlike executeSql, leaves the rows empty after a failure.
bool executeQuery(Rows& rows, std::string& error, const std::string& sql);

bool dropTable(std::string& error, const std::string& tableName);

enum class RowOrigin {
    entered,
    carriedOver, ///< From an older table: no value is refused, and a row whose key is there already is passed over.
};

// These refuse a value that equals a column's name, whatever its case, with "Value conflict with column ...":
// the inserts any value, the others the key's.

/// One statement, so all rows are stored or none. Each has a value for every column, and the table must exist.
/// `storedColumns` are the names that the server gave for the table's columns to a read just made; without them they
/// are read first.
bool insertRows(std::string& error, const std::string& tableName, const std::vector<std::vector<std::string>>& rows,
                RowOrigin origin = RowOrigin::entered, const std::vector<std::string>* storedColumns = nullptr);
bool insertRow(std::string& error, const std::string& tableName, const std::vector<std::string>& values);

/// Refuses values as insertRows does: the stored column names are `storedColumns`, or read first without them.
bool checkInsertedValues(std::string& error, const std::string& tableName,
                         const std::vector<std::vector<std::string>>& rows,
                         const std::vector<std::string>* storedColumns = nullptr);

/// The rows in one statement, for a transaction. Each has a value for every column; the values are not checked.
std::string buildInsertSql(const std::string& tableName, const std::vector<std::vector<std::string>>& rows);

/// A statement that fails where the condition does not hold, and with it the transaction that holds it, so that what
/// the transaction writes is kept only while the condition holds; isUnmetCondition tells its failure. It returns no
/// row, and works out the condition once, however many statements its transaction holds.
std::string buildRequireSql(const Where& condition);
bool isUnmetCondition(std::wstring_view error);

/// One row, stored only where the condition holds. `values` has one for each of the columns, which are those of the
/// table in their order; a column that `computed` names takes its value from there instead.
std::string buildInsertSelectSql(const std::string& tableName, const std::vector<std::string>& columns,
                                 const std::vector<std::string>& values, const std::vector<ComputedColumn>& computed,
                                 const Where& condition = {});

/// The statement that updateColumns runs, for a transaction; it refuses the key as updateColumns does.
bool buildUpdateSql(std::string& error, const std::string& tableName, const ColumnValue& key,
                    const ColumnValues& values, std::string& sql, const Where& guard = {});

/// One statement, so a record is never left half old and half new. With a guard, a row that no longer meets it keeps
/// what it holds, and the update still succeeds.
bool updateColumns(std::string& error, const std::string& tableName, const ColumnValue& key, const ColumnValues& values,
                   const Where& guard = {});

struct RowUpdate {
    ColumnValue key;
    ColumnValues values;
};

/// One statement, so all rows change or none. Each names the same key column, and the same columns in the same order.
bool updateRows(std::string& error, const std::string& tableName, const std::vector<RowUpdate>& rows);

bool deleteRow(std::string& error, const std::string& tableName, const ColumnValue& key);

/// The statement that deleteRow runs, for a transaction, and only where the guard holds; it refuses the key as
/// deleteRow does.
bool buildDeleteRowSql(std::string& error, const std::string& tableName, const ColumnValue& key, const Where& guard,
                       std::string& sql);

/// The statement that deleteRows runs, for a transaction.
std::string buildDeleteSql(const std::string& tableName, const Where& where);

/// Removes every matching row in one statement.
bool deleteRows(std::string& error, const std::string& tableName, const Where& where);

/// A table comes into being with its first row, so most readers take this error for an empty table.
bool isMissingTableError(std::wstring_view error);

/// A store refused because a row with its key, or its unique values, is there already. The engine's text is for this
/// test only: no user reads it.
bool isDuplicateKeyError(std::wstring_view error);
