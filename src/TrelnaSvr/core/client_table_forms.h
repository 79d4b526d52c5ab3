#pragma once

#include <string>
#include <vector>

struct sqlite3;

/// Brings every table of the file whose stored form goes beyond the client's back to it, keeping every row.
///
/// The client's form of a column is a name, the type text, real or blob, PRIMARY KEY and NOT NULL, in that order;
/// older releases made columns without a type, which stay so. A stored form that holds anything else (a CHECK, a
/// DEFAULT, a COLLATE, UNIQUE, ON CONFLICT, REFERENCES, AUTOINCREMENT, WITHOUT ROWID, a key of several columns, a
/// key on the table rather than on its column, another type) reached the file past an earlier release's check of
/// clients' statements, and would have the engine evaluate it, or act differently, at each statement on the table.
///
/// - The kept parts stay: each column's name and whether it is the key and NOT NULL. Another type becomes the one of
///   the three with the same affinity; one of integer or numeric affinity becomes text, which reads as the same text.
///   A key of several columns is dropped, the client's form having none.
/// - Where the rows can stay where they are (the table has rowids, no column needs a different affinity, none has a
///   DEFAULT, which rows made before their column was added read, and no index beyond the key's would go), only the
///   stored form is rewritten, and an index whose order changes with it is made again.
/// - Otherwise the rows are copied with their rowids into a new table of the client's form, which takes the table's
///   place once it is dropped. A table without rowids gets them in its key's order; one whose columns have taken
///   every name of the rowid gets new ones in the order of the old. Its triggers and indexes are made again.
/// - An index on an expression or with a WHERE that would have to be made again is dropped instead, as making it
///   would evaluate them.
///
/// Virtual tables and the tables behind them, and the engine's own, are left alone. Nothing of a removed clause is
/// evaluated on the way. Each table changes in a transaction of its own; a failure leaves the one under way as it was
/// and says which table it was. Call it on a connection that has read the schema and that nothing else uses.
/// `restored` receives the names of the tables that changed, in UTF-8.
bool restoreClientTableForms(sqlite3* connection, std::vector<std::string>& restored, std::string& error);
