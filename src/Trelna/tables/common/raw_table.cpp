#include "Trelna/tables/common/raw_table.h"

#include "Trelna/core/executor.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <span>

std::wstring valueOf(const Row& row, const std::string& column)
{
    const auto found = row.find(column);
    return found == row.end() ? L"" : toWide(found->second);
}

bool RawTable::query(const std::string& sql, Rows& rows, std::wstring& error, std::optional<MissingTable> rule,
                     bool* found) const
{
    std::string reason;
    const bool answered = executeQuery(rows, reason, sql);
    if (found)
        *found = answered;
    if (answered || (rule.value_or(missingTable) == MissingTable::isEmpty && isMissingTableError(toWide(reason))))
        return true;
    return fail(error, toWide(reason));
}

bool RawTable::queryNumber(const std::string& expression, const Where& where, int& number, std::wstring& error,
                           std::optional<MissingTable> rule) const
{
    Rows rows;
    const bool answered =
        query("SELECT " + expression + " AS Number from " + name() + where.clause(), rows, error, rule);
    number = rows.empty() ? 0 : toInt(valueOf(rows.front(), "Number"));
    return answered;
}

bool RawTable::selectRows(const Where& where, Rows& rows, std::wstring& error, const ReadOptions& options) const
{
    return query(buildSelectSql(name(), where, options.columns), rows, error, options.missingTable);
}

bool RawTable::selectColumn(const std::string& column, const Where& where, std::vector<std::wstring>& values,
                            std::wstring& error, std::optional<MissingTable> rule) const
{
    values.clear();
    Rows rows;
    if (!selectRows(where, rows, error, {{column}, rule}))
        return false;
    for (const Row& row : rows)
        values.push_back(valueOf(row, column));
    return true;
}

bool RawTable::count(const Where& where, int& count, std::wstring& error, std::optional<MissingTable> rule) const
{
    return queryNumber("count(*)", where, count, error, rule);
}

bool RawTable::probe(const Where& where, Presence& presence, std::wstring& error) const
{
    int rows = 0;
    const bool answered = count(where, rows, error, MissingTable::isEmpty);
    presence = !answered || rows > 1 ? Presence::ambiguous : rows == 1 ? Presence::present : Presence::absent;
    return answered;
}

bool RawTable::probeKey(const std::wstring& key, Presence& presence, std::wstring& error) const
{
    presence = Presence::absent;
    return key.empty() || probe(withKey(key), presence, error);
}

bool RawTable::probeTable(Presence& presence, std::wstring& error) const
{
    Rows none;
    bool found = false;
    const bool answered = query("SELECT 1 from " + name() + " LIMIT 0", none, error, MissingTable::isEmpty, &found);
    presence = !answered ? Presence::ambiguous : found ? Presence::present : Presence::absent;
    return answered;
}

bool RawTable::insertValues(const std::vector<std::vector<std::string>>& rows, RowOrigin origin,
                            std::wstring& error) const
{
    if (rows.empty())
        return true;
    std::string reason;
    std::optional<std::vector<std::string>> columns;
    bool standing = false;
    if (origin == RowOrigin::entered && !namesAColumn(rows)) {
        // The stored names are those that the table was made with, so values that name none of them pass the check
        // whatever the server would give: they go straight in, and only a missing table costs more.
        if (const std::vector<std::string> unread; insertRows(reason, name(), rows, origin, &unread))
            return true;
        if (!isMissingTableError(toWide(reason)))
            return fail(error, toWide(reason));
        columns.emplace(); // made now, it has no rows to show its names
    } else if (origin == RowOrigin::entered) {
        // Reading the names also tells whether the table is there, and it is created only when it is not.
        standing = readColumnNames(columns.emplace(), reason, name());
        if (!standing && !isMissingTableError(toWide(reason)))
            return fail(error, toWide(reason));
    }
    // Rows carried over are not checked, so their columns are not read.
    if (!standing && !create(error))
        return false;
    return insertRows(reason, name(), rows, origin, columns ? &*columns : nullptr) || fail(error, toWide(reason));
}

