// Tables that reached a file past an earlier release's check of clients' statements, and what opening the file for
// clients makes of them.

#include "Dbwire/schema.h"
#include "TrelnaSvr/core/database.h"
#include "TrelnaSvr/core/new_database.h"
#include "platform/system/text.h"
#include "support/eventually.h"
#include "support/scratch.h"
#include "support/stuck_engine.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <future>
#include <span>

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

struct Planted {
    const char* table;
    std::vector<std::string> statements; ///< Make it, fill it, and whatever else the file holds of it.
    const char* restoredForm;            ///< nullptr: left as it was.
    const char* key = nullptr;
    bool hadRowids = true;
};

const Planted planted[] = {
    {"blobs",
     {"CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB CHECK (length(value) < 100 OR rtreenode(2, NULL)))",
      "INSERT INTO blobs VALUES ('photo 1', x'00ff00'), ('photo 2', 'small')"},
     "CREATE TABLE blobs(key text primary key not null, value blob)",
     "key"},
    // An order of the key and of an index that the engine keeps in their trees.
    {"Term03",
     {"CREATE TABLE Term03(TermID text primary key desc collate nocase not null, TermYear text collate rtrim not null, "
      "Marks real)",
      "INSERT INTO Term03 VALUES ('B', '2026', 1.5), ('a', '2026 ', 2), ('c', '2025', NULL), ('D', '2024', 3)",
      "CREATE INDEX TermsByYear ON Term03(TermYear)"},
     "CREATE TABLE Term03(TermID text primary key not null, TermYear text not null, Marks real)",
     "TermID"},
    {"Receipts01",
     {"CREATE TABLE Receipts01(ReceiptID text constraint k primary key on conflict replace, Amount real null "
      "references Term03(TermID) on delete cascade, Payer text, constraint positive check (Amount > 0 or rtreenode(2, "
      "NULL)), foreign key (Payer) references Students03)",
      "INSERT INTO Receipts01 VALUES ('R1', 5, 'S1'), ('R2', 7.5, 'S2')"},
     "CREATE TABLE Receipts01(ReceiptID text primary key, Amount real, Payer text)",
     "ReceiptID"},
    // A column added to rows that were there: they read its default, which is in no row.
    {"Kept",
     {"CREATE TABLE Kept(Mark text DEFAULT (sqlite_source_id()), Note text)",
      "INSERT INTO Kept VALUES ('1', 'a'), ('2', 'b')", "ALTER TABLE Kept ADD COLUMN Extra text DEFAULT 'old'"},
     "CREATE TABLE Kept(Mark text, Note text, Extra text)"},
    {"Marks06",
     {"CREATE TABLE Marks06(MarkID integer primary key autoincrement, Student varchar(20) unique, Mark double, "
      "Ratio numeric, Photo blob)",
      "INSERT INTO Marks06 VALUES (5, 'S1', 1.5, '0.5', x'01'), (9, 'S2', 2, '7', NULL)",
      "CREATE INDEX MarksByStudent ON Marks06(Student)", "CREATE INDEX MarksByUpper ON Marks06(upper(Student))",
      "CREATE TRIGGER MarksSeen AFTER INSERT ON Marks06 BEGIN SELECT 1; END"},
     "CREATE TABLE Marks06(MarkID blob primary key, Student text, Mark real, Ratio blob, Photo blob)",
     "MarkID"},
    // As the release before let a client plant them. A number that its own type keeps exact, and two that would read
    // as one text.
    {"p",
     {"CREATE \vTABLE p(v numeric PRIMARY KEY, w integer)",
      "INSERT INTO p VALUES (0.1, 0.1), (0.10000000000000002, 0.10000000000000002)"},
     "CREATE TABLE p(v blob primary key, w blob)",
     "v"},
    {"n",
     {"CREATE \vTABLE n(a integer, b numeric, c int, d decimal(10,2), e real, f text)",
      "INSERT INTO n VALUES (0.30000000000000004, 0.30000000000000004, 0.30000000000000004, 0.30000000000000004, "
      "0.30000000000000004, 0.30000000000000004), (12345678901234567890, 12345678901234567890, 12345678901234567890, "
      "12345678901234567890, 12345678901234567890, 12345678901234567890), (9223372036854775807, 9223372036854775807, "
      "9223372036854775807, 9223372036854775807, 9223372036854775807, 9223372036854775807), (7, 7, 7, 7, 7, 7), (2.5, "
      "2.5, 2.5, 2.5, 2.5, 2.5), ('7', '2.5', 'x', x'07', '8', 9)",
      "CREATE INDEX nByB ON n(b)", "CREATE INDEX nAbove ON n(a) WHERE a > '1'"},
     "CREATE TABLE n(a blob, b blob, c blob, d blob, e real, f text)"},
    // The rowid's own column, whose values the rows do not hold.
    {"r",
     {"CREATE \vTABLE r(id integer PRIMARY KEY, x real)", "INSERT INTO r VALUES (7, 1), (-3, 2.5), (12, NULL)"},
     "CREATE TABLE r(id blob primary key, x real)",
     "id"},
    {"d",
     {"CREATE TABLE d(id INTEGER, x int, PRIMARY KEY(id DESC))", "INSERT INTO d VALUES (4, 1), (2, 2)"},
     "CREATE TABLE d(id blob primary key, x blob)",
     "id"},
    {"Grading05",
     {"CREATE TABLE Grading05(GradingID text primary key, Bands text) WITHOUT ROWID",
      "INSERT INTO Grading05 VALUES ('g2', 'x'), ('g1', 'y')"},
     "CREATE TABLE Grading05(GradingID text primary key not null, Bands text)",
     "GradingID",
     false},
    {"ClassRegister01",
     {"CREATE TABLE ClassRegister01(RegisterID text, Year text, primary key (RegisterID, Year))",
      "INSERT INTO ClassRegister01 VALUES ('R', '2025'), ('R', '2026')"},
     "CREATE TABLE ClassRegister01(RegisterID text, Year text)"},
    {"k", {"CREATE TABLE k(y, x DEFAULT (rtreenode(2, NULL)))", "INSERT INTO k VALUES (1, 2)"}, "CREATE TABLE k(y, x)"},
    // Only a collation changes, which an index with a WHERE or on an expression evaluates.
    {"t",
     {"CREATE TABLE t(a text collate nocase, b text, CHECK (b <> ''))", "INSERT INTO t VALUES ('X', '1'), ('x', '2')",
      "CREATE INDEX ci ON t(b) WHERE a = 'x'", "CREATE INDEX ce ON t(b, a = 'x')"},
     "CREATE TABLE t(a text, b text)"},
    // Named as a virtual table and more, it is not one of the tables that the engine's modules keep behind theirs,
    // which stay as they are.
    {"notes_2026",
     {"CREATE VIRTUAL TABLE notes USING fts4(body)", "INSERT INTO notes VALUES ('apple')",
      "CREATE VIRTUAL TABLE spots USING rtree(id, x0, x1)", "INSERT INTO spots VALUES (1, 0, 1)",
      "CREATE TABLE notes_2026(Note text check (Note <> ''))", "INSERT INTO notes_2026 VALUES ('n')"},
     "CREATE TABLE notes_2026(Note text)"},
    {"Fee Items",
     {"CREATE TABLE \"Fee Items\"([Item ID] text primary key collate nocase, `Amount \"Due\"` text check (`Amount "
      "\"Due\"` <> ''))",
      "INSERT INTO \"Fee Items\" VALUES ('I1', '5'), ('i2', '6')"},
     "CREATE TABLE \"Fee Items\"([Item ID] text primary key, `Amount \"Due\"` text)",
     "Item ID"},
    // A vertical tab, which the engine reads as a blank after another, as it passed an earlier check.
    {"Reasons01",
     {"CREATE TABLE Reasons01(ReasonID text primary key, Reasons text)", "INSERT INTO Reasons01 VALUES ('r', 'ill')",
      "PRAGMA writable_schema = ON",
      "UPDATE sqlite_master SET sql = 'CREATE TABLE Reasons01(ReasonID text primary key, Reasons text' || char(32, 11) "
      "|| "
      "'CHECK (Reasons <> ''''))' WHERE name = 'Reasons01'",
      "PRAGMA writable_schema = OFF"},
     "CREATE TABLE Reasons01(ReasonID text primary key, Reasons text)",
     "ReasonID"},
    // As older releases, the last one's open and the client itself made them.
    {"Old", {"CREATE TABLE Old(a, b primary key)", "INSERT INTO Old VALUES (1, 'x'), (2.5, 'y')"}, nullptr, "b"},
    {"Converted",
     {"CREATE TABLE Converted(Value text primary key, Other real)",
      "INSERT INTO Converted VALUES ('1.23456789012346e+19', 1), ('7', 0.5)"},
     nullptr,
     "Value"},
    {"Class06",
     {"CREATE TABLE Class06(ClassID text primary key not null, ClassYear text not null, Students text)",
      "INSERT INTO Class06 VALUES ('C1', '2026', '')"},
     nullptr,
     "ClassID"},
};

