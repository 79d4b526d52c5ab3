/*
 * Builds SQL text from table names, columns and values, and passes finished statements to
 * executeSql. A Where carries one condition as text: its static functions write it, && and ||
 * combine two, and clause() appends it to a statement. An empty condition means all rows, so a
 * Where that ends up without terms widens the statement. A Computed carries an expression that the
 * server works out while the statement runs. The build functions only produce text, for a caller
 * to place in a transaction, while the insert, update and delete functions send theirs at once.
 */
#include "Trelna/core/statements.h"

#include "Dbwire/schema.h"
#include "Trelna/core/executor.h"
#include "platform/system/failure.h"
#include "platform/system/text.h"

#include <algorithm>
#include <set>

namespace {

// The same text serves as a condition, as an assignment after SET and as the test in a CASE
// branch, since SQL writes all three alike.
std::string equality(const ColumnValue& pair)
{
    return pair.column + " = " + sqlLiteral(toNarrow(pair.value));
}

bool failWithConflict(const std::string& column, std::string& error)
{
    return fail(error, "Value conflict with column " + column);
}

// Compares the value with the name of its own column only, not with the table's other columns as
// an insert does. For the column ClassName, the value "classname" is refused.
bool checkKey(const ColumnValue& key, std::string& error)
{
    return toLowerAscii(key.column) != toLowerAscii(toNarrow(key.value)) || failWithConflict(key.column, error);
}

/// A text of the values that tells them apart: each after its length, as the server counts it in the text that it
/// stores.
std::string lengthsAndValues(const std::vector<std::string>& values)
{
    std::string text;
    // With the lengths, 'ab' and 'c' become 2:ab1:c, while 'a' and 'bc' become 1:a2:bc; joined
    // bare, both pairs would read abc.
    for (const auto& value : values)
        text += (text.empty() ? "" : " || ") + ("length(" + value + ") || ':' || ") + value;
    return text;
}

} // namespace

bool checkInsertedValues(std::string& error, const std::string& tableName,
                         const std::vector<std::vector<std::string>>& rows,
                         const std::vector<std::string>* storedColumns)
{
    std::vector<std::string> read;
    if (!storedColumns && !readColumnNames(read, error, tableName))
        return false;
    const auto& columns = storedColumns ? *storedColumns : read;
    // Each value is compared with every column name, not just its own column's, and the error
    // names the first conflict in the order of the column list.
    std::set<std::string> values;
    for (const auto& row : rows)
        for (const auto& value : row)
            values.insert(toLowerAscii(value));
    for (const auto& column : columns)
        if (values.contains(toLowerAscii(column)))
            return failWithConflict(column, error);
    return true;
}

Where::Where(std::initializer_list<ColumnValue> conditions) : Where{ColumnValues(conditions)} {}

Where::Where(const ColumnValues& conditions)
{
    for (const auto& pair : conditions)
        add(equality(pair), " AND ");
}

// If every value is empty, no term is added and the result covers all rows.
Where Where::skippingEmpty(const ColumnValues& conditions)
{
    Where where;
    for (const auto& pair : conditions)
        if (!pair.value.empty())
            where.add(equality(pair), " AND ");
    return where;
}

// As with skippingEmpty, a list whose values are all empty gives a condition that covers all rows,
// not one that matches none.
Where Where::anyOf(const ColumnValues& conditions)
{
    Where where;
    for (const auto& pair : conditions)
        if (!pair.value.empty())
            where.add(equality(pair), " OR ");
    return where;
}

// The condition is never blank here, so an empty list does not widen to all rows as an empty list
// of pairs does.
Where Where::in(const std::string& column, const std::vector<std::wstring>& values)
{
    std::vector<std::string> narrow;
    for (const auto& value : values)
        narrow.push_back(toNarrow(value));
    Where where;
    where.condition = column + " IN " + sqlList(narrow);
    return where;
}

// The upper bound is left out so that adjoining ranges neither overlap nor leave a gap: from
// "2024-01" to "2024-02", the text "2024-01-31" is in and "2024-02" is not.
Where Where::range(const std::string& column, const std::wstring& low, const std::wstring& high)
{
    Where where;
    where.condition =
        column + " >= " + sqlLiteral(toNarrow(low)) + " AND " + column + " < " + sqlLiteral(toNarrow(high));
    return where;
}

