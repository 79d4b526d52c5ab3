// The server's own versions of the engine's functions, against the engine's, and what the server does about a
// statement that would run long in one call or in its compiler.

#include "Dbwire/envelope.h"
#include "TrelnaSvr/core/database.h"
#include "TrelnaSvr/core/engine_functions.h"
#include "TrelnaSvr/core/new_database.h"
#include "TrelnaSvr/core/statement_watch.h"
#include "platform/system/files.h"
#include "support/own_time.h"
#include "support/scratch.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <sqlcipher/sqlite3.h>

#include <climits>
#include <regex>
#include <set>
#include <tuple>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

/// A connection to the engine as it comes: its own functions, no limit beyond the server's on a text's length.
class PlainEngine {
public:
    PlainEngine()
    {
        sqlite3_open(":memory:", &connection);
        sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, messageLimit);
    }
    PlainEngine(const PlainEngine&) = delete;
    PlainEngine& operator=(const PlainEngine&) = delete;
    ~PlainEngine() { sqlite3_close(connection); }

    /// The first column of the first row, or the error with its first letter in upper case, as the server gives it.
    std::string answer(const std::string& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        int result = sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr);
        std::string answer;
        if (result == SQLITE_OK && (result = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            answer = text ? reinterpret_cast<const char*>(text) : "";
        } else {
            answer = sqlite3_errmsg(connection);
            answer[0] = static_cast<char>(std::toupper(answer[0]));
        }
        sqlite3_finalize(statement);
        return answer;
    }

    sqlite3* connection = nullptr;
};

/// One result as bytes: its type, and its text or its error.
std::string outcomeOf(sqlite3* connection, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    std::string outcome;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        outcome = std::to_string(sqlite3_column_type(statement, 0)) + " " +
                  (bytes ? std::string(bytes, sqlite3_column_bytes(statement, 0)) : "");
    } else {
        outcome = std::string{"error "} + sqlite3_errmsg(connection);
    }
    sqlite3_finalize(statement);
    return outcome;
}

/// Two connections whose texts may be far shorter than a message, so that results at the edge are cheap: one with
/// the engine's own functions, and one with the server's in their place.
class ShortTexts {
public:
    explicit ShortTexts(int limit)
    {
        for (sqlite3** connection : {&engine, &server}) {
            sqlite3_open(":memory:", connection);
            sqlite3_limit(*connection, SQLITE_LIMIT_LENGTH, limit);
        }
        std::string error;
        functions = WatchedFunctions::Install(server, watch, error);
        EXPECT_TRUE(functions) << error;
    }
    ShortTexts(const ShortTexts&) = delete;
    ShortTexts& operator=(const ShortTexts&) = delete;
    ~ShortTexts()
    {
        sqlite3_close(server);
        functions.reset();
        sqlite3_close(engine);
    }

    sqlite3* engine = nullptr;
    sqlite3* server = nullptr;

private:
    std::atomic<bool> closing = false;
    StatementWatch watch{closing};
    std::unique_ptr<WatchedFunctions> functions;
};

class EngineFunctionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createDatabase(file, L"", L"Hillcrest", error)) << error;
        database = CDatabase::Open(
            file, L"", [] { return true; }, opened, error);
        ASSERT_TRUE(opened) << error;
    }

    /// The first column of the first row, or the error.
    std::string answer(const std::string& sql)
    {
        Rows rows;
        if (!database->Query(sql, rows, error))
            return error;
        return rows.empty() ? "" : rows.front().begin()->second;
    }

    const std::filesystem::path file = scratchPath(L"school.tndb");
    std::unique_ptr<CDatabase> database;
    bool opened = false;
    std::string error;
};

} // namespace