/// Each value's type and exact value, and the rowid, by the names of the table's columns.
std::string valuesQuery(const Planted& table, const Rows& columns)
{
    std::string query = table.hadRowids ? "SELECT rowid AS row" : "SELECT 0 AS row";
    for (const Row& column : columns) {
        const std::string name = "\"" + replaceAll(column.at("name"), "\"", "\"\"") + "\"";
        query += ", typeof(" + name + ") || ' ' || quote(" + name + ") AS " + name;
    }
    return query + " FROM \"" + table.table + "\" ORDER BY " + (table.hadRowids ? "rowid" : "2");
}

/// The literal of a value as valuesQuery gives it.
std::string literalOf(const std::string& value)
{
    return value.substr(value.find(' ') + 1);
}

/// As the system would end it, for the next request to start another.
void killEngine(const CDatabase& database)
{
    const pid_t engine = database.engineProcessId();
    ASSERT_TRUE(signalOwn(engine, SIGKILL)) << engine;
    for (std::string state; state != "Z";) { // until it has ended and waits for its parent
        std::ifstream status{"/proc/" + std::to_string(engine) + "/stat"};
        std::string id, name;
        if (!(status >> id >> name >> state))
            break;
        std::this_thread::sleep_for(10ms);
    }
}

class ClientTableForms : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(createDatabase(file, password, L"Hillcrest", error)) << error; }

    /// Opens the file as a program that holds its key.
    std::unique_ptr<CDatabase> owners()
    {
        auto database = CDatabase::Open(
            file, password, [] { return true; }, opened, error, CDatabase::Statements::owners);
        EXPECT_TRUE(opened) << error;
        return database;
    }

    std::unique_ptr<CDatabase> clients()
    {
        return CDatabase::Open(
            file, password, [] { return true; }, opened, error);
    }

    void plant(std::span<const Planted> tables)
    {
        const auto owner = owners();
        for (const Planted& table : tables)
            for (const std::string& statement : table.statements) {
                Rows ignored;
                ASSERT_TRUE(owner->Execute(statement, ignored, error)) << statement << ": " << error;
            }
    }

    static Rows query(CDatabase& database, const std::string& sql)
    {
        Rows rows;
        std::string error;
        EXPECT_TRUE(database.Query(sql, rows, error)) << sql << ": " << error;
        return rows;
    }

    static std::string errorOf(CDatabase& database, const std::string& sql)
    {
        Rows rows;
        std::string error;
        EXPECT_FALSE(database.Execute(sql, rows, error)) << sql;
        return error;
    }

    static std::string storedForm(CDatabase& database, const std::string& table)
    {
        const Rows rows = query(database, "SELECT sql FROM sqlite_master WHERE name = " + sqlLiteral(table));
        return rows.size() == 1 ? rows[0].at("sql") : "";
    }

    const std::filesystem::path file = scratchPath(L"school.tndb");
    const std::wstring password = L"it's a long password";
    bool opened = false;
    std::string error;
};

} // namespace