// Searches the text for `before`, the value and a line feed. The ifnull is needed because joining
// NULL to a text gives NULL, and a column without a value would then yield no answer instead of
// counting as empty text.
Where Where::endsALine(const ColumnValue& pair, const std::string& before)
{
    // Each line of the text, the first too, lies between two line feeds.
    const std::string newline = "char(10)";
    Where where;
    where.condition = "instr(" + newline + " || ifnull(" + pair.column + ", '') || " + newline + ", " + before +
                      sqlLiteral(toNarrow(pair.value)) + " || " + newline + ") > 0";
    return where;
}

// The line feed in front ties the match to a whole line: "S1" finds neither "S12" nor "AS1".
Where Where::hasLine(const ColumnValue& pair)
{
    return endsALine(pair, "char(10) || ");
}

// With nothing in front, the match may begin inside a line: "S1" finds "AS1" as well, but not
// "S12".
Where Where::hasLineEnding(const ColumnValue& pair)
{
    return endsALine(pair, "");
}

// The line feed stands only before the value, so "S1" finds "S12" but not "AS1", and the column's
// text needs no line feed added at its end.
Where Where::hasLineStarting(const ColumnValue& pair)
{
    const std::string newline = "char(10)";
    Where where;
    where.condition = "instr(" + newline + " || ifnull(" + pair.column + ", ''), " + newline + " || " +
                      sqlLiteral(toNarrow(pair.value)) + ") > 0";
    return where;
}

Where Where::isLineOf(const std::string& column, const std::string& tableName, const ColumnValue& key,
                      const std::string& listColumn)
{
    // The text is read once, whatever the number of rows that the condition is tried on.
    const std::string newline = "char(10)";
    // A subquery that finds no row gives NULL, which the ifnull below turns into an empty text.
    const std::string list = "(SELECT " + listColumn + " FROM " + tableName + Where{key}.clause() + ")";
    Where where;
    where.condition = "instr(" + newline + " || ifnull(" + list + ", '') || " + newline + ", " + newline + " || " +
                      column + " || " + newline + ") > 0";
    return where;
}

// In SQL, NULL compared by <> is not true, so a row whose column is NULL does not match.
Where Where::except(const ColumnValue& pair)
{
    Where where;
    where.condition = pair.column + " <> " + sqlLiteral(toNarrow(pair.value));
    return where;
}

// The condition goes inside the subquery and is tried on that table's rows. An empty one asks
// whether the table has no rows at all.
Where Where::noneIn(const std::string& tableName, const Where& where)
{
    Where none;
    none.condition = "NOT EXISTS (SELECT 1 FROM " + tableName + where.clause() + ")";
    return none;
}

Where Where::someIn(const std::string& tableName, const Where& where)
{
    Where some;
    some.condition = "EXISTS (SELECT 1 FROM " + tableName + where.clause() + ")";
    return some;
}

namespace {

/// The row's texts in the columns, as one value, "IN" or "NOT IN" the list of the rows' values.
std::string rowInList(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows,
                      const std::string& in)
{
    // The server counts the length of a text as it stores it, which need not be the client's; and one list keeps the
    // condition as shallow for a thousand rows as for one.
    std::vector<std::string> stored, given;
    // The client reads a column without a value as an empty text, so NULL is turned into one here;
    // otherwise the joined value would be NULL and match nothing.
    for (const auto& column : columns)
        stored.push_back("ifnull(" + column + ", '')");
    for (const auto& row : rows) {
        std::vector<std::string> literals;
        for (const auto& value : row)
            literals.push_back(sqlLiteral(value));
        given.push_back(lengthsAndValues(literals));
    }
    // Each row becomes one text, so a row with "x" and "yz" is looked up as 1:x2:yz. Its values
    // must follow the order of the columns. No parentheses are needed, since || binds tighter than
    // IN.
    return lengthsAndValues(stored) + " " + in + " (" + join(given, ", ") + ")";
}

} // namespace