bool RawTable::checkForTransaction(const std::vector<std::vector<std::string>>& rows, std::wstring& error) const
{
    // As for an insert: the stored names are read only where a value could be one, and a table that is not there yet
    // has none.
    if (!namesAColumn(rows))
        return true;
    std::string reason;
    std::vector<std::string> stored;
    if (!readColumnNames(stored, reason, name()) && !isMissingTableError(toWide(reason)))
        return fail(error, toWide(reason));
    return checkInsertedValues(reason, name(), rows, &stored) || fail(error, toWide(reason));
}

bool RawTable::insertingSql(std::vector<std::string> row, const std::vector<ComputedColumn>& computed,
                            const Where& condition, std::string& sql, std::wstring& error) const
{
    std::vector<std::string> columns;
    for (std::size_t index = 0; index < schema.columns.size(); ++index) {
        columns.push_back(schema.columns[index].name);
        if (std::ranges::count(computed, columns.back(), &ComputedColumn::column))
            row.at(index).clear(); // not sent
    }
    if (!checkForTransaction({row}, error))
        return false;
    sql = buildInsertSelectSql(name(), columns, row, computed, condition);
    return true;
}

bool RawTable::insertingRows(const std::vector<std::vector<std::string>>& rows, std::string& sql,
                             std::wstring& error) const
{
    if (!checkForTransaction(rows, error))
        return false;
    sql = buildInsertSql(name(), rows);
    return true;
}

bool RawTable::storeRowOnce(const std::wstring& key, std::vector<std::string> row,
                            const std::vector<ComputedColumn>& computed, const ColumnValues& updated,
                            const std::vector<std::string>& columns, Row& stored, std::wstring& error,
                            const Parents& parents) const
{
    // The update comes first, so that it finds no row where the insert is to store one; and the row is read by its
    // key, since the connection's last insert is another client's row when this insert stored none.
    std::string update, insert, reason;
    if (!buildUpdateSql(reason, name(), {keyColumn(), key}, updated, update))
        return fail(error, toWide(reason));
    if (!insertingSql(std::move(row), computed, Where::noneIn(name(), withKey(key)), insert, error))
        return false;
    Rows rows;
    if (!runUnder(parents, {this}, {update, insert, buildSelectSql(name(), withKey(key), columns)}, rows, error))
        return false;
    if (rows.size() != 1)
        return fail(error, unexpectedResults);
    stored = std::move(rows.front());
    return true;
}

bool RawTable::storeRowOnceAlone(const std::wstring& key, std::vector<std::string> row,
                                 const std::vector<ComputedColumn>& computed, const ColumnValues& updated,
                                 const std::vector<std::string>& columns, const Where& same, Row& stored, Rows& others,
                                 std::wstring& error, const Parents& parents) const
{
    // Both writes are made only while no other row is the same; the rows that are, and the row itself, are read after
    // them in the one transaction, and told apart by their keys.
    const Where othersSame = same && Where::except({keyColumn(), key});
    const Where alone = Where::noneIn(name(), othersSame);
    std::string update, insert, reason;
    if (!buildUpdateSql(reason, name(), {keyColumn(), key}, updated, update, alone))
        return fail(error, toWide(reason));
    if (!insertingSql(std::move(row), computed, Where::noneIn(name(), withKey(key)) && alone, insert, error))
        return false;
    Rows rows;
    if (!runUnder(parents, {this}, {update, insert, buildSelectSql(name(), withKey(key) || othersSame)}, rows, error))
        return false;
    Rows alike;
    std::optional<Row> own;
    for (Row& read : rows)
        if (valueOf(read, keyColumn()) == key)
            own = std::move(read);
        else
            alike.push_back(std::move(read));
    if (!alike.empty()) {
        others = std::move(alike);
        return true;
    }
    if (!own)
        return fail(error, unexpectedResults);
    if (!columns.empty())
        std::erase_if(*own, [&](const auto& cell) { return !std::ranges::count(columns, cell.first); });
    others.clear();
    stored = std::move(*own);
    return true;
}

bool RawTable::create(std::wstring& error) const
{
    std::string reason;
    return executeStatement(reason, buildCreateTableSql(schema)) || contains(reason, "already exists") ||
           fail(error, toWide(reason));
}