TEST_F(ClientTableForms, PlantedTablesTakeTheClientsFormWithEveryRowAndRowidAndTheirKeysFindThem)
{
    plant(planted);
    std::map<std::string, std::string> queries, formsBefore;
    std::map<std::string, Rows> before;
    {
        const auto owner = owners();
        for (const Planted& table : planted) {
            queries[table.table] =
                valuesQuery(table, query(*owner, "PRAGMA table_info(\"" + std::string{table.table} + "\")"));
            before[table.table] = query(*owner, queries[table.table]);
            formsBefore[table.table] = storedForm(*owner, table.table);
        }
    }

    // Were a removed clause evaluated on the way, its refused function would fail the open.
    const auto database = clients();
    ASSERT_TRUE(opened) << error;
    std::vector<std::string> expected;
    for (const Planted& table : planted)
        if (table.restoredForm)
            expected.push_back(table.table);
    EXPECT_EQ(database->restoredTables(), expected);

    for (const Planted& table : planted) {
        SCOPED_TRACE(table.table);
        EXPECT_EQ(storedForm(*database, table.table),
                  table.restoredForm ? table.restoredForm : formsBefore[table.table]);
        if (table.hadRowids) {
            EXPECT_EQ(query(*database, queries[table.table]), before[table.table]);
        } else { // rowids are given in the key's order
            Rows numbered = before[table.table];
            for (std::size_t row = 0; row < numbered.size(); ++row)
                numbered[row]["row"] = std::to_string(row + 1);
            EXPECT_EQ(query(*database, replaceAll(queries[table.table], "SELECT 0 AS row", "SELECT rowid AS row")),
                      numbered);
        }
        if (!table.key)
            continue;
        for (const Row& row : before[table.table])
            EXPECT_EQ(query(*database, "SELECT count(*) AS n FROM \"" + std::string{table.table} + "\" WHERE \"" +
                                           table.key + "\" = " + literalOf(row.at(table.key))),
                      (Rows{{{"n", "1"}}}))
                << row.at(table.key);
    }
    // Nothing converts a value for a column without affinity: a text is not the number that it reads as.
    EXPECT_EQ(query(*database, "SELECT (SELECT count(*) FROM n WHERE a = 7) || (SELECT count(*) FROM n WHERE a = '7') "
                               "|| (SELECT count(*) FROM n WHERE b = 2.5) AS n"),
              (Rows{{{"n", "202"}}}));

    // Indexes and triggers stay, save one that would evaluate an expression to be made again. AUTOINCREMENT's counter
    // goes with the clause.
    // An index with a WHERE compared by the affinity that went.
    EXPECT_EQ(query(*database,
                    "SELECT group_concat(name, ' ') AS names FROM (SELECT name FROM sqlite_master WHERE type "
                    "IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY name)"),
              (Rows{{{"names", "MarksByStudent MarksSeen TermsByYear nByB"}}}));
    EXPECT_EQ(query(*database, "SELECT count(*) AS n FROM sqlite_sequence"), (Rows{{{"n", "0"}}}));
    EXPECT_EQ(query(*database, "SELECT TermID FROM Term03 WHERE TermYear = '2026'"), (Rows{{{"TermID", "B"}}}));
    const auto owner = owners();
    EXPECT_EQ(query(*owner, "PRAGMA integrity_check"), (Rows{{{"integrity_check", "ok"}}}));
    EXPECT_EQ(query(*owner, "SELECT (SELECT count(*) FROM notes WHERE notes MATCH 'apple') || (SELECT count(*) FROM "
                            "spots WHERE x0 >= 0) AS n"),
              (Rows{{{"n", "11"}}}));
}

