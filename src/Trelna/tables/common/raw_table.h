#pragma once

#include "Dbwire/schema.h"
#include "Trelna/core/statements.h"
#include "Trelna/tables/common/results.h"

#include <map>
#include <optional>

/// What a reader makes of a table that has never had a row.
enum class MissingTable { isEmpty, isError };

struct ReadOptions {
    std::vector<std::string> columns;         ///< Fetch only these; none means all.
    std::optional<MissingTable> missingTable; ///< In place of the table's own rule.
};

class RawTable;

/// The rows of a table that a condition picks: those that refer to a record, or the record itself.
struct RowsOf {
    const RawTable* table;
    Where where;
};

/// A list that a row holds, by the row's table and key and the column that holds the list: the students whom a class
/// lists.
struct ListedBy {
    const RawTable* table = nullptr;
    std::wstring key;
    std::string column;
};

/// A record that new rows are stored under, by its table and key, with what the user calls it: "The Term/Semester
/// 2027 Term 1". With a list, it counts only while the list holds its key as a line: a student's place in a class.
/// With `holding`, only while its row meets that too, such as holding the lists that a form checked as it read them.
/// `gone` is what a store tells where it is not there, in place of "... no longer exists".
struct Parent {
    const RawTable* table;
    std::wstring key;
    std::wstring name;
    ListedBy listedBy{};
    std::wstring gone{};
    Where holding{};
};

using Parents = std::vector<Parent>;

/// Makes the values to write into a row from what the row holds as it is read: the change of a list that the row holds,
/// or of some of its columns. It may refuse, and then nothing is written.
using ChangeOfRow = std::function<bool(const Row& stored, ColumnValues& values, std::wstring& error)>;

/// The same, where what must exist for the values to be stored follows from what the row holds: such as whoever a list
/// that the row holds names anew.
using ChangeOfRowUnder =
    std::function<bool(const Row& stored, ColumnValues& values, Parents& parents, std::wstring& error)>;

/// What one transaction writes, made from what was read for it, and kept only while that still holds: see writeAsRead.
struct WritesAsRead {
    std::vector<const RawTable*> tables; ///< Those that the statements and the condition name, made where missing.
    std::vector<std::string> statements;
    Where unchanged; ///< What was read for them is still as it was read.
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

    /// One column of the matching rows.
    bool selectColumn(const std::string& column, const Where& where, std::vector<std::wstring>& values,
                      std::wstring& error, std::optional<MissingTable> missingTable = {}) const;

    /// The count is 0 after a failure.
    bool count(const Where& where, int& count, std::wstring& error,
               std::optional<MissingTable> missingTable = {}) const;

    bool probe(const Where& where, Presence& presence, std::wstring& error) const;

    /// An empty key is absent, and nothing is sent.
    bool probeKey(const std::wstring& key, Presence& presence, std::wstring& error) const;

    /// Whether the table itself is there.
    bool probeTable(Presence& presence, std::wstring& error) const;

    /// Creates the table when it is not there. One request, or three for a new table. A value that is the name of one
    /// of the table's columns makes the insert read the stored names first. Each row has a value for every column.
    bool insertValues(const std::vector<std::vector<std::string>>& rows, RowOrigin origin, std::wstring& error) const;

    /// The statement that stores one row within a transaction, its values checked as insertValues checks them, but
    /// with the `computed` columns worked out by the server and only where the condition holds. One request when a
    /// value is the name of one of the table's columns, else none. runTransaction makes the table where it is missing.
    bool insertingSql(std::vector<std::string> row, const std::vector<ComputedColumn>& computed, const Where& condition,
                      std::string& sql, std::wstring& error) const;

    /// The statement that stores the rows within a transaction, their values checked as insertValues checks them.
    /// One request when a value is the name of one of the table's columns, else none.
    bool insertingRows(const std::vector<std::vector<std::string>>& rows, std::string& sql, std::wstring& error) const;

    /// Stores the row, whose key is `key`, where no row holds that key yet, with the `computed` columns worked out by
    /// the server; where one does, writes the `updated` values into that row instead. Then reads the listed columns,
    /// or all, of the row with the key into `stored`. One transaction, in one request, or three for a new table; the
    /// values are checked as insertingSql checks them. `stored` is written only on success. Both the insert and the
    /// update are made only while the parents exist; see runUnder.
    bool storeRowOnce(const std::wstring& key, std::vector<std::string> row,
                      const std::vector<ComputedColumn>& computed, const ColumnValues& updated,
                      const std::vector<std::string>& columns, Row& stored, std::wstring& error,
                      const Parents& parents = {}) const;