TEST_F(EngineFunctionsTest, TheServersOwnGiveTheEnginesResults)
{
    // Pure ASCII, so that the server's stored text and the engine's UTF-8 are the same bytes; other characters come
    // from char() and blobs, valid UTF-8 and not.
    const char* expressions[] = {
        // LIKE: case folding of ASCII letters only, wildcards, and an escape character that is itself a wildcard
        "'abc' LIKE 'a%'", "'ABC' LIKE 'a_c'", "'abc' LIKE '%B%'", "'abc' LIKE 'ab'", "'' LIKE '%'", "'a' LIKE ''",
        "'a%c' LIKE 'a!%c' ESCAPE '!'", "'abc' LIKE 'a!%c' ESCAPE '!'", "'a_c' LIKE 'a__' ESCAPE '_'",
        "'abc' LIKE 'ab%' ESCAPE '%'", "'ab' LIKE 'a%_' ESCAPE '_'", "'ab' LIKE 'ab!' ESCAPE '!'",
        "'x' LIKE 'x' ESCAPE 'ab'", "'x' LIKE 'x' ESCAPE NULL", "char(233) LIKE char(201)", "'aXbXc' LIKE '%x%X%'",
        "char(233, 98) LIKE '%B'", "like('a%', 'abc')", "like('a_', 'ab', '_')", "NULL LIKE 'a'", "'a' LIKE NULL",
        "12 LIKE '1_'", "x'616263' LIKE 'a%'", "'a' LIKE printf('%.*c', 50001, 'a')",
        // GLOB: classes with ranges, negation and a leading ], byte-wise search for what follows a star
        "'abc' GLOB 'a*'", "'abc' GLOB 'A*'", "'a]c' GLOB 'a[]]c'", "'abc' GLOB 'a[^x]c'", "'abc' GLOB 'a[a-c]c'",
        "'a-c' GLOB 'a[a-]c'", "'a' GLOB '[a'", "'abc' GLOB '*[c]'", "'abc' GLOB '*[^c]'", "'a?c' GLOB 'a[?]c'",
        "'abc' GLOB '?b?'", "'' GLOB '*'", "'x' GLOB ''", "'x' GLOB '*?'", "'' GLOB '*?'", "1.5 GLOB '1*'",
        "char(1000) GLOB '[' || char(999) || '-' || char(1001) || ']'", "char(320) GLOB '*' || char(128)",
        "char(128) || 'x' GLOB '*' || char(128) || 'x'", "CAST(x'C380' AS TEXT) GLOB '*' || CAST(x'80' AS TEXT)",
        "'abcabd' GLOB '*ab[d]'", "printf('%.*c', 30, 'a') GLOB '*a*a*a*a*ab'", "glob('*b', 'ab')",
        // instr: characters for text, bytes for two blobs, and the engine's tries at where a character begins
        "instr('abcabc', 'ca')", "instr('abc', '')", "instr('', '')", "instr('', 'a')", "instr(NULL, 'a')",
        "instr('a', NULL)", "instr(12345, 34)", "instr(x'010203', x'0203')", "instr(x'0102', x'')",
        "instr('a' || char(233) || 'b', 'b')", "instr(CAST(x'A9C3A9' AS TEXT), CAST(x'A9' AS TEXT))",
        "instr(char(233, 233), CAST(x'A9' AS TEXT))", "instr(x'41', 'A')", "instr('abcdef', 'def')",
        // replace: bytes, from the left, without overlap; an empty pattern gives the first value as it is
        "replace('aaaa', 'aa', 'b')", "replace('abc', '', 'x')", "replace(123, '', 'x')", "replace(x'6162', '', 'x')",
        "replace('abc', 'b', NULL)", "replace(NULL, 'b', 'x')", "replace('abc', NULL, 'x')", "replace('abc', 'b', '')",
        "replace(12345, 3, 9)", "replace('a' || char(0) || 'b', char(0), 'x')", "replace('abc', 'abcd', 'x')",
        "replace(char(233, 97), CAST(x'A9' AS TEXT), 'x')", "replace('abab', 'ab', 'abab')",
        // trim: the set's characters in its order, lead bytes on their own among them
        "trim('  a  ')", "ltrim('  a  ')", "rtrim('  a  ')", "trim('xxaxx', 'x')", "ltrim('abcba', 'ab')",
        "rtrim('abcba', 'ab')", "trim('abc', '')", "trim(NULL)", "trim('a', NULL)", "trim(123, '1')",
        "trim(char(233, 97, 233), char(233))", "ltrim(CAST(x'C3A9C3' AS TEXT), CAST(x'C3' AS TEXT))",
        "ltrim(CAST(x'C3A9C3' AS TEXT), CAST(x'C3C3A9' AS TEXT))", "trim(x'20612020')", "rtrim('a..', '.')",
        // printf: the engine's, for what does not ask for too much
        "printf('%d|%5d|%-5d|%05d|%+d|% d', 42, 42, 42, 42, 42, 42)", "printf('%x %X %o %#x %#o', 255, 255, 8, 255, 8)",
        "printf('%f %.2f %10.3f %-10.1f| %e %E %g %G', 3.14159, 3.14159, 3.14159, 3.14159, 31.4, 31.4, 1e-7, 1e20)",
        "printf('%s|%10s|%-10s|%.2s', 'abc', 'abc', 'abc', 'abc')", "printf('%q %Q %Q %w', 'a''b', 'x', NULL, 'x\"y')",
        "printf('%c%c', 'hello', '')", "printf('%.3c', 'x')", "printf('%5%')", "printf('%n%s', 'a')",
        "printf('%T%s', 'a')", "printf('%k%s', 'a')", "printf('abc%')", "printf('%5')", "printf('%d %d', 1)",
        "printf('%*d|%-*d|%.*f', 5, 1, 5, 2, 3, 3.14159)", "printf('%s')", "printf(NULL)", "printf()",
        "printf('%lld %lu %li', 9223372036854775807, -1, 5)", "printf('%!.20e %!.3g', 0.1, 1.0)", "printf('%p', 255)",
        "printf('%r', 1)", "printf('%,d', 1234567)", "printf('%z', 'x')", "printf('%.*f', 300000000, 1.0)",
        "printf('%0*d', 300000000, 1)", "printf('%.*c', 300000000, 'a')", "printf('%*s', 300000000, 'a')",
        "printf('%d', 'x', 'y')",
        // the rest, the engine's own behind a look at the clock
        "substr('abcdef', 2, 3)", "substr(char(233, 98, 99), 2)", "substr(x'010203', 2, 1)", "substr('abc', -2)",
        "upper('abc' || char(233))", "lower('ABC')", "upper(12)", "upper(NULL)", "hex(12)", "hex(x'00ff')",
        "quote(1.5)", "quote('a''b')", "quote(x'00ff')", "quote(NULL)", "soundex('Robert')", "soundex('')",
        "zeroblob(3)", "zeroblob(-1)", "length(randomblob(10))", "randomblob(300000000)"};

    const PlainEngine engine;
    for (const char* expression : expressions) {
        const std::string e = expression;
        const std::string sql = "SELECT typeof(" + e + ") || ' ' || hex(" + e + ")";
        EXPECT_EQ(answer(sql), engine.answer(sql)) << expression;
    }
}