bool RawTable::storeAndRead(const std::string& insert, const std::string& column, std::wstring& value,
                            std::wstring& error) const
{
    Rows rows;
    if (!runTransaction({this}, {insert, buildSelectSql(name(), Where::lastStored(), {column})}, rows, error))
        return false;
    if (rows.size() != 1)
        return fail(error, unexpectedResults);
    value = valueOf(rows.front(), column);
    return true;
}

bool runTransaction(const std::vector<const RawTable*>& tables, const std::vector<std::string>& statements, Rows& rows,
                    std::wstring& error)
{
    std::string reason;
    if (executeTransaction(rows, reason, statements))
        return true;
    if (!isMissingTableError(toWide(reason)))
        return fail(error, toWide(reason));
    // A table comes into being with its first row.
    for (const RawTable* table : tables)
        if (!table->create(error))
            return false;
    return executeTransaction(rows, reason, statements) || fail(error, toWide(reason));
}

namespace {

const std::wstring changedTooOften = L"Other users changed it while it was being saved. Please try again.";

} // namespace

std::wstring goneText(const Parent& parent)
{
    return parent.gone.empty() ? parent.name + L" no longer exists" : parent.gone;
}

std::wstring changedMeanwhileText(const std::wstring& name)
{
    return name + L" was changed by another user meanwhile. Nothing is saved: please look at it again.";
}

std::wstring storedMeanwhileText(const std::wstring& name)
{
    return name + L" was stored by another user meanwhile";
}

std::wstring fieldChangedMeanwhileText(const std::wstring& field, const std::wstring& name, const std::wstring& stored)
{
    const std::wstring record = name.starts_with(L"The ") ? L"the " + name.substr(4) : name;
    const std::wstring change = stored.empty() ? L" was emptied by another user meanwhile"
                                               : L" was changed by another user meanwhile to \"" + stored + L"\"";
    return L"The " + field + L" of " + record + change + L". Nothing is saved: Save again to store what you typed.";
}

std::wstring fieldsChangedMeanwhileText(const std::vector<ChangedField>& fields, const std::wstring& name)
{
    std::wstring text;
    for (const auto& [label, stored] : fields)
        text += (text.empty() ? L"" : L"\n") + fieldChangedMeanwhileText(label, name, stored);
    return text.empty() ? changedMeanwhileText(name) : text;
}

namespace {

/// Holds where none of the uses has rows. The conditions are joined as a balanced tree, so that the statement's nesting
/// grows with the logarithm of their number, and hundreds of them, such as the students added to a class, stay within
/// what the server allows.
Where noUseIn(std::span<const RowsOf> uses)
{
    if (uses.empty())
        return {};
    if (uses.size() == 1)
        return Where::noneIn(uses.front().table->name(), uses.front().where);
    const std::size_t half = uses.size() / 2;
    return noUseIn(uses.first(half)) && noUseIn(uses.subspan(half));
}

/// The parents of one table, each key once; with a list, those that it must hold.
struct ParentsIn {
    const RawTable* table;
    ListedBy listedBy;
    Where holding;
    std::vector<const Parent*> parents;
    std::set<std::wstring> keys;

    bool holds(const Parent& parent) const
    {
        return parent.table == table && parent.listedBy.table == listedBy.table &&
               parent.listedBy.key == listedBy.key && parent.listedBy.column == listedBy.column &&
               parent.holding.clause() == holding.clause();
    }