Where Where::oneOf(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows)
{
    Where one;
    // An empty condition would mean all rows, so "no row" has to be written out as a false one.
    one.condition = rows.empty() ? "0" : rowInList(columns, rows, "IN");
    return one;
}

Where Where::noneOf(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows)
{
    Where none;
    if (!rows.empty())
        none.condition = rowInList(columns, rows, "NOT IN");
    return none;
}

// Uses the same encoding as rowInList, for a single row. Combined with a key as a guard, it makes
// a write pass over a row whose texts have changed since they were read.
Where Where::asRead(const std::vector<std::string>& columns, const std::vector<std::string>& texts)
{
    std::vector<std::string> stored, literals;
    for (const auto& column : columns)
        stored.push_back("ifnull(" + column + ", '')");
    for (const auto& text : texts)
        literals.push_back(sqlLiteral(text));
    Where same;
    same.condition = lengthsAndValues(stored) + " = " + lengthsAndValues(literals);
    return same;
}

// The count is over the other table, not the row at hand, so the condition can guard a whole
// statement. A count of 0 holds while no row matches.
Where Where::rowsIn(const std::string& tableName, const Where& where, std::size_t count)
{
    Where exactly;
    exactly.condition = "(SELECT count(*) FROM " + tableName + where.clause() + ") = " + std::to_string(count);
    return exactly;
}

// The expression is written unquoted; as a literal it would be compared as text instead of being
// worked out.
Where Where::is(const std::string& column, const Computed& value)
{
    Where where;
    where.condition = column + " = " + value.sql();
    return where;
}

// The engine keeps this number for each connection, and an insert that stores no row leaves the
// earlier one in place.
Where Where::lastStored()
{
    Where where;
    where.condition = "rowid = last_insert_rowid()";
    return where;
}

// The cast makes the comparison numeric: of "9" and "10" the largest is 10, so the result is 11,
// where text order would pick "9". With no rows, max gives NULL, coalesce makes it 0, and the
// result is 1.
Computed Computed::nextNumber(const std::string& tableName, const std::string& column, const Where& where)
{
    return Computed{"(SELECT coalesce(max(CAST(" + column + " AS integer)), 0) + 1 FROM " + tableName + where.clause() +
                    ")"};
}

// Unlike nextNumber, this gives NULL when no row matches.
Computed Computed::largestNumber(const std::string& tableName, const std::string& column, const Where& where)
{
    return Computed{"(SELECT max(CAST(" + column + " AS integer)) FROM " + tableName + where.clause() + ")"};
}

Computed Computed::number(int value)
{
    return Computed{std::to_string(value)};
}

Computed Computed::rowCount(const std::string& tableName, const Where& where)
{
    return Computed{"(SELECT count(*) FROM " + tableName + where.clause() + ")"};
}

// Counts the latest INSERT, UPDATE or DELETE, so it gives 0 after a conditional insert whose
// condition did not hold.
Computed Computed::changes()
{
    return Computed{"changes()"};
}

// Joining turns the number into plain digits without padding: "A-" before 7 gives "A-7". A NULL
// expression makes the whole value NULL.
Computed Computed::after(const std::wstring& text) const
{
    return Computed{"(" + sqlLiteral(toNarrow(text)) + " || " + expression + ")"};
}

Where Where::operator||(const Where& other) const
{
    // A side without a condition is about all rows, and so is the whole.
    if (condition.empty() || other.condition.empty())
        return {};
    Where either;
    either.condition = "(" + condition + ") OR (" + other.condition + ")";
    return either;
}

// The parentheses keep an OR inside one side together. Without them, A OR B combined with C would
// read as A OR (B AND C), and a guard would no longer bind every row. An empty side adds nothing,
// so a default guard leaves the other side's meaning as it is.
Where Where::operator&&(const Where& other) const
{
    Where both;
    for (const Where* side : {this, &other})
        if (!side->condition.empty())
            both.add("(" + side->condition + ")", " AND ");
    return both;
}

std::string Where::clause() const
{
    return condition.empty() ? "" : " WHERE " + condition;
}

std::string Where::joining() const
{
    return condition.empty() ? "" : " ON " + condition;
}