    /// As storeRowOnce, for a row that no other row may match in some of its values, such as a scheme's entry of one
    /// week: it is stored, or its `updated` values written, only while no row but its own meets `same`. Where one
    /// does, nothing is written, `stored` is left as it was, and `others` holds those rows as they are stored; else it
    /// is empty. One transaction, in one request, or three for a new table.
    bool storeRowOnceAlone(const std::wstring& key, std::vector<std::string> row,
                           const std::vector<ComputedColumn>& computed, const ColumnValues& updated,
                           const std::vector<std::string>& columns, const Where& same, Row& stored, Rows& others,
                           std::wstring& error, const Parents& parents = {}) const;

    /// A table that is there already is no failure.
    bool create(std::wstring& error) const;

    /// Runs an insert that insertingSql made, in a transaction of its own, and gives the stored value of one column of
    /// the row: the number that the server gave it. The value is written only on success.
    bool storeAndRead(const std::string& insert, const std::string& column, std::wstring& value,
                      std::wstring& error) const;

    bool updateValues(const std::wstring& key, const ColumnValues& values, std::wstring& error,
                      const Where& guard = {}) const;

    /// An empty key succeeds, and nothing is sent.
    bool remove(const std::wstring& key, std::wstring& error) const;

    /// Removes the row with the key unless one of the uses has rows, in one statement, so that nothing can be stored
    /// under it meanwhile. `counts` holds each use's number of rows as the statement found them: all 0 when it
    /// removed the row, or found none. One request, or three where a table is missing.
    bool removeUnused(const std::wstring& key, const std::vector<RowsOf>& uses, std::vector<int>& counts,
                      std::wstring& error) const;

    /// Removes the row with the key while nothing uses it, where the client counts the uses itself, as in a list
    /// that no statement can read. `count` tells whether anything uses the row, and gives the rows whose change
    /// since would make its count wrong, such as rowsOtherThan those that it read. The row is removed only while
    /// none of them has changed; where one has, it is counted anew, a few times at most. `used` tells whether the
    /// last count found a use, and the row stays.
    bool removeAsCounted(const std::wstring& key, const CountUses& count, bool& used, std::wstring& error) const;

    /// The rows with the keys by their keys, as removeAsRead takes them; a key without a row is left out, and so is
    /// every key where the table has never had a row.
    bool selectByKeys(const std::vector<std::wstring>& keys, std::map<std::wstring, Rows>& rows,
                      std::wstring& error) const;

    /// Removes the row with the key only while it holds just what `read` held, and then reads what is stored under the
    /// key, in one transaction: `stored` is empty where the row is gone, and otherwise holds what another client
    /// changed or stored meanwhile, which stays. With nothing read nothing is removed; with several rows read for one
    /// key, all of them must still hold what they held. One request, or three where the table is missing.
    bool removeAsRead(const std::wstring& key, const Rows& read, Rows& stored, std::wstring& error) const;

    /// The table's rows other than these, by the named columns as they were read: those stored or changed since.
    RowsOf rowsOtherThan(const Rows& read, const std::vector<std::string>& columns) const;

    /// Writes into the row with the key what the change makes of the columns as they are stored at that moment, and
    /// not as the caller read them before: so an entry that another client added to a list that the row holds, or a
    /// column that another client wrote, stays. The columns are read, changed, and written in one statement only while
    /// the row still holds what was read; where another client wrote them meanwhile, they are read and changed anew,
    /// a few times at most. Fails with `absent` where the row is not there. With uses, as updateUnused: the row keeps
    /// what it holds while one of them has rows, and `counts` tells them.
    /// With parents, it writes only while every one of them exists, as runUnder does.
    bool changeAsStored(const std::wstring& key, const std::vector<std::string>& columns, const ChangeOfRow& change,
                        const std::wstring& absent, std::wstring& error, const std::vector<RowsOf>& uses = {},
                        std::vector<int>* counts = nullptr, const Parents& parents = {}) const;

    /// As changeAsStored, but the change gives anew in each round what must exist for its values to be stored, from
    /// what the row holds as it is read. With uses, the row keeps what it holds while one of them has rows, and
    /// `counts` tells them.
    bool changeAsStoredUnder(const std::wstring& key, const std::vector<std::string>& columns,
                             const ChangeOfRowUnder& change, const std::wstring& absent, std::wstring& error,
                             const std::vector<RowsOf>& uses = {}, std::vector<int>* counts = nullptr) const;

    /// Reads as selectRows does, and adds to the writes that the rows that `where` picks are still just those read,
    /// each holding what it held in the columns read.
    bool selectKept(const Where& where, Rows& rows, WritesAsRead& writes, std::wstring& error,
                    const ReadOptions& options = {}) const;