    Where rows() const
    {
        const Where keyed = Where::in(table->keyColumn(), {keys.begin(), keys.end()}) && holding;
        if (!listedBy.table)
            return keyed;
        return keyed && Where::isLineOf(table->keyColumn(), listedBy.table->name(),
                                        {listedBy.table->keyColumn(), listedBy.key}, listedBy.column);
    }
};

/// One count for each table, and one for each list, such as a class, whatever the number of its entries.
std::vector<ParentsIn> byTable(const Parents& parents)
{
    std::vector<ParentsIn> tables;
    for (const Parent& parent : parents) {
        auto in = std::ranges::find_if(tables, [&](const ParentsIn& each) { return each.holds(parent); });
        if (in == tables.end())
            in = tables.insert(in, {parent.table, parent.listedBy, parent.holding});
        if (in->keys.insert(parent.key).second)
            in->parents.push_back(&parent);
    }
    return tables;
}

/// Names the first of the parents that their tables lack now, a table at a time. A read that fails, or finds them all
/// by now, names the first of them.
/// Where each one is there again by the time that it is read, as where another user moved a student out of the class
/// and back, no parent is named: none is gone.
std::wstring firstGone(const std::vector<ParentsIn>& tables)
{
    for (const ParentsIn& in : tables) {
        std::vector<std::wstring> found;
        std::wstring failed;
        if (!in.table->selectColumn(in.table->keyColumn(), in.rows(), found, failed))
            return failed;
        for (const Parent* parent : in.parents)
            if (!std::ranges::count(found, parent->key))
                return goneText(*parent);
    }
    return L"Another user changed what it belongs to while it was being saved. Nothing is saved: please try again.";
}

} // namespace

Where allExist(const Parents& parents)
{
    // One count for each table, and not a condition for each parent, keeps the statement's expression shallow.
    Where all;
    for (const ParentsIn& in : byTable(parents))
        all = all && Where::rowsIn(in.table->name(), in.rows(), in.keys.size());
    return all;
}

bool runUnder(const Parents& parents, std::vector<const RawTable*> tables, std::vector<std::string> statements,
              Rows& rows, std::wstring& error)
{
    if (parents.empty())
        return runTransaction(tables, statements, rows, error);
    // The parents are counted once, after the statements, in their transaction, which is undone where one is gone:
    // the statements need no condition of their own, and cost what they would cost without one. A table that they
    // name is made where it is missing, as it would be without the parents.
    const auto parentTables = byTable(parents);
    for (const ParentsIn& in : parentTables) {
        tables.push_back(in.table);
        if (in.listedBy.table)
            tables.push_back(in.listedBy.table);
    }
    statements.push_back(buildRequireSql(allExist(parents)));
    std::wstring reason;
    if (runTransaction(tables, statements, rows, reason))
        return true;
    return fail(error, isUnmetCondition(reason) ? firstGone(parentTables) : reason);
}

bool RawTable::namesAColumn(const std::vector<std::vector<std::string>>& rows) const
{
    std::set<std::string> names;
    std::size_t longest = 0;
    for (const ColumnSchema& column : schema.columns) {
        names.insert(toLowerAscii(column.name));
        longest = std::max(longest, column.name.size());
    }
    for (const auto& row : rows)
        for (const std::string& value : row)
            if (value.size() <= longest && names.contains(toLowerAscii(value)))
                return true;
    return false;
}

bool RawTable::updateValues(const std::wstring& key, const ColumnValues& values, std::wstring& error,
                            const Where& guard) const
{
    std::string reason;
    return updateColumns(reason, name(), {keyColumn(), key}, values, guard) || fail(error, toWide(reason));
}

bool RawTable::remove(const std::wstring& key, std::wstring& error) const
{
    std::string reason;
    return key.empty() || deleteRow(reason, name(), {keyColumn(), key}) || fail(error, toWide(reason));
}

bool RawTable::removeUnused(const std::wstring& key, const std::vector<RowsOf>& uses, std::vector<int>& counts,
                            std::wstring& error) const
{
    counts.clear();
    if (uses.empty() || key.empty())
        return remove(key, error);
    const auto deleting = [&](const Where& unused, std::string& sql, std::string& reason) {
        return buildDeleteRowSql(reason, name(), {keyColumn(), key}, unused, sql);
    };
    return writeUnlessUsed(uses, deleting, counts, error);
}

bool RawTable::removeAsCounted(const std::wstring& key, const CountUses& count, bool& used, std::wstring& error) const
{
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        std::vector<RowsOf> changed;
        std::vector<int> counts;
        if (!count(used, changed, error))
            return false;
        if (used)
            return true;
        if (!removeUnused(key, changed, counts, error))
            return false;
        if (std::ranges::all_of(counts, [](int rows) { return rows == 0; }))
            return true;
    }
    return fail(error, L"Other users changed what uses it while it was being deleted. Please try again.");
}

