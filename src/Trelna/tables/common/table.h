#pragma once

#include "Trelna/tables/common/columns.h"
#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/raw_table.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <map>

/// Each of the columns a field of its own.
inline std::vector<FormField> fieldsOf(const std::vector<std::string>& columns)
{
    std::vector<FormField> fields;
    for (const auto& column : columns)
        fields.push_back({column});
    return fields;
}

/// A table as data: its columns are listed once, and the CREATE text, the insert, the update and the readers follow.
template <class Record>
class Table : public RawTable {
public:
    Table(const std::string& baseName, const std::string& version, Columns<Record> columns,
          MissingTable missingTable = MissingTable::isEmpty)
        : RawTable{schemaOf(baseName + version, columns), missingTable}, columns{std::move(columns)}
    {
    }

    bool insert(const Record& record, std::wstring& error) const { return insertAll({record}, error); }

    /// One statement: all the records are stored, or none.
    bool insertAll(const std::vector<Record>& records, std::wstring& error, RowOrigin origin = RowOrigin::entered) const
    {
        std::vector<std::vector<std::string>> rows;
        for (const Record& record : records)
            if (!rowOf(record, rows.emplace_back(), error))
                return false;
        return insertValues(rows, origin, error);
    }

    /// One transaction: all the records are stored, or none, and only while every parent exists; see runUnder.
    bool insertAllUnder(const std::vector<Record>& records, const Parents& parents, std::wstring& error) const
    {
        std::vector<std::string> statements;
        Rows none;
        return insertingAll(records, statements, error) &&
               (records.empty() || runUnder(parents, {this}, std::move(statements), none, error));
    }

    /// Adds the statement that stores the records within a transaction: one, however many they are.
    bool insertingAll(const std::vector<Record>& records, std::vector<std::string>& statements,
                      std::wstring& error) const
    {
        if (records.empty())
            return true;
        std::vector<std::vector<std::string>> rows;
        for (const Record& record : records)
            if (!rowOf(record, rows.emplace_back(), error))
                return false;
        return insertingRows(rows, statements.emplace_back(), error);
    }

    /// After an insert of the record that failed: whether it was sent again, found its key taken, and finds the row
    /// holding in each column what it sends, as the server compares values. That row is then what its first try
    /// stored before the reply was lost, so the insert counts as made, once, and `error` is cleared; otherwise
    /// `error` stays as the insert left it. Another client's row of the key differs, or was there before.
    bool storedBefore(const Record& record, Sending sending, std::wstring& error) const
    {
        if (sending != Sending::again || !isDuplicateKeyError(error))
            return false;
        ColumnValues values;
        int rows = 0;
        if (std::wstring reason; !writeColumns(record, dataColumnsExcept(), values, reason) ||
                                 !count(withKey(keyOf(record)) && Where{values}, rows, reason) || rows != 1)
            return false;
        error.clear();
        return true;
    }

    /// Stores the record with the `computed` columns worked out by the server as it stores it, and gives the stored
    /// value of one column. The value is written only on success.
    bool insertComputed(const Record& record, const std::vector<ComputedColumn>& computed, const std::string& column,
                        std::wstring& value, std::wstring& error) const
    {
        std::string sql;
        return inserting(record, computed, {}, sql, error) && storeAndRead(sql, column, value, error);
    }

    /// The statement that stores the record within a transaction, with the `computed` columns worked out by the
    /// server and only where the condition holds; see RawTable::insertingSql.
    bool inserting(const Record& record, const std::vector<ComputedColumn>& computed, const Where& condition,
                   std::string& sql, std::wstring& error) const
    {
        std::vector<std::string> row;
        return rowOf(record, row, error) && insertingSql(std::move(row), computed, condition, sql, error);
    }

    /// Stores the record under its key where no row holds that key yet, with the `computed` columns worked out by the
    /// server as it stores it; where one does, writes the `updated` columns of the record into that row instead, and
    /// the row keeps the others. So a record that is sent again after its reply was lost is stored once, with the
    /// values that it was sent with last. `stored` becomes the record with the `readBack` columns as they are stored.
    /// One transaction, in one request; `stored` is written only on success. Only while the parents exist is anything
    /// written; see runUnder.
    bool storeOnce(const Record& record, const std::vector<ComputedColumn>& computed,
                   const std::vector<std::string>& updated, const std::vector<std::string>& readBack, Record& stored,
                   std::wstring& error, const Parents& parents = {}) const
    {
        std::vector<std::string> row;
        ColumnValues values;
        Row read;
        if (!rowOf(record, row, error) || !writeColumns(record, updated, values, error) ||
            !storeRowOnce(keyOf(record), std::move(row), computed, values, readBack, read, error, parents))
            return false;
        Record decoded = record;
        if (!decode(read, decoded, error))
            return false;
        stored = std::move(decoded);
        return true;
    }