TEST_F(EngineFunctionsTest, TheEnginesResultsOnWhatItsOwnOnceGotWrong)
{
    // Found by comparing the two on generated calls: an empty blob handed on as NULL, the least int taken as a width
    // or precision, and a wildcard followed by U+0080, which the engine looks for by its second byte and so finds
    // within a character too.
    const std::pair<const char*, const char*> cases[] = {
        {"upper(X'')", "text "},
        {"lower(zeroblob(0))", "text "},
        {"quote(zeroblob(0))", "text X''"},
        {"quote(X'')", "text X''"},
        {"printf('%*d', -2147483648, 5)", "text 5"},
        {"printf('%-*d|', -2147483648, 5)", "text 5|"},
        {"printf('%.*d', -2147483648, 5)", "text 5"},
        {"printf('%*.*s|', -2147483648, -2147483648, 'ab')", "text ab|"},
        {"printf('%*s|', 2147483648, 'a')", "text a|"},
        {"printf('%.*s', 4294967295, 'abc')", "text a"},
        {"printf('%.*d', -5, 1)", "text 00001"},
        {"printf('%.*s', 2147483647, 'abc')", "text abc"},
        {"printf('%*d', 2147483647, 5)", "null "},
        {"printf('%.*c', 2147483647, 'x')", "null "},
        {"printf('%2147483647d', 5)", "null "},
        {"printf('%2147483648d|', 5)", "text 5|"},
        {"printf('%.2147483648s', 'ab')", "text "},
        {"glob('*' || char(128) || '*' || char(169), char(128, 262313))", "integer 1"},
        {"char(128, 262313) GLOB '*' || char(128) || '*' || char(169)", "integer 1"},
        {"glob('*' || char(128) || '*' || char(170), char(128, 262313))", "integer 0"},
        {"like('%' || char(128) || '%' || char(169), char(128, 262313))", "integer 1"},
        {"char(128, 262313) LIKE '%' || char(128) || '_' || char(169)", "integer 1"},
        // a buffer of 0x7fffff00 bytes or more is refused, and what was written before is the result
        {"printf(' % 0.*lg', 2147483647)", "text  "},
        {"printf('%s% 0.*lg', '', 2147483647)", "text "},
        {"printf('% 0.*lg', 2147483647)", "null "},
        {"printf('ab%.*d|', 2147483382, 7)", "text ab"},
        // a text padded by the largest int, where the engine's count of the room that it asks overflows
        {"printf('%#*.*z',2147483647)", "Out of memory"},
        {"printf('%%%lu%%%#-*z',X'',2147483647)", "Out of memory"},
        {"printf('%+*.llz',2147483647,-9223372036854775808,X'','ab''c')", "Out of memory"},
        {"printf('a%- .*lls % *.lls%%%.llQ',X'41FF',1,2147483647)", "Out of memory"},
        {"printf('%13.21q%%%-0*.22s%%%*.*E',255,2147483647)", "Out of memory"},
        {"printf('%*w|', 2147483647, '')", "Out of memory"},
        // but not one with a byte of its own, nor one after a result already too long
        {"printf('%*Q|', 2147483647, '')", "null "},
        {"printf('%*s|', 2147483646, '')", "null "},
        {"printf('%*d%*s|', 2147483647, 1, 2147483647, '')", "null "},
    };
    const PlainEngine engine;
    for (const auto& [expression, expected] : cases) {
        const std::string e = expression;
        const std::string sql = "SELECT typeof(" + e + ") || ' ' || ifnull(" + e + ", '')";
        EXPECT_EQ(answer(sql), expected) << expression;
        EXPECT_EQ(engine.answer(sql), expected) << expression;
    }
    // The longest text that printf gives is one byte short of the limit. Each is made once: the statement holds it.
    const std::pair<const char*, const char*> longest[] = {
        {"length(printf('%*d', 268435454, 1))", "268435454"},
        {"length(printf('ab%*d', 268435453, 1))", "268435455"},
        {"printf('ab%*d', 268435454, 1)", "NULL"},
    };
    for (const auto& [expression, expected] : longest) {
        const std::string sql = std::string{"SELECT quote("} + expression + ")";
        EXPECT_EQ(answer(sql), expected) << expression;
        EXPECT_EQ(engine.answer(sql), expected) << expression;
    }
}