bool RawTable::selectByKeys(const std::vector<std::wstring>& keys, std::map<std::wstring, Rows>& rows,
                            std::wstring& error) const
{
    rows.clear();
    Rows found;
    if (keys.empty() ||
        !selectRows(Where::in(keyColumn(), keys), found, error, {.missingTable = MissingTable::isEmpty}))
        return keys.empty();
    for (Row& row : found)
        rows[valueOf(row, keyColumn())].push_back(std::move(row));
    return true;
}

bool RawTable::removeAsRead(const std::wstring& key, const Rows& read, Rows& stored, std::wstring& error) const
{
    stored.clear();
    if (key.empty())
        return true;
    const std::string select = buildSelectSql(name(), withKey(key));
    if (read.empty())
        return selectRows(withKey(key), stored, error, {.missingTable = MissingTable::isEmpty});
    std::vector<std::string> columns;
    for (const auto& column : schema.columns)
        columns.push_back(column.name);
    // Each row that was read, as it was read; a row that another client changed since meets none of them.
    std::optional<Where> asRead;
    for (const Row& row : read) {
        std::vector<std::string> texts;
        for (const auto& column : columns)
            texts.push_back(row.contains(column) ? row.at(column) : "");
        const Where same = Where::asRead(columns, texts);
        asRead = asRead ? *asRead || same : same;
    }
    const Where unchanged =
        Where::rowsIn(name(), withKey(key) && *asRead, read.size()) && Where::rowsIn(name(), withKey(key), read.size());
    return runTransaction({this}, {buildDeleteSql(name(), withKey(key) && unchanged), select}, stored, error);
}

RowsOf RawTable::rowsOtherThan(const Rows& read, const std::vector<std::string>& columns) const
{
    std::vector<std::vector<std::string>> values;
    for (const Row& row : read) {
        auto& texts = values.emplace_back();
        for (const auto& column : columns)
            texts.push_back(row.contains(column) ? row.at(column) : "");
    }
    return {this, Where::noneOf(columns, values)};
}

bool RawTable::updateUnused(const std::wstring& key, const ColumnValues& values, const std::vector<RowsOf>& uses,
                            std::vector<int>& counts, std::wstring& error) const
{
    counts.clear();
    if (uses.empty())
        return updateValues(key, values, error);
    return writeUnlessUsed(
        uses,
        [&](const Where& unused, std::string& sql, std::string& reason) {
            return buildUpdateSql(reason, name(), {keyColumn(), key}, values, sql, unused);
        },
        counts, error);
}

bool RawTable::changeAsStored(const std::wstring& key, const std::vector<std::string>& columns,
                              const ChangeOfRow& change, const std::wstring& absent, std::wstring& error,
                              const std::vector<RowsOf>& uses, std::vector<int>* counts, const Parents& parents) const
{
    const auto under = [&](const Row& stored, ColumnValues& values, Parents& named, std::wstring& refusal) {
        named = parents;
        return change(stored, values, refusal);
    };
    return changeRow(key, columns, under, absent, error, uses, counts);
}

bool RawTable::changeAsStoredUnder(const std::wstring& key, const std::vector<std::string>& columns,
                                   const ChangeOfRowUnder& change, const std::wstring& absent, std::wstring& error,
                                   const std::vector<RowsOf>& uses, std::vector<int>* counts) const
{
    return changeRow(key, columns, change, absent, error, uses, counts);
}