    /// As storeOnce, but only while no row but the record's own meets `same`; where one does, nothing is written and
    /// `others` holds those records as they are stored. See RawTable::storeRowOnceAlone.
    bool storeOnceAlone(const Record& record, const std::vector<ComputedColumn>& computed,
                        const std::vector<std::string>& updated, const std::vector<std::string>& readBack,
                        const Where& same, Record& stored, std::vector<Record>& others, std::wstring& error,
                        const Parents& parents = {}) const
    {
        std::vector<std::string> row;
        ColumnValues values;
        Row read;
        Rows alike;
        if (!rowOf(record, row, error) || !writeColumns(record, updated, values, error) ||
            !storeRowOnceAlone(keyOf(record), std::move(row), computed, values, readBack, same, read, alike, error,
                               parents) ||
            !decodeAll(alike, others, error))
            return false;
        if (!others.empty())
            return true;
        Record decoded = record;
        if (!decode(read, decoded, error))
            return false;
        stored = std::move(decoded);
        return true;
    }

    /// Writes the named columns of the record's row, in one statement; with a guard, only while the row meets it.
    bool update(const Record& record, const std::vector<std::string>& names, std::wstring& error,
                const Where& guard = {}) const
    {
        ColumnValues values;
        return writeColumns(record, names, values, error) && updateValues(keyOf(record), values, error, guard);
    }

    /// Writes the named columns of the record's row while every parent exists, in one transaction; see runUnder. The
    /// row itself may be one of them, so that an update of a row that has gone is no success.
    bool updateUnder(const Record& record, const std::vector<std::string>& names, const Parents& parents,
                     std::wstring& error) const
    {
        return updateAllUnder({record}, names, parents, error);
    }

    /// The same for several records: all their rows change, or none.
    bool updateAllUnder(const std::vector<Record>& records, const std::vector<std::string>& names,
                        const Parents& parents, std::wstring& error) const
    {
        std::vector<std::string> statements;
        Rows none;
        return updatingAll(records, names, statements, error) &&
               (records.empty() || runUnder(parents, {this}, std::move(statements), none, error));
    }

    /// Saves a form's edit of a record: writes into its row the named columns that the user changed from `opened`,
    /// the record as the form read it, to `edited`, and with them the `stamps` (who changed it, and when). They are
    /// written into the row as it is stored at that moment (see changeAsStored), so a column that the user left alone
    /// keeps what another client wrote meanwhile. Where another client changed one of the user's columns meanwhile to
    /// something else, nothing is written, and it fails with `changedMeanwhile`; where the row has gone, with `absent`.
    /// Only while the parents exist; see runUnder. With nothing changed, it only tells whether the row is there.
    bool saveChanges(const Record& opened, const Record& edited, const std::vector<std::string>& names,
                     const std::vector<std::string>& stamps, const std::wstring& absent,
                     const std::wstring& changedMeanwhile, std::wstring& error, const Parents& parents = {},
                     EditClash<Record>* clash = nullptr) const
    {
        return saveEdit(opened, edited, fieldsOf(names), stamps, false, absent, changedMeanwhile, error, parents, clash,
                        {});
    }

    /// The same by fields, where a field may be a list that the row keeps in several columns (see FormField), and
    /// with the `stamps` written also where the user changed nothing, so that a Save still tells who saved last. A
    /// field counts as changed, by the user or by another client, where any of its columns did; it is then written
    /// whole, and refused where the other client made it something else. Such a refusal fills `clash`, where given.
    /// With a rule, the record as it will be stored, the user's fields over what the row holds then, must keep it, in
    /// the same step: where the other client's fields with the user's break it, nothing is written, it fails with what
    /// the rule says, and `clash` holds the fields that the other client changed.
    bool saveFieldChanges(const Record& opened, const Record& edited, const std::vector<FormField>& fields,
                          const std::vector<std::string>& stamps, const std::wstring& absent,
                          const std::wstring& changedMeanwhile, std::wstring& error, const Parents& parents = {},
                          EditClash<Record>* clash = nullptr, const RecordRule<Record>& rule = {}) const
    {
        return saveEdit(opened, edited, fields, stamps, true, absent, changedMeanwhile, error, parents, clash, rule);
    }

    /// Changes the record as its row is stored at that moment, and writes the named columns of what the change made of
    /// it; see changeAsStored. The record holds only those columns. The change may refuse, and then nothing is written.
    bool changeRecordAsStored(const std::wstring& key, const std::vector<std::string>& names,
                              const std::function<bool(Record& stored, std::wstring& refusal)>& change,
                              const std::wstring& absent, std::wstring& error) const
    {
        const auto apply = [&](const Row& row, ColumnValues& values, std::wstring& refusal) {
            Record stored{};
            return decode(row, stored, refusal) && change(stored, refusal) &&
                   writeColumns(stored, names, values, refusal);
        };
        return changeAsStored(key, names, apply, absent, error);
    }