TEST_F(ClientTableForms, WhatThePlantedClausesDidTheyDoNoLonger)
{
    plant(planted);
    // Each fails on the clause that was planted, or would be taken otherwise than the client's form takes it.
    const std::pair<std::string, std::string> statements[] = {
        {"INSERT INTO blobs VALUES ('photo 3', zeroblob(200))", "ot authorized to use function rtreenode"},
        {"INSERT INTO Receipts01 VALUES ('R3', -1, 'S3')", "ot authorized to use function rtreenode"},
        {"INSERT INTO Kept(Note) VALUES ('c')", "ot authorized to use function sqlite_source_id"},
        {"INSERT INTO k(y) VALUES (3)", "ot authorized to use function rtreenode"},
        {"INSERT INTO Marks06(MarkID, Student) VALUES ('M1', 'S1')", "Datatype mismatch"},
        {"INSERT INTO Term03 VALUES ('A', '2027', NULL)", "UNIQUE constraint failed"},
        {"INSERT INTO \"Fee Items\" VALUES ('I3', '')", "CHECK constraint failed"},
        {"INSERT INTO Reasons01 VALUES ('s', '')", "CHECK constraint failed"},
    };
    {
        const auto owner = owners();
        for (const auto& [sql, failure] : statements)
            EXPECT_THAT(errorOf(*owner, sql), HasSubstr(failure)) << sql;
    }

    const auto database = clients();
    ASSERT_TRUE(opened) << error;
    for (const auto& [sql, failure] : statements) {
        Rows rows;
        EXPECT_TRUE(database->Execute(sql, rows, error)) << sql << ": " << error;
    }
    EXPECT_EQ(query(*database, "SELECT TermID FROM Term03 WHERE TermID = 'A'"), (Rows{{{"TermID", "A"}}}));
    EXPECT_EQ(query(*database, "SELECT * FROM Kept WHERE Note = 'c'"),
              (Rows{{{"Mark", ""}, {"Note", "c"}, {"Extra", ""}}}));
    EXPECT_EQ(query(*database, "SELECT rowid AS row, MarkID FROM Marks06 WHERE Student = 'S1' ORDER BY rowid"),
              (Rows{{{"row", "5"}, {"MarkID", "5"}}, {{"row", "10"}, {"MarkID", "M1"}}}));
    // The key no longer replaces the row it meets.
    EXPECT_THAT(errorOf(*database, "INSERT INTO Receipts01 VALUES ('R1', 1, 'S9')"), HasSubstr("UNIQUE constraint"));
    EXPECT_EQ(query(*database, "SELECT Payer FROM Receipts01 WHERE ReceiptID = 'R1'"), (Rows{{{"Payer", "S1"}}}));
}