// The connective goes only between terms. No parentheses are added, so each caller keeps to one
// connective for a given Where.
void Where::add(const std::string& term, std::string_view connective)
{
    if (!condition.empty())
        condition += connective;
    condition += term;
}

std::string buildSelectSql(const std::string& tableName, const Where& where, const std::vector<std::string>& columns)
{
    // Without the ORDER BY, a select that the key's index can answer would come back sorted by key.
    return "SELECT " + (columns.empty() ? "*" : join(columns, ", ")) + " from " + tableName + where.clause() +
           " ORDER BY rowid";
}

bool executeStatement(std::string& error, const std::string& sql)
{
    Rows dropped;
    return executeSql(dropped, error, sql);
}

bool executeQuery(Rows& rows, std::string& error, const std::string& sql)
{
    // executeSql leaves the rows alone on failure, so without this a caller could take an earlier
    // query's rows for the result.
    rows.clear();
    return executeSql(rows, error, sql);
}

bool dropTable(std::string& error, const std::string& tableName)
{
    return executeStatement(error, "DROP TABLE " + tableName + ";");
}

namespace {

// Starts at INTO so that the caller can choose plain INSERT or INSERT OR IGNORE. No columns are
// named, so each row's values must follow the table's own column order, and there must be at least
// one row.
std::string rowsInto(const std::string& tableName, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::string> lists;
    for (const auto& row : rows)
        lists.push_back(sqlList(row));
    return "INTO " + tableName + " VALUES " + join(lists, ",") + ";";
}

} // namespace

bool insertRows(std::string& error, const std::string& tableName, const std::vector<std::vector<std::string>>& rows,
                RowOrigin origin, const std::vector<std::string>* storedColumns)
{
    if (rows.empty())
        return true;
    if (origin == RowOrigin::carriedOver)
        return executeStatement(error, "INSERT OR IGNORE " + rowsInto(tableName, rows));
    // A refused value ends the call here, before the insert is sent.
    return checkInsertedValues(error, tableName, rows, storedColumns) &&
           executeStatement(error, buildInsertSql(tableName, rows));
}

std::string buildInsertSql(const std::string& tableName, const std::vector<std::vector<std::string>>& rows)
{
    return "INSERT " + rowsInto(tableName, rows);
}

namespace {

/// The engine has no statement that ends a transaction on a condition, but a statement that fails ends it, undone.
/// Of the engine's functions, abs() alone fails at will: on the smallest whole number, whose opposite has no place.
/// The number is worked out from the condition, so that the engine cannot work it out ahead of the rows.
constexpr std::string_view unmetError = "integer overflow";

} // namespace

// If the condition holds, NOT gives 0, abs returns 9223372036854775807, and the test for below
// zero yields no row. If it is false, NOT gives 1, the argument becomes -9223372036854775808, and
// abs fails with an overflow. An empty condition counts as one that holds.
std::string buildRequireSql(const Where& condition)
{
    const std::string holds = condition.condition.empty() ? "1" : condition.condition;
    return "SELECT 1 WHERE abs(-9223372036854775807 - NOT (" + holds + ")) < 0;";
}

bool isUnmetCondition(std::wstring_view error)
{
    // The server's message may begin with a capital.
    return toLowerAscii(toNarrow(std::wstring{error})).find(unmetError) != std::string::npos;
}

bool insertRow(std::string& error, const std::string& tableName, const std::vector<std::string>& values)
{
    return insertRows(error, tableName, {values});
}

std::string buildValuesSql(const std::vector<Computed>& values)
{
    std::vector<std::string> terms;
    // The aliases let a caller find each value by its position, whatever its expression looks
    // like. There is no FROM, so the answer is one row.
    for (std::size_t index = 0; index < values.size(); ++index)
        terms.push_back(values[index].sql() + " AS Value" + std::to_string(index));
    return "SELECT " + join(terms, ", ") + ";";
}