TEST(EngineFunctions, PrintfGivesTheEnginesResultAtEachLengthAroundTheLongestText)
{
    // Each conversion with each value, as wide and as precise as puts the result just within the longest text or
    // just beyond it, and beyond a precision of two rounding cycles, where the server asks the engine for fewer
    // digits. The longest text is one byte short of the limit.
    constexpr int limit = 20'000;
    const ShortTexts texts{limit};
    const std::pair<std::vector<std::string>, std::vector<std::string>> families[] = {
        {{"d", "+d", " d", "0d", "-0d", " 0d", "i", "u", "o", "#o", "x", "#x", "#0x", "X", "p", "#p"},
         {"0", "7", "-7", "255", "9223372036854775807", "-9223372036854775808", "'x'", "1.5", "NULL"}},
        {{"f", "e", "E", "g", "G", "#g", "!f", "!e", "!g", "0f", "+f", " e", "#f", "!#f", "-0g"},
         {"0.0", "1.5", "-0.00012345", "12345.678", "9.9999999", "1e300", "1e-300", "1e309", "0.5", "'x'"}},
        {{"c", "s", "z", "q", "Q", "w", "%", "-s", "0q", "n"}, {"'ab''c'", "NULL", "'x\"y'", "char(233)", "''", "12"}},
    };
    std::vector<std::pair<int, int>> sizes; // width and precision; the least int is none
    for (const int width : {0, 5, limit - 4, limit - 3, limit - 2, -(limit - 3)})
        sizes.emplace_back(width, INT_MIN);
    for (int precision = limit - 320; precision <= limit;
         precision += precision < limit - 290 || precision >= limit - 16 ? 1 : 10)
        sizes.emplace_back(0, precision);
    for (const int precision : {0, 2, 3 * 4096 + 5, 100'000, 0x7fffff00 - 9, INT_MAX - 3})
        sizes.emplace_back(0, precision);
    sizes.emplace_back(limit - 3, limit - 5);
    sizes.emplace_back(limit - 300, 300);
    for (const auto& [conversions, values] : families)
        for (const std::string& conversion : conversions)
            for (const std::string& value : values)
                for (const auto& [width, precision] : sizes) {
                    const std::string sql = "SELECT printf('ab%" + conversion.substr(0, conversion.size() - 1) + "*.*" +
                                            conversion.back() + "', " + std::to_string(width) + ", " +
                                            std::to_string(precision) + ", " + value + ")";
                    ASSERT_EQ(outcomeOf(texts.server, sql), outcomeOf(texts.engine, sql)) << sql;
                }
}

TEST_F(EngineFunctionsTest, ThePrintfOfTheEngineWithoutABoundWhereItWouldTakeGigabytesOrEnd)
{
    // This process bounds the engine's memory as the server does, so that its own printf fails on a buffer of
    // gigabytes, where an engine without the bound fills it. These are what that engine gives, found once: a buffer
    // from 0x7fffff00 bytes is refused under every bound, and what was written before is the result; one below it
    // is given, and a result as wide as these is longer than the longest text. A real number's buffer holds its
    // width, 15 bytes, the digits of its precision (less one for %g) and those of its integer part beyond the first,
    // or for %g below 1 as many as its first digit lies after the point.
    const std::pair<const char*, const char*> cases[] = {
        {"printf('ab%*.3f', 2147483373, 1.5)", "NULL"},
        {"printf('ab%*.3f', 2147483374, 1.5)", "'ab'"},
        {"printf('ab%*.3f', 2147483073, 1e300)", "NULL"},
        {"printf('ab%*.3f', 2147483074, 1e300)", "'ab'"},
        {"printf('ab%*.3f', 2147483372, 9.9999999)", "NULL"}, // rounded up to 10
        {"printf('ab%*.3f', 2147483373, 9.9999999)", "'ab'"},
        {"printf('ab%*.3e', 2147483373, 1e300)", "NULL"},
        {"printf('ab%*.3e', 2147483374, 1e300)", "'ab'"},
        {"printf('ab%*.3g', 2147483370, 0.00012345)", "NULL"},
        {"printf('ab%*.3g', 2147483371, 0.00012345)", "'ab'"},
        {"printf('ab%*.3g', 2147483374, 1.5)", "NULL"},
        {"printf('ab%*.3g', 2147483375, 1.5)", "'ab'"},
        {"printf('ab%.*d|', 2147483381, 7)", "NULL"},
        {"printf('ab%0*d|', 2147483382, -7)", "NULL"},
        {"printf('ab%0*d|', 2147483383, -7)", "'ab'"},
        // the digits of %g that the engine drops, which it would take seconds to write first
        {"printf('%.*g|', 1000000000, 1.5)", "'1.5|'"},
        {"printf('%!.*f|', 2000000001, 0.25)", "'0.25|'"},
        {"length(printf('%*.*g', 268435455, 1000000000, 1.5))", "268435455"},
        // the engine itself ends here: it adds the places after the point to the precision in an int, which
        // overflows, and writes zeros past a buffer on its stack
        {"printf('ab%.*g', 2147483645, -0.00012345)", "'ab'"},
        {"printf('ab%.*g', 2147483647, 0.012)", "'ab'"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(answer(std::string{"SELECT quote("} + expression + ")"), expected) << expression;
    }
    EXPECT_EQ(answer("SELECT 1"), "1");
}

TEST_F(EngineFunctionsTest, WhereTheEnginesOwnReadAmissTheServersReadEachValueWhole)
{
    // The engine's own read the text of a zeroblob as empty, while counting its length, and so read past its end.
    // Its trim kept a character's length in a byte, and so took 45 of the 301 bytes of one.
    const std::string longCharacter = "C3" + [] {
        std::string bytes;
        for (int count = 0; count < 300; ++count)
            bytes += "80";
        return bytes;
    }();
    const std::pair<std::string, std::string> cases[] = {
        {"SELECT instr(zeroblob(100000000), 'a')", "0"},
        {"SELECT instr(zeroblob(3), x'00')", "1"},
        {"SELECT hex(upper(zeroblob(2)))", "0000"},
        {"SELECT hex(replace(zeroblob(3), 'a', 'b'))", "000000"},
        {"SELECT hex(trim(zeroblob(2), 'a'))", "0000"},
        {"SELECT length(substr(zeroblob(5), 2))", "4"},
        {"SELECT hex(ltrim(CAST(x'" + longCharacter + "61' AS TEXT), CAST(x'" + longCharacter + "' AS TEXT)))", "61"},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(answer(sql), expected) << sql.substr(0, 80);
}

TEST_F(EngineFunctionsTest, EveryEngineFunctionOutsideThePermittedOnesFailsWhereverItIsCalled)
{
    // Every name that the linked library holds, and each ending of one, since the linker shares the ends of texts.
    Dl_info library{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&sqlite3_libversion), &library), 0);
    const std::string bytes = contentsOf(library.dli_fname);
    std::set<std::string> names;
    static const std::regex word{"[A-Za-z_][A-Za-z0-9_]{1,40}"};
    for (auto found = std::sregex_iterator(bytes.begin(), bytes.end(), word); found != std::sregex_iterator(); ++found)
        for (std::string name = found->str(); !name.empty(); name.erase(0, 1))
            if (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')
                names.insert(name);

    // A connection as the server opens it, but without the authorizer, which would refuse the direct calls.
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &connection), SQLITE_OK);
    ASSERT_TRUE(refuseEngineFunctions(connection, error)) << error;
    const std::set<std::string> keywords{"all", "distinct", "not"}; // SELECT ALL (2) is no call
    const auto lowerCase = [](std::string text) {
        std::ranges::transform(text, text.begin(), [](unsigned char byte) { return std::tolower(byte); });
        return text;
    };
    int refused = 0;
    for (const auto& name : names) {
        for (const int arguments : {0, 1, 2, 3, 4, 9}) {
            std::string sql = "SELECT " + name + "(";
            for (int argument = 0; argument < arguments; ++argument)
                sql += argument == 0 ? "2" : ", NULL";
            sql += ")";
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK ||
                isPermittedFunction(name.c_str()) || keywords.contains(lowerCase(name))) {
                sqlite3_finalize(statement);
                continue;
            }
            EXPECT_EQ(sqlite3_step(statement), SQLITE_ERROR) << sql;
            EXPECT_THAT(sqlite3_errmsg(connection), HasSubstr("not authorized")) << sql;
            sqlite3_finalize(statement);
            ++refused;
        }
    }
    sqlite3_close(connection);
    EXPECT_GE(refused, 17); // rtreenode, fts3_tokenizer, sqlcipher_export, load_extension and the others, at least once
}

