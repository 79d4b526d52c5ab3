// Tables that reached a file past an earlier release's check of clients' statements, and what opening the file for
// clients makes of them.

#include "Dbwire/schema.h"
#include "TrelnaSvr/core/database.h"
#include "TrelnaSvr/core/new_database.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <span>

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
     "CREATE TABLE Marks06(MarkID text primary key, Student text, Mark real, Ratio text, Photo blob)",
     "MarkID"},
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
    // As older releases and the client itself made them.
    {"Old", {"CREATE TABLE Old(a, b primary key)", "INSERT INTO Old VALUES (1, 'x'), (2.5, 'y')"}, nullptr, "b"},
    {"Class06",
     {"CREATE TABLE Class06(ClassID text primary key not null, ClassYear text not null, Students text)",
      "INSERT INTO Class06 VALUES ('C1', '2026', '')"},
     nullptr,
     "ClassID"},
};

std::string rowsQuery(const Planted& table)
{
    const std::string name = "\"" + std::string{table.table} + "\"";
    return table.hadRowids ? "SELECT rowid AS row, * FROM " + name + " ORDER BY rowid"
                           : "SELECT * FROM " + name + " ORDER BY 1";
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
    std::map<std::string, Rows> before;
    std::map<std::string, std::string> formsBefore;
    {
        const auto owner = owners();
        for (const Planted& table : planted) {
            before[table.table] = query(*owner, rowsQuery(table));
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
            EXPECT_EQ(query(*database, rowsQuery(table)), before[table.table]);
        } else { // rowids are given in the key's order
            Rows numbered = before[table.table];
            for (std::size_t row = 0; row < numbered.size(); ++row)
                numbered[row]["row"] = std::to_string(row + 1);
            EXPECT_EQ(
                query(*database, "SELECT rowid AS row, * FROM \"" + std::string{table.table} + "\" ORDER BY rowid"),
                numbered);
        }
        if (!table.key)
            continue;
        for (const Row& row : before[table.table])
            EXPECT_EQ(query(*database, "SELECT count(*) AS n FROM \"" + std::string{table.table} + "\" WHERE \"" +
                                           table.key + "\" = " + sqlLiteral(row.at(table.key))),
                      (Rows{{{"n", "1"}}}))
                << row.at(table.key);
    }

    // Indexes and triggers stay, save one that would evaluate an expression to be made again. AUTOINCREMENT's counter
    // goes with the clause.
    EXPECT_EQ(query(*database,
                    "SELECT group_concat(name, ' ') AS names FROM (SELECT name FROM sqlite_master WHERE type "
                    "IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY name)"),
              (Rows{{{"names", "MarksByStudent MarksSeen TermsByYear"}}}));
    EXPECT_EQ(query(*database, "SELECT count(*) AS n FROM sqlite_sequence"), (Rows{{{"n", "0"}}}));
    EXPECT_EQ(query(*database, "SELECT TermID FROM Term03 WHERE TermYear = '2026'"), (Rows{{{"TermID", "B"}}}));
    EXPECT_EQ(query(*owners(), "PRAGMA integrity_check"), (Rows{{{"integrity_check", "ok"}}}));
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
    ASSERT_EQ(clients()->restoredTables().size(), 10u);
    const std::string bytes = contentsOf(file);
    const auto again = clients();
    ASSERT_TRUE(opened) << error;
    EXPECT_THAT(again->restoredTables(), ElementsAre());
    EXPECT_EQ(contentsOf(file), bytes);
}

TEST_F(ClientTableForms, ATableThatCannotTakeTheClientsFormKeepsItsOwnAndTheFileIsNotServed)
{
    // Two numbers that read as the same text.
    plant(std::array{Planted{
        "Numbers",
        {"CREATE TABLE Numbers(Value numeric primary key)", "INSERT INTO Numbers VALUES (0.1), (0.10000000000000002)"},
        nullptr}});
    const std::string bytes = contentsOf(file);
    const auto database = clients();
    EXPECT_FALSE(opened);
    EXPECT_THAT(
        error,
        HasSubstr("Table Numbers cannot be brought back to the form that Trelna makes: UNIQUE constraint failed"));
    EXPECT_EQ(errorOf(*database, "SELECT 1"), "Database not open");
    EXPECT_EQ(contentsOf(file), bytes);
}