std::string buildInsertSelectSql(const std::string& tableName, const std::vector<std::string>& columns,
                                 const std::vector<std::string>& values, const std::vector<ComputedColumn>& computed,
                                 const Where& condition)
{
    std::vector<std::string> terms;
    // `values` shares the index with `columns`, so it needs an entry even where a computed value
    // replaces it, unless that entry would be the last. A missing entry that is needed makes at()
    // throw.
    for (std::size_t index = 0; index < columns.size(); ++index) {
        const auto worked = std::ranges::find(computed, columns[index], &ComputedColumn::column);
        terms.push_back(worked != computed.end() ? worked->value.sql() : sqlLiteral(values.at(index)));
    }
    // A SELECT without FROM gives one row, or none when the condition is false; the insert then
    // succeeds without storing anything.
    return "INSERT INTO " + tableName + " SELECT " + join(terms, ", ") + condition.clause() + ";";
}

// Writes `sql` only when the key is accepted. The list of values must not be empty, since SET
// needs at least one assignment.
bool buildUpdateSql(std::string& error, const std::string& tableName, const ColumnValue& key,
                    const ColumnValues& values, std::string& sql, const Where& guard)
{
    if (!checkKey(key, error))
        return false;
    std::vector<std::string> assignments;
    for (const auto& pair : values)
        assignments.push_back(equality(pair));
    sql = "UPDATE " + tableName + " SET " + join(assignments, ", ") + (Where{key} && guard).clause() + ";";
    return true;
}

bool updateColumns(std::string& error, const std::string& tableName, const ColumnValue& key, const ColumnValues& values,
                   const Where& guard)
{
    std::string sql;
    return buildUpdateSql(error, tableName, key, values, sql, guard) && executeStatement(error, sql);
}

// Builds one CASE for each column, with a branch for each row. Names for keys 1 and 2 give: Name =
// CASE WHEN Id = '1' THEN 'Ann' WHEN Id = '2' THEN 'Bo' END. If a key occurs twice, its first
// branch wins.
bool updateRows(std::string& error, const std::string& tableName, const std::vector<RowUpdate>& rows)
{
    if (rows.empty())
        return true;
    std::vector<std::wstring> keys;
    // All keys are checked before anything is sent, so one refused key leaves every row unchanged.
    for (const auto& row : rows) {
        if (!checkKey(row.key, error))
            return false;
        keys.push_back(row.key.value);
    }

    std::vector<std::string> assignments;
    // The first row sets the columns and their number. The other rows are read at the same
    // positions without a bounds check.
    for (std::size_t index = 0; index < rows.front().values.size(); ++index) {
        std::string cases;
        for (const auto& [key, values] : rows)
            cases += " WHEN " + equality(key) + " THEN " + sqlLiteral(toNarrow(values[index].value));
        assignments.push_back(rows.front().values[index].column + " = CASE" + cases + " END");
    }
    // The IN list is essential: a CASE without ELSE gives NULL, so rows outside the list would
    // lose their values.
    return executeStatement(error, "UPDATE " + tableName + " SET " + join(assignments, ", ") +
                                       Where::in(rows.front().key.column, keys).clause() + ";");
}

bool deleteRow(std::string& error, const std::string& tableName, const ColumnValue& key)
{
    return checkKey(key, error) && deleteRows(error, tableName, Where{key});
}

// If the guard does not hold, the statement still succeeds and removes nothing.
bool buildDeleteRowSql(std::string& error, const std::string& tableName, const ColumnValue& key, const Where& guard,
                       std::string& sql)
{
    if (!checkKey(key, error))
        return false;
    sql = buildDeleteSql(tableName, Where{key} && guard);
    return true;
}

// An empty condition removes every row but keeps the table, so a Where built from optional values
// needs care here.
std::string buildDeleteSql(const std::string& tableName, const Where& where)
{
    return "DELETE FROM " + tableName + where.clause() + ";";
}

bool deleteRows(std::string& error, const std::string& tableName, const Where& where)
{
    return executeStatement(error, buildDeleteSql(tableName, where));
}

bool isMissingTableError(std::wstring_view error)
{
    return contains(error, L"No such table");
}

bool isDuplicateKeyError(std::wstring_view error)
{
    // Older engines said "column X is not unique".
    const std::string text = toLowerAscii(toNarrow(std::wstring{error}));
    return text.find("unique constraint failed") != std::string::npos ||
           text.find("is not unique") != std::string::npos;
}