TEST_F(EngineFunctionsTest, NoStatementOutlastsItsLimitByMoreThanASecondAndAStoppedOneWritesNothing)
{
    ASSERT_EQ(answer("CREATE TABLE Marks(Mark text)"), "");
    database->limitStatementTime(1s);
    const std::string uppers = [] { // no loop of the engine's between them
        std::string sum = "0";
        for (int term = 0; term < 200; ++term)
            sum += " + length(upper(x))";
        return sum;
    }();
    const std::string doubled = [] { // each names the one before twice, and each use compiles it again
        std::string sql = "WITH a0(x) AS (SELECT 1)";
        for (int level = 1; level <= 40; ++level)
            sql += ", a" + std::to_string(level) + "(x) AS (SELECT x FROM a" + std::to_string(level - 1) +
                   " UNION SELECT x FROM a" + std::to_string(level - 1) + ")";
        return sql + " SELECT count(*) FROM a40";
    }();
    // Texts of tens of megabytes, each far more than a second's work. A sanitizer takes long over each copy of such a
    // text, which no watch can cut short, and more so on a busy machine: there they are a tenth as long.
    const auto text = [](int megabytes) {
        return "printf('%.*c', " + std::to_string(megabytes * 1'000'000 / (sanitized() ? 10 : 1)) + ", 'a')";
    };
    const std::string statements[] = {
        "SELECT " + text(100) + " GLOB '*' || printf('%.*c', 40000, 'a') || 'b'",
        "SELECT " + text(100) + " LIKE '%' || printf('%.*c', 40000, 'a') || 'b' ESCAPE '!'",
        "INSERT INTO Marks SELECT " + text(100) + " GLOB '*' || printf('%.*c', 40000, 'a') || 'b'",
        "WITH t(x) AS (SELECT " + text(50) + ") SELECT " + uppers + " FROM t",
        // each place of the text walks the whole set
        "SELECT " + text(10) + " GLOB '*[' || printf('%.*c', 49000, 'b') || ']'",
    };
    // The watch stops each, not the kill of its engine a second past the limit, which gives the same answer.
    const int engine = database->engineProcessId();
    for (const auto& sql : statements) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(answer(sql), "The statement ran longer than 1 second and was stopped") << sql.substr(0, 80);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << sql.substr(0, 80);
        EXPECT_EQ(database->engineProcessId(), engine) << sql.substr(0, 80);
    }
    // A compiler that would copy the query's parts without end is stopped by what it takes, not by the clock, which
    // is given time enough for it to take that much however slowly the engine goes.
    constexpr auto compilersLimit = 60s;
    database->limitStatementTime(compilersLimit);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(answer(doubled), "The statement is too complex to compile");
    EXPECT_LT(std::chrono::steady_clock::now() - start, compilersLimit);
    EXPECT_EQ(database->engineProcessId(), engine);

    // A list that the client sends as one transaction has one limit, which its compiler and its calls keep too.
    Rows rows;
    const std::tuple<std::string, std::chrono::seconds, std::string> inLists[] = {
        {statements[1], 1s, "The statement ran longer than 1 second and was stopped"},
        {doubled, compilersLimit, "The statement is too complex to compile"},
    };
    for (const auto& [sql, limit, expected] : inLists) {
        database->limitStatementTime(limit);
        const auto begun = std::chrono::steady_clock::now();
        EXPECT_FALSE(database->ExecuteAll({"INSERT INTO Marks VALUES ('a')", sql}, rows, error));
        EXPECT_EQ(error, expected);
        EXPECT_LT(std::chrono::steady_clock::now() - begun, limit + 1s) << sql.substr(0, 80);
        EXPECT_EQ(database->engineProcessId(), engine) << sql.substr(0, 80);
    }
    EXPECT_FALSE(database->ExecuteAll({"CREATE TABLE k(x text DEFAULT 'a')"}, rows, error));
    EXPECT_THAT(error, HasSubstr("ot authorized"));
    EXPECT_EQ(answer("SELECT count(*) FROM Marks"), "0");

    // What would have run for hours in the engine's own ends well within the limit.
    database->limitStatementTime(10s);
    const std::pair<std::string, std::string> quick[] = {
        {"SELECT printf('%.*c', 300, 'a') GLOB '*a*a*a*a*ab'", "0"},
        {"SELECT instr(printf('%.*c', 100000000, 'a') || 'b', printf('%.*c', 1000000, 'a') || 'b')", "99000001"},
        {"SELECT length(replace(printf('%.*c', 100000000, 'a'), printf('%.*c', 1000000, 'a') || 'b', ''))",
         "100000000"},
        {"SELECT length(rtrim(printf('%.*c', 1000000, 'a'), printf('%.*c', 1000000, 'b') || 'a'))", "0"},
        {"SELECT printf('%.*f', 300000000, 1.0) IS NULL", "1"},
    };
    for (const auto& [sql, expected] : quick)
        EXPECT_EQ(answer(sql), expected) << sql;
}

