// The grammar check reads a client's text as the engine's tokenizer does: each case asks the engine itself.

#include "TrelnaSvr/core/statement_grammar.h"

#include <gmock/gmock.h>
#include <sqlcipher/sqlite3.h>

using namespace std::string_literals;
using namespace std::string_view_literals;
using testing::HasSubstr;

namespace {

/// The engine as it comes.
class Engine {
public:
    Engine() { sqlite3_open(":memory:", &connection); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() { sqlite3_close(connection); }

    struct Compiled {
        bool ok = false;
        bool isStatement = false;
        std::size_t bytes = 0; ///< Of the text that the first statement took
    };

    Compiled compile(const std::string& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        const char* rest = nullptr;
        const bool ok =
            sqlite3_prepare_v2(connection, sql.c_str(), static_cast<int>(sql.size()), &statement, &rest) == SQLITE_OK;
        Compiled compiled{ok, statement != nullptr, ok ? static_cast<std::size_t>(rest - sql.c_str()) : 0};
        sqlite3_finalize(statement);
        return compiled;
    }

    /// Compiles to nothing: blanks and comments.
    bool skips(const std::string& sql) const
    {
        const Compiled compiled = compile(sql);
        return compiled.ok && !compiled.isStatement;
    }

    sqlite3* connection = nullptr;
};

std::string refusalOf(std::string_view sql)
{
    std::size_t bytes = 0;
    return checkStatementGrammar(sql, bytes);
}

/// Every byte, alone and after a space, and a few runs of blanks and comments.
std::vector<std::string> separators()
{
    std::vector<std::string> all{"/**/", "/* \v */", "--\v\n", "\t\v\f", "\r\n\v", "/*", "/* open", "-- open"};
    for (int byte = 1; byte < 256; ++byte) {
        all.emplace_back(1, static_cast<char>(byte));
        all.push_back(" "s + static_cast<char>(byte));
    }
    return all;
}

std::string rowsJoinedBy(const std::string& joint)
{
    std::string sql = "WITH x(a) AS (VALUES (1)";
    for (int row = 1; row <= mostNestedValuesRows; ++row)
        sql += joint + "(1)";
    return sql + ") SELECT count(*) FROM x";
}

} // namespace

TEST(StatementGrammar, TakesAsBlankWhatTheEngineTakesAsBlankAndNothingElse)
{
    // The engine goes on over a vertical tab within blanks, but does not begin a blank with one.
    const Engine engine;
    for (const std::string& separator : separators()) {
        if (separator.find(';') != std::string::npos)
            continue; // an empty statement to the engine: see below
        EXPECT_EQ(refusalOf("SELECT 1;" + separator).empty(), engine.skips(separator))
            << testing::PrintToString(separator);
    }
    EXPECT_TRUE(engine.skips(" \v"));
    EXPECT_FALSE(engine.skips("\v"));

    // What the engine would compile as a table with a CHECK, or as a long nested VALUES list, is refused however its
    // tokens are kept apart.
    int compiled = 0;
    for (const std::string& separator : separators())
        for (const std::string& sql :
             {"CREATE" + separator + "TABLE blobs(key text CHECK (key > 0))", rowsJoinedBy("," + separator)})
            if (engine.compile(sql).ok) {
                ++compiled;
                EXPECT_THAT(refusalOf(sql), HasSubstr("Not authorized")) << testing::PrintToString(separator);
            }
    EXPECT_TRUE(engine.compile("CREATE \vTABLE blobs(key text CHECK (key > 0))").ok);
    EXPECT_TRUE(engine.compile(rowsJoinedBy(", \v")).ok);
    EXPECT_GT(compiled, 20);
}

TEST(StatementGrammar, EndsTheStatementWhereTheEngineDoesAndRefusesAnythingAfterItButBlanksAndComments)
{
    const Engine engine;
    // A statement, and what follows it that the engine skips. With a semicolon the engine ends the statement there;
    // without one it reads on to the end of the text. Either way the statement's own length, without a comment after
    // it, is what bounds its compiler.
    const std::pair<const char*, const char*> alone[] = {
        {"", ""},
        {"", "-- nothing"},
        {"SELECT 1", ""},
        {"SELECT 1", " -- done"},
        {"SELECT 1", " /* done */\n"},
        {"SELECT 1", "/* never closed"},
        {"SELECT 1;", ""},
        {"SELECT 1;", " \n"},
        {"SELECT 1;", " -- done"},
        {"SELECT 1;", " /* done */ "},
        {"SELECT 1;", " /* never closed"},
        {"SELECT 1 /* ; */;", ""},
        {"SELECT 1 -- ;\n;", ""},
        {"SELECT ';' AS a;", ""},
        {"SELECT 'it''s; so';", ""},
        {"SELECT \"a;\" FROM (SELECT 1 AS \"a;\");", ""},
        {"SELECT [a;] FROM (SELECT 1 AS [a;]);", ""},
        {"SELECT `a;` FROM (SELECT 1 AS `a;`);", ""},
        {"SELECT x'3B';", ""},
        {"SELECT $a(;);", ""},
        {"SELECT 1e+5", " "},
    };
    for (const auto& [statement, after] : alone) {
        const std::string sql = std::string{statement} + after;
        std::size_t bytes = 0;
        EXPECT_EQ(checkStatementGrammar(sql, bytes), "") << sql;
        EXPECT_EQ(bytes, std::string_view{statement}.size()) << sql;
        const Engine::Compiled compiled = engine.compile(sql);
        EXPECT_TRUE(compiled.ok) << sql;
        EXPECT_EQ(compiled.bytes, std::string_view{statement}.ends_with(';') ? bytes : sql.size()) << sql;
        EXPECT_TRUE(*after == '\0' || engine.skips(after)) << sql;
    }

    const std::string followed[] = {
        "SELECT 1; SELECT 2",
        "SELECT 1; DROP TABLE t",
        "SELECT 1;;",
        "; SELECT 1",
        "SELECT 1; x",
        "SELECT 1; /",
        "SELECT 1;\v",
        "SELECT 1\0"s,
        "SELECT 1; -- a\0 DROP TABLE t"s,
        "SELECT 'a\0'; DROP TABLE t"s,
        // the engine takes the body as part of the statement, and the check ends at its first semicolon
        "CREATE TRIGGER r AFTER INSERT ON t BEGIN DELETE FROM t; END",
    };
    for (const auto& sql : followed)
        EXPECT_EQ(refusalOf(sql), "Not authorized: each text holds one statement, with nothing after it but blanks "
                                  "and comments")
            << testing::PrintToString(sql);
}

TEST(StatementGrammar, RefusesParenthesesDeeperThanTheEngineParsesAtOnce)
{
    const auto nested = [](int depth) { return "SELECT " + std::string(depth, '(') + "1" + std::string(depth, ')'); };
    EXPECT_EQ(refusalOf(nested(deepestParentheses)), "");
    EXPECT_FALSE(Engine{}.compile(nested(deepestParentheses - 1)).ok);

    // However many there are, the check keeps one token and the depth; scripts/bench times it.
    const std::string opened = "SELECT " + std::string(250'000'000, '(');
    EXPECT_EQ(refusalOf(opened), "Not authorized: parentheses nest more than 100 deep");
    EXPECT_EQ(refusalOf(opened + ")"), "Not authorized: parentheses nest more than 100 deep");
}

TEST(StatementShape,
     IsOneForStatementsThatDifferOnlyInTheirValuesTheLengthsOfTheirListsBlanksCommentsAndHowNamesAreWritten)
{
    const std::string_view query = "SELECT Name FROM Pupils WHERE PupilID = 'ST-1' AND Mark > 40";
    const std::string_view classes = "SELECT Name FROM Pupils WHERE ClassID IN ('A', 'B')";
    const std::string_view marks = "INSERT INTO Marks VALUES ('A', 50)";
    const struct {
        std::string_view first, second;
        bool same;
    } cases[]{
        {query, "SELECT Name FROM Pupils WHERE PupilID = 'O''Brien' AND Mark > 4.5e1", true},
        {query, "select name  from pupils -- a note\n where pupilid = ?1 AND mark > x'ff'", true},
        {query, "SELECT Name FROM Pupils WHERE PupilID = :id /* one */ AND Mark > 0x28", true},
        {query, "SELECT Surname FROM Pupils WHERE PupilID = 'ST-1' AND Mark > 40", false},
        {query, "SELECT Name FROM Pupils WHERE PupilID = 'ST-1' AND Mark >= 40", false},
        {query, "SELECT Name FROM Pupils WHERE PupilID = 'ST-1'", false},
        // The engine reads to a zero.
        {query, "SELECT Name FROM Pupils WHERE PupilID = 'ST-1' AND Mark > 40\0 OR 1"sv, true},
        // Names as the engine takes them, whatever their quotes and the case of their letters; a sign before a value,
        // and a semicolon at the end.
        {query, "SELECT Name FROM \"Pupils\" WHERE PupilID = 'ST-1' AND Mark > 40", true},
        {query, "SELECT [NAME] FROM `pupils` WHERE \"PupilId\" = 'ST-1' AND Mark > -40;", true},
        {query, "SELECT \"Name \" FROM Pupils WHERE PupilID = 'ST-1' AND Mark > 40", false},
        {query, "SELECT Name FROM Pupils WHERE PupilID = 'ST-1' AND Mark > 40;;", false},
        {"SELECT Mark - 40 FROM Marks", "SELECT Mark - -40 FROM Marks", true},
        {"SELECT Mark - 40 FROM Marks", "SELECT Mark + 40 FROM Marks", false},
        {"SELECT Mark FROM Marks LIMIT -1", "SELECT Mark FROM Marks LIMIT 20", true},
        // A list of values, or of rows, of any length, where each is like the one before it.
        {classes, "SELECT Name FROM Pupils WHERE ClassID IN ('C');", true},
        {classes, "SELECT Name FROM Pupils WHERE ClassID IN (?1, ?2, -3, 'D', 'E')", true},
        {classes, "SELECT Name FROM Pupils WHERE ClassID IN ('A', Surname)", false},
        {classes, "SELECT Name FROM Pupils WHERE ClassID NOT IN ('A', 'B')", false},
        {marks, "INSERT INTO Marks VALUES ('B', 72), ('C', -1), ('D', 3);", true},
        {marks, "INSERT INTO Marks VALUES ('A')", false},
        {marks, "INSERT INTO Marks VALUES ('A', 50), ('B', Mark)", false},
        {"WITH x(a) AS (VALUES (1), (2)) SELECT a FROM x WHERE a IN (1, 2, 3)",
         "WITH x(a) AS (VALUES (5)) SELECT a FROM x WHERE a IN (4)", true},
    };
    for (const auto& test : cases)
        EXPECT_EQ(statementShape(test.first) == statementShape(test.second), test.same)
            << test.first << " | " << test.second;
    EXPECT_NE(statementShape(query) >> 63, 0U);

    // A list's shape is that of its statements in their order, and none of them alone.
    const std::vector<std::string> list{"DELETE FROM Marks WHERE ClassID = 'A'", "INSERT INTO Marks VALUES('A', 50)"};
    EXPECT_EQ(statementsShape(list),
              statementsShape({"DELETE FROM Marks WHERE ClassID = 'B'", "INSERT INTO Marks VALUES('B', 72)"}));
    EXPECT_NE(statementsShape(list), statementsShape({list[1], list[0]}));
    EXPECT_NE(statementsShape(list), statementShape(list[0]));
    EXPECT_NE(statementsShape({"SELECT 1", "SELECT 2"}), statementsShape({"SELECT 1 SELECT 2"}));
}

TEST(StatementShape, OfATextThatTheCheckRefusesIsReadOnlyAsFarAsTheCheckReadsAndIsNoAcceptedStatementsShape)
{
    const std::string opened = "SELECT " + std::string(deepestParentheses + 1, '(');
    std::string rows = "WITH x(a) AS (VALUES (1)";
    for (int row = 0; row < mostNestedValuesRows; ++row)
        rows += ", (1)";
    // What follows the token that the check refuses is never read: these differ only there.
    const std::pair<std::string, std::string> beyond[]{
        {"SELECT 1; SELECT 2", "SELECT 1; DELETE FROM Marks WHERE Mark > 40"},
        {opened + "1", opened + ")))"},
        {rows + ", (2)) SELECT a FROM x", rows + ", (2), ('more', 'rows')"},
        {"CREATE TABLE t(a text CHECK (a > 0))", "CREATE TABLE t(a text DEFAULT 1, b blob)"},
        {"SELECT 1;;", "SELECT 1;; DROP TABLE Marks"},
    };
    for (const auto& [first, second] : beyond) {
        EXPECT_THAT(refusalOf(first), HasSubstr("Not authorized")) << first;
        EXPECT_EQ(statementShape(first), statementShape(second)) << first;
    }

    // Nor is a refused statement's shape that of the statement that it begins with.
    EXPECT_NE(statementShape("SELECT 1; SELECT 2"), statementShape("SELECT 1"));
    EXPECT_NE(statementShape("SELECT 1; SELECT 2"), statementShape("SELECT 1;"));
    EXPECT_NE(statementShape(opened + "1"), statementShape(opened.substr(0, opened.size() - 1)));

    // A list is read to its first statement that is refused, as the engine runs no statement after it.
    const std::vector<std::string> list{"DELETE FROM Marks WHERE ClassID = 'A'", "SELECT 1; SELECT 2", "SELECT 3"};
    EXPECT_EQ(statementsShape(list), statementsShape({list[0], list[1], "DELETE FROM Marks"}));
    EXPECT_NE(statementsShape(list), statementsShape({list[0], "SELECT 1", "SELECT 3"}));
    EXPECT_NE(statementsShape(list), statementsShape({"DELETE FROM Pupils", list[1], list[2]}));
}