    /// The same for a write into the row, such as one that takes an entry out of a list that it holds.
    bool updateUnused(const std::wstring& key, const ColumnValues& values, const std::vector<RowsOf>& uses,
                      std::vector<int>& counts, std::wstring& error) const;
    bool removeAll(const Where& where, std::wstring& error) const;

    bool drop(std::wstring& error) const;

protected:
    /// Like executeQuery, under the rule for a missing table. `found` tells whether the table is there.
    bool query(const std::string& sql, Rows& rows, std::wstring& error, std::optional<MissingTable> rule,
               bool* found = nullptr) const;

private:
    bool changeRow(const std::wstring& key, const std::vector<std::string>& columns, const ChangeOfRowUnder& change,
                   const std::wstring& absent, std::wstring& error, const std::vector<RowsOf>& uses,
                   std::vector<int>* counts) const;
    /// Whether a value is, letter case aside, the name of a column with which the table is made.
    bool namesAColumn(const std::vector<std::vector<std::string>>& rows) const;
    /// Refuses values of rows to be stored in a transaction as insertValues does.
    bool checkForTransaction(const std::vector<std::vector<std::string>>& rows, std::wstring& error) const;
    /// Runs the statement, made with the condition that no use has rows, and counts the uses after it.
    bool writeUnlessUsed(const std::vector<RowsOf>& uses,
                         const std::function<bool(const Where&, std::string& sql, std::string& error)>& statement,
                         std::vector<int>& counts, std::wstring& error) const;
    bool queryNumber(const std::string& expression, const Where& where, int& number, std::wstring& error,
                     std::optional<MissingTable> rule) const;

    TableSchema schema;
    MissingTable missingTable;
};

/// Runs the statements as one transaction: all of them take effect, or none. Where one of the tables is missing, it
/// creates them and runs the statements once more. The rows are those of every statement, one after the other.
bool runTransaction(const std::vector<const RawTable*>& tables, const std::vector<std::string>& statements, Rows& rows,
                    std::wstring& error);

/// Runs the writes that `make` makes from what it reads, in one transaction: all of them, and only while what it read
/// still holds (see selectKept), so that what another client writes meanwhile is neither undone nor missed. Where
/// another client wrote it meanwhile, it reads and makes them anew, a few times at most. Without statements nothing is
/// sent.
bool writeAsRead(const std::function<bool(WritesAsRead& writes, std::wstring& error)>& make, std::wstring& error);

/// "... no longer exists": what a reader or a store tells of a parent that is gone.
std::wstring goneText(const Parent& parent);

/// "... was changed by another user meanwhile": what a save tells of a record, or an entry of a list, that another user
/// changed since the form read it, where the two changes cannot both stay. By its name: "The Stream Form 1".
std::wstring changedMeanwhileText(const std::wstring& name);

/// "... was stored by another user meanwhile": what a store tells where another user stored the same record, by its
/// key, while the form was open. The page then shows the stored record.
std::wstring storedMeanwhileText(const std::wstring& name);

/// What a save tells where another user changed a field that this user changed too, naming the field as the page
/// labels it and what is stored there now: "The Surname of the Student Ann Lee (ST-0001) was changed by another user
/// meanwhile to "Banda". ..." The form then keeps what was typed and takes the stored record as the one it opened with,
/// so that a second Save writes the user's value.
std::wstring fieldChangedMeanwhileText(const std::wstring& field, const std::wstring& name, const std::wstring& stored);

/// A field that another user changed meanwhile, as the page labels it, and what is stored there now as the page shows
/// it.
struct ChangedField {
    std::wstring label;
    std::wstring stored;
};

/// fieldChangedMeanwhileText for each of the fields, one line each.
std::wstring fieldsChangedMeanwhileText(const std::vector<ChangedField>& fields, const std::wstring& name);

/// Holds while every parent exists. It grows with the number of parents but not its depth, so one condition may hold
/// a whole school's students.
Where allExist(const Parents& parents);

/// Runs the statements as runTransaction does, but keeps what they write only while every parent exists, counted once
/// after them in the same transaction; so they store nothing where a parent is gone, even one that another client
/// removes meanwhile. Then that fails with "... no longer exists", naming the first parent that is gone. The rows are
/// those of the statements.
bool runUnder(const Parents& parents, std::vector<const RawTable*> tables, std::vector<std::string> statements,
              Rows& rows, std::wstring& error);

/// A row's value as wide text; empty when the row lacks the column.
std::wstring valueOf(const Row& row, const std::string& column);
