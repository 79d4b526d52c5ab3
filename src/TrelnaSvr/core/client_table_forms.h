#pragma once

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

/// A table that could not be brought back to the client's form. It stays as it was, and clients' statements may only
/// drop it.
struct UnusableTable {
    std::string name;       ///< As the file holds it.
    std::string storedForm; ///< As the file holds it, which tells the table from one made later under its name.
    std::string reason;     ///< Why it could not be brought back, in UTF-8.
    /// It failed only because another connection held the file, busy or locked: a later open tries it again.
    bool momentary = false;
};

/// Its name in UTF-8.
std::string readableTableName(const UnusableTable& table);
/// "Table X cannot be used: why", in UTF-8.
std::string unusableTableText(const UnusableTable& table);

/// Brings every table of the file whose stored form goes beyond the client's back to it, keeping every value as it was.
///
/// The client's form of a column is a name, the type text, real or blob, PRIMARY KEY and NOT NULL, in that order;
/// older releases made columns without a type, which stay so. A stored form that holds anything else (a CHECK, a
/// DEFAULT, a COLLATE, UNIQUE, ON CONFLICT, REFERENCES, AUTOINCREMENT, WITHOUT ROWID, a key of several columns, a
/// key on the table rather than on its column, another type) reached the file past an earlier release's check of
/// clients' statements, and would have the engine evaluate it, or act differently, at each statement on the table.
///
/// - The kept parts stay: each column's name and whether it is the key and NOT NULL. A column of text or real affinity
///   takes that type; one of integer or numeric affinity becomes a blob, which has none, so that the engine keeps each
///   of its values with its own type and exact value. A key of several columns is dropped, the client's form having
///   none.
/// - The engine's records are typed, and affinity acts only on writes. So where the rows can stay where they are (the
///   table has rowids, no column has a DEFAULT, which rows made before their column was added read, no index beyond
///   the key's would go, and the key is not the rowid itself, whose values the rows do not hold), only the stored form
///   is rewritten, and an index whose order changes with it is made again.
/// - Otherwise the rows are copied with their rowids into a new table of the client's form, which takes the table's
///   place once it is dropped. Each column of the copy has the affinity of the one it comes from, or none, so that no
///   value converts. A table without rowids gets them in its key's order; one whose columns have taken every name of
///   the rowid gets new ones in the order of the old. Its triggers and indexes are made again.
/// - An index on an expression or with a WHERE is dropped from a table that changes: what it evaluates may read a
///   column's affinity or collation, which change, and making it again would evaluate it.
///
/// Virtual tables, the tables that the engine's modules keep behind them (`virtualTableNames`) and the engine's own
/// are left alone. Nothing of a removed clause is evaluated on the way. Each table changes in a transaction of its own.
/// A table that cannot be read or brought back stays as it was and goes to `unusable`, and the others are brought back
/// all the same: no table keeps the file from being served. One of `known`, which an earlier open could not bring
/// back, is not tried again while its stored form is the same, unless it failed only because the file was busy or
/// locked. Call it on a connection that has read the schema, that nothing else uses, and that waits a while for a busy
/// file. `restored` receives the names of the tables that changed, in UTF-8. It fails only when the file's list of
/// tables cannot be read, or a failed table's transaction cannot be undone.
bool restoreClientTableForms(sqlite3* connection, const std::vector<UnusableTable>& known,
                             std::vector<std::string>& restored, std::vector<UnusableTable>& unusable,
                             std::string& error);

/// Empty unless the stored form makes a virtual table. Then its name, and those of the tables that the engine's module
/// keeps behind it (fts3 and fts4, rtree), in lower case. Any other table is a table as any other, whatever its name
/// begins with.
std::vector<std::string> virtualTableNames(std::string_view name, std::string_view storedForm);