TEST_F(ClientTableForms, ASecondOpenChangesNothingAndReportsNothing)
{
    plant(planted);
    ASSERT_EQ(clients()->restoredTables().size(),
              std::ranges::count_if(planted, [](const Planted& table) { return table.restoredForm != nullptr; }));
    const std::string bytes = contentsOf(file);
    const auto again = clients();
    ASSERT_TRUE(opened) << error;
    EXPECT_THAT(again->restoredTables(), ElementsAre());
    EXPECT_EQ(contentsOf(file), bytes);
}

TEST_F(ClientTableForms, AFileThatAnotherProgramWritesIsWaitedForAndATableThatItKeptBusyIsTriedAgain)
{
    Rows rows;
    {
        plant(std::span{planted}.first(1));
        const auto owner = owners();
        ASSERT_TRUE(owner->Execute("BEGIN IMMEDIATE", rows, error)) << error;
        // The file is let go once the open has found it held and waits to try again, or once the open has ended.
        const pid_t ownersEngine = owner->engineProcessId();
        std::atomic<bool> openEnded = false;
        auto committed = std::async(std::launch::async, [&] {
            bool waited = false;
            eventually([&] {
                waited = std::ranges::any_of(enginesOf(::getpid()), [&](pid_t engine) {
                    return engine != ownersEngine && pausesBetweenTries(engine);
                });
                return waited || openEnded;
            });
            Rows none;
            std::string failure;
            return std::pair{waited, owner->Execute("COMMIT", none, failure)};
        });
        const auto database = clients();
        openEnded = true;
        ASSERT_TRUE(opened) << error;
        EXPECT_EQ(committed.get(), std::pair(true, true)) << "the open waited, and the file was let go";
        EXPECT_THAT(database->restoredTables(), ElementsAre("blobs"));
        EXPECT_THAT(database->unusableTables(), ElementsAre());
    }

    // Past the open's wait, this engine cannot use the table, and the next one brings it back.
    plant(std::span{planted}.subspan(1, 1));
    const auto owner = owners();
    ASSERT_TRUE(owner->Execute("BEGIN IMMEDIATE", rows, error)) << error;
    const auto database = clients();
    ASSERT_TRUE(opened) << error;
    ASSERT_TRUE(owner->Execute("COMMIT", rows, error)) << error;
    EXPECT_EQ(errorOf(*database, "SELECT TermID FROM Term03"), "Table Term03 cannot be used: database is locked");
    killEngine(*database);
    EXPECT_EQ(query(*database, "SELECT TermID FROM Term03 WHERE TermYear = '2026'"), (Rows{{{"TermID", "B"}}}));
    EXPECT_EQ(storedForm(*database, "Term03"), planted[1].restoredForm);
}