    /// Adds a statement for each record that writes the named columns of its row within a transaction.
    bool updatingAll(const std::vector<Record>& records, const std::vector<std::string>& names,
                     std::vector<std::string>& statements, std::wstring& error) const
    {
        for (const Record& record : records) {
            ColumnValues values;
            std::string reason;
            if (!writeColumns(record, names, values, error))
                return false;
            if (!buildUpdateSql(reason, this->name(), {this->keyColumn(), keyOf(record)}, values,
                                statements.emplace_back()))
                return fail(error, toWide(reason));
        }
        return true;
    }

    /// The columns that hold data, less the key and those named: what most updates write.
    std::vector<std::string> dataColumnsExcept(const std::vector<std::string>& kept = {}) const
    {
        std::vector<std::string> names;
        for (const auto& [schema, field] : columns)
            if (schema.type != ColumnType::key && field.write && !std::ranges::count(kept, schema.name))
                names.push_back(schema.name);
        return names;
    }

    /// Empties the list first, and leaves it empty after a failure.
    bool select(const Where& where, std::vector<Record>& records, std::wstring& error,
                const ReadOptions& options = {}) const
    {
        records.clear();
        Rows rows;
        return selectRows(where, rows, error, options) && decodeAll(rows, records, error);
    }

    /// As select, and adds to the writes that the rows are still as read; see RawTable::selectKept.
    bool selectKept(const Where& where, std::vector<Record>& records, WritesAsRead& writes, std::wstring& error,
                    const ReadOptions& options = {}) const
    {
        records.clear();
        Rows rows;
        return RawTable::selectKept(where, rows, writes, error, options) && decodeAll(rows, records, error);
    }

    /// At most one row: none gives no record, and several are unexpected.
    bool find(const Where& where, std::optional<Record>& record, std::wstring& error,
              const ReadOptions& options = {}) const
    {
        record.reset();
        std::vector<Record> records;
        if (!select(where, records, error, options))
            return false;
        if (records.size() == 1)
            record = std::move(records.front());
        return records.size() <= 1 || fail(error, unexpectedResults);
    }

    /// Exactly one row; any other number is unexpected, or, where no row matches, fails with `absent` if there is
    /// one. The record changes only when it was read, so a missing table that counts as empty leaves it as it was.
    bool readOne(const Where& where, Record& record, std::wstring& error, const ReadOptions& options = {},
                 const std::wstring& absent = {}) const
    {
        Rows rows;
        bool found = false;
        if (!query(buildSelectSql(name(), where, options.columns), rows, error, options.missingTable, &found))
            return false;
        if (!found)
            return true;
        if (rows.empty() && !absent.empty())
            return fail(error, absent);
        if (rows.size() != 1)
            return fail(error, unexpectedResults);
        Record decoded{};
        if (!decode(rows.front(), decoded, error))
            return false;
        record = std::move(decoded);
        return true;
    }

    /// Leaves the list as it was after a failure.
    bool decodeAll(const Rows& rows, std::vector<Record>& records, std::wstring& error) const
    {
        std::vector<Record> decoded(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!decode(rows[i], decoded[i], error))
                return false;
        records = std::move(decoded);
        return true;
    }

    /// Reads the columns that the row has into a new record, in column order.
    bool decode(const Row& row, Record& record, std::wstring& error) const
    {
        for (const auto& [schema, field] : columns)
            if (field.read)
                if (const auto value = row.find(schema.name);
                    value != row.end() && !field.read(record, toWide(value->second), error))
                    return false;
        return true;
    }

    /// The texts that the named columns store for the record, in column order.
    bool valuesOf(const Record& record, const std::vector<std::string>& names, ColumnValues& values,
                  std::wstring& error) const
    {
        values.clear();
        return writeColumns(record, names, values, error);
    }

    std::wstring keyOf(const Record& record) const
    {
        std::wstring key, ignored;
        write(columns.front(), record, key, ignored);
        return key;
    }

private:
    using ValuesByColumn = std::map<std::string, std::wstring>;

    bool valuesOf(const Record& record, const std::vector<std::string>& names, ValuesByColumn& values,
                  std::wstring& error) const
    {
        ColumnValues written;
        if (!writeColumns(record, names, written, error))
            return false;
        for (auto& [column, value] : written)
            values[column] = std::move(value);
        return true;
    }

    static bool differ(const FormField& field, const ValuesByColumn& one, const ValuesByColumn& other)
    {
        return std::ranges::any_of(field,
                                   [&](const std::string& column) { return one.at(column) != other.at(column); });
    }