TEST_F(EngineFunctionsTest, AnIndexedColumnGivesTheRowsThatMatch)
{
    // The engine would look a prefix up in the key's index; the server's own LIKE and GLOB match every row.
    ASSERT_EQ(answer("CREATE TABLE Keys(Key text primary key not null)"), "");
    ASSERT_EQ(answer("INSERT INTO Keys VALUES ('a'), ('A'), ('a*'), ('ab'), ('b'), ('a%'), ('/%'), ('/a'), ('1'), "
                     "('10'), ('2')"),
              "");
    const std::pair<const char*, const char*> cases[] = {
        {"Key GLOB 'a*'", "a,a%,a*,ab"},   {"Key GLOB 'a[*]'", "a*"},
        {"Key LIKE 'a%'", "A,a,a%,a*,ab"}, {"Key LIKE 'a!%' ESCAPE '!'", "a%"},
        {"Key LIKE '/%'", "/%,/a"},        {"Key LIKE '1%'", "1,10"},
        {"Key GLOB '1?'", "10"},           {"Key >= '1' AND Key GLOB '[12]'", "1,2"},
    };
    for (const auto& [condition, expected] : cases)
        EXPECT_EQ(answer(std::string{"SELECT group_concat(Key) FROM (SELECT Key FROM Keys WHERE "} + condition +
                         " ORDER BY Key)"),
                  expected)
            << condition;
}