TEST_F(ClientTableForms, ATableThatCannotBeBroughtBackStaysAsItWasAndClientsMayOnlyDropIt)
{
    // Rows that hold NULL where the stored form says NOT NULL, with a DEFAULT that has the rows copied.
    const auto broken = [](const std::string& table, const std::string& columns, const std::string& brokenColumns,
                           const std::string& rows) {
        return std::vector<std::string>{"CREATE TABLE " + table + columns, "INSERT INTO " + table + " VALUES " + rows,
                                        "PRAGMA writable_schema = ON",
                                        "UPDATE sqlite_master SET sql = 'CREATE TABLE " + table + brokenColumns +
                                            "' WHERE name = '" + table + "'",
                                        "PRAGMA writable_schema = OFF"};
    };
    std::vector<std::string> fees =
        broken("Fees01", "(a text, b text)", "(a text not null default ''d'', b text)", "(NULL, 'x'), ('y', NULL)");
    // The engine deletes what its statistics say of a table as it drops it, and its counter.
    fees.insert(fees.end(), {"CREATE INDEX FeesByB ON Fees01(b)",
                             "CREATE VIEW FeeCount AS SELECT count(*) AS n FROM "
                             "Fees01",
                             "CREATE TABLE Seen(a text)",
                             "CREATE TRIGGER Seeing AFTER INSERT ON Seen BEGIN DELETE FROM Fees01; END", "ANALYZE"});
    plant(std::array{
        Planted{"Fees01", fees, nullptr},
        Planted{"blobs",
                broken("blobs", "(key text primary key, value blob)",
                       "(key text primary key not null, value blob default "
                       "x''00'')",
                       "(NULL, x'01'), ('photo', x'02')"),
                nullptr},
        Planted{"Counted",
                broken("Counted", "(id integer primary key autoincrement, a text)",
                       "(id integer primary key autoincrement, a text not null default ''d'')", "(NULL, NULL)"),
                nullptr},
        planted[1]});
    const auto contents = [this] {
        const auto owner = owners();
        Rows rows = query(*owner, "SELECT name, sql FROM sqlite_master WHERE tbl_name IN ('Fees01', 'blobs')");
        for (const char* sql :
             {"SELECT rowid, quote(a), quote(b) FROM Fees01", "SELECT rowid, quote(key), quote(value) "
                                                              "FROM blobs"}) {
            const Rows values = query(*owner, sql);
            rows.insert(rows.end(), values.begin(), values.end());
        }
        return rows;
    };
    const Rows before = contents();

    const auto database = clients();
    ASSERT_TRUE(opened) << error;
    EXPECT_THAT(database->restoredTables(), ElementsAre("Term03"));
    const std::string fees01 = "Table Fees01 cannot be used: NOT NULL constraint failed: Fees01.a";
    const std::string blobs = "Table blobs cannot be used: NOT NULL constraint failed: blobs.key";
    const std::string counted = "Table Counted cannot be used: NOT NULL constraint failed: Counted.a";
    std::vector<std::string> texts;
    for (const UnusableTable& table : database->unusableTables())
        texts.push_back(unusableTableText(table));
    EXPECT_THAT(texts, ElementsAre(fees01, blobs, counted));

    // The engine is not asked about a table whose columns a statement does not name.
    const std::pair<std::string, std::string> refused[] = {
        {"SELECT * FROM Fees01", fees01},
        {"SELECT count(*) FROM Fees01", fees01},
        {"SELECT 1 FROM Term03 WHERE EXISTS (SELECT 1 FROM main.fees01)", fees01},
        {"SELECT n FROM FeeCount", fees01},
        {"EXPLAIN SELECT count(*) FROM Fees01", fees01},
        {"EXPLAIN QUERY PLAN SELECT count(*) FROM Fees01", fees01},
        {"explain/* of */query\n\vplan SELECT count(*) FROM Fees01", fees01},
        {"ALTER TABLE Fees01 ADD COLUMN c text", fees01},
        {"ALTER TABLE main.fees01 RENAME TO Other", fees01},
        {"ANALYZE Fees01", fees01},
        {"CREATE VIEW Fees01 AS SELECT 1", fees01},
        {"DROP VIEW Fees01", fees01},
        {"PRAGMA table_info(Fees01)", fees01},
        {"INSERT INTO Fees01 VALUES ('a', 'b')", fees01},
        {"INSERT INTO Seen VALUES ('a')", fees01},
        {"UPDATE Fees01 SET b = 'c'", fees01},
        {"DELETE FROM Fees01", fees01},
        {"CREATE TABLE fees01(a text)", fees01},
        {"DROP INDEX FeesByB", fees01},
        {"SELECT * FROM Term03, blobs", blobs},
    };
    for (const auto& [sql, text] : refused)
        EXPECT_EQ(errorOf(*database, sql), text) << sql;
    std::string value;
    EXPECT_FALSE(database->GetBlob("photo", value, error));
    EXPECT_EQ(error, blobs);
    EXPECT_FALSE(database->PutBlob("photo", "new", error));
    EXPECT_EQ(error, blobs);
    EXPECT_EQ(query(*database, "SELECT TermID FROM Term03 WHERE TermYear = '2026'"), (Rows{{{"TermID", "B"}}}));

    // A drop that is undone leaves the table as it was.
    Rows rows;
    EXPECT_FALSE(database->ExecuteAll(
        {"DROP TABLE blobs", "CREATE TABLE blobs(key text primary key not null, value blob)", "SELECT nothing"}, rows,
        error));
    EXPECT_EQ(errorOf(*database, "SELECT key FROM blobs"), blobs);
    EXPECT_EQ(contents(), before);

    // Once dropped, its name is free.
    EXPECT_TRUE(database->ExecuteAll(
        {"DROP TABLE Fees01", "CREATE TABLE Fees01(a text)", "INSERT INTO Fees01 VALUES ('new')"}, rows, error))
        << error;
    EXPECT_EQ(query(*database, "SELECT count(*) AS n FROM Fees01"), (Rows{{{"n", "1"}}}));
    EXPECT_EQ(errorOf(*database, "SELECT key FROM blobs"), blobs);
    EXPECT_TRUE(database->Execute("DROP TABLE Counted", rows, error)) << error;
    EXPECT_EQ(query(*owners(), "SELECT count(*) AS n FROM sqlite_sequence WHERE name = 'Counted'"),
              (Rows{{{"n", "0"}}}));
}