bool RawTable::changeRow(const std::wstring& key, const std::vector<std::string>& columns,
                         const ChangeOfRowUnder& change, const std::wstring& absent, std::wstring& error,
                         const std::vector<RowsOf>& uses, std::vector<int>* counts) const
{
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        Rows rows;
        if (!selectRows(withKey(key), rows, error, {columns}))
            return false;
        if (rows.empty())
            return fail(error, absent);
        ColumnValues values;
        Parents parents;
        if (!change(rows.front(), values, parents, error))
            return false;
        std::vector<std::string> read;
        for (const auto& column : columns)
            read.push_back(rows.front().contains(column) ? rows.front().at(column) : "");
        const Where unchanged = Where::asRead(columns, read);

        // Counted after the write, in the same transaction: whether it was made, and what kept it from being made.
        const Where unused = noUseIn(uses);
        std::vector<const RawTable*> tables{this};
        std::vector<Computed> found{Computed::changes()};
        for (const auto& [table, where] : uses) {
            tables.push_back(table);
            found.push_back(Computed::rowCount(table->name(), where));
        }
        std::string sql, reason;
        if (!buildUpdateSql(reason, name(), {keyColumn(), key}, values, sql, unchanged && unused))
            return fail(error, toWide(reason));
        if (!runUnder(parents, tables, {sql, buildValuesSql(found)}, rows, error))
            return false;
        if (rows.size() != 1)
            return fail(error, unexpectedResults);
        std::vector<int> used;
        for (std::size_t index = 0; index < uses.size(); ++index)
            used.push_back(toInt(valueOf(rows.front(), "Value" + std::to_string(index + 1))));
        const bool written = valueOf(rows.front(), "Value0") == L"1";
        if (counts)
            *counts = used;
        if (written || std::ranges::any_of(used, [](int count) { return count > 0; }))
            return true;
    }
    return fail(error, changedTooOften);
}

bool RawTable::selectKept(const Where& where, Rows& rows, WritesAsRead& writes, std::wstring& error,
                          const ReadOptions& options) const
{
    if (!selectRows(where, rows, error, options))
        return false;
    std::vector<std::string> columns = options.columns;
    if (columns.empty())
        for (const ColumnSchema& column : schema.columns)
            columns.push_back(column.name);
    // As many rows as were read, and none that differs from them: neither one added, nor one removed, nor one changed.
    writes.unchanged = writes.unchanged && Where::rowsIn(name(), where, rows.size()) &&
                       Where::noneIn(name(), where && rowsOtherThan(rows, columns).where);
    if (!std::ranges::count(writes.tables, this))
        writes.tables.push_back(this);
    return true;
}

bool writeAsRead(const std::function<bool(WritesAsRead& writes, std::wstring& error)>& make, std::wstring& error)
{
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        WritesAsRead writes;
        if (!make(writes, error))
            return false;
        if (writes.statements.empty())
            return true;
        // First, before the writes change what was read.
        std::vector<std::string> statements{buildRequireSql(writes.unchanged)};
        std::ranges::move(writes.statements, std::back_inserter(statements));
        Rows rows;
        std::wstring reason;
        if (runTransaction(writes.tables, statements, rows, reason))
            return true;
        if (!isUnmetCondition(reason))
            return fail(error, reason);
    }
    return fail(error, changedTooOften);
}

bool RawTable::writeUnlessUsed(const std::vector<RowsOf>& uses,
                               const std::function<bool(const Where&, std::string&, std::string&)>& statement,
                               std::vector<int>& counts, std::wstring& error) const
{
    const Where unused = noUseIn(uses);
    std::vector<const RawTable*> tables{this};
    std::vector<Computed> used;
    for (const auto& [table, where] : uses) {
        tables.push_back(table);
        used.push_back(Computed::rowCount(table->name(), where));
    }
    // Counted after the write, in the same transaction: what kept the row as it was, or nothing.
    std::string sql, reason;
    if (!statement(unused, sql, reason))
        return fail(error, toWide(reason));
    Rows rows;
    if (!runTransaction(tables, {sql, buildValuesSql(used)}, rows, error))
        return false;
    if (rows.size() != 1)
        return fail(error, unexpectedResults);
    for (std::size_t index = 0; index < uses.size(); ++index)
        counts.push_back(toInt(valueOf(rows.front(), "Value" + std::to_string(index))));
    return true;
}

bool RawTable::removeAll(const Where& where, std::wstring& error) const
{
    std::string reason;
    return deleteRows(reason, name(), where) || fail(error, toWide(reason));
}

bool RawTable::drop(std::wstring& error) const
{
    std::string reason;
    return dropTable(reason, name()) || fail(error, toWide(reason));
}