    bool saveEdit(const Record& opened, const Record& edited, const std::vector<FormField>& fields,
                  const std::vector<std::string>& stamps, bool stampsAlone, const std::wstring& absent,
                  const std::wstring& changedMeanwhile, std::wstring& error, const Parents& parents,
                  EditClash<Record>* clash, const RecordRule<Record>& rule) const
    {
        if (clash)
            clash->fields.clear(); // Its record may be the one that the form opened with.
        std::vector<std::string> names;
        for (const FormField& field : fields)
            std::ranges::copy(field, std::back_inserter(names));
        ValuesByColumn before, after;
        if (!valuesOf(opened, names, before, error) || !valuesOf(edited, names, after, error))
            return false;
        std::vector<FormField> changed;
        std::vector<std::string> columns;
        for (const FormField& field : fields)
            if (differ(field, before, after)) {
                changed.push_back(field);
                std::ranges::copy(field, std::back_inserter(columns));
            }
        const std::wstring key = keyOf(edited);
        if (changed.empty() && (!stampsAlone || stamps.empty())) {
            Presence presence{};
            return probeKey(key, presence, error) && (presence == Presence::present || fail(error, absent));
        }
        const std::vector<std::string> changedColumns = columns;
        std::ranges::copy(stamps, std::back_inserter(columns));
        // A rule reads the whole record, and the write then holds only while none of its fields has changed since.
        std::vector<std::string> read = rule ? names : changedColumns;
        std::ranges::copy(stamps, std::back_inserter(read));
        const auto applyEdit = [&](const Row& row, ColumnValues& values, std::wstring& refusal) {
            Record stored{};
            ValuesByColumn now;
            if (!decode(row, stored, refusal) || !valuesOf(stored, changedColumns, now, refusal))
                return false;
            std::vector<FormField> clashed;
            for (const FormField& field : changed)
                if (differ(field, now, before) && differ(field, now, after))
                    clashed.push_back(field);
            if (clashed.empty() && rule) {
                Row merged = storedOver(opened, row);
                for (const std::string& column : changedColumns)
                    merged[column] = toNarrow(after.at(column));
                Record asStored{}, reopened{};
                ValuesByColumn theirs;
                std::wstring broken;
                if (!decode(merged, asStored, refusal))
                    return false;
                if (rule(asStored, broken))
                    return writeColumns(edited, columns, values, refusal);
                if (!decode(storedOver(opened, row), reopened, refusal) || !valuesOf(reopened, names, theirs, refusal))
                    return false;
                if (clash) {
                    *clash = {{}, std::move(reopened), broken};
                    for (const FormField& field : fields)
                        if (differ(field, theirs, before))
                            clash->fields.push_back(field);
                }
                return fail(refusal, broken);
            }
            if (clashed.empty())
                return writeColumns(edited, columns, values, refusal);
            // The form goes on from the record that it opened with, and the columns that this save writes as they are
            // stored: a field that its user left is not among them, so a second Save keeps what another user stored.
            Row written;
            for (const std::string& column : columns)
                if (const auto value = row.find(column); value != row.end())
                    written.insert(*value);
            Record reopened{};
            if (clash && !decode(storedOver(opened, written), reopened, refusal))
                return false;
            if (clash)
                *clash = {std::move(clashed), std::move(reopened)};
            return fail(refusal, changedMeanwhile);
        };
        return changeAsStored(key, read, applyEdit, absent, error, {}, nullptr, parents);
    }

    /// The record's row with the columns that `stored` holds as it holds them.
    Row storedOver(const Record& record, const Row& stored) const
    {
        Row row;
        for (const auto& column : columns)
            if (std::wstring text, ignored; write(column, record, text, ignored))
                row[column.schema.name] = toNarrow(text);
        for (const auto& [column, value] : stored)
            row[column] = value;
        return row;
    }

    static TableSchema schemaOf(std::string name, const Columns<Record>& columns)
    {
        TableSchema schema{std::move(name)};
        for (const auto& column : columns)
            schema.columns.push_back(column.schema);
        return schema;
    }

    static bool write(const Column<Record>& column, const Record& record, std::wstring& text, std::wstring& error)
    {
        return !column.field.write || column.field.write(record, text, error);
    }

    bool rowOf(const Record& record, std::vector<std::string>& values, std::wstring& error) const
    {
        for (const auto& column : columns) {
            std::wstring text;
            if (!write(column, record, text, error))
                return false;
            values.push_back(toNarrow(text));
        }
        return true;
    }

    bool writeColumns(const Record& record, const std::vector<std::string>& names, ColumnValues& values,
                      std::wstring& error) const
    {
        for (const auto& column : columns)
            if (std::ranges::count(names, column.schema.name) &&
                !write(column, record, values.emplace_back(ColumnValue{column.schema.name}).value, error))
                return false;
        assert(values.size() == names.size() && "a name is not one of this table's columns");
        return true;
    }

    Columns<Record> columns;
};
