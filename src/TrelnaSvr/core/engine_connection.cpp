#include "TrelnaSvr/core/engine_connection.h"

#include "Dbwire/envelope.h"
#include "Dbwire/schema.h"
#include "TrelnaSvr/core/client_table_forms.h"
#include "TrelnaSvr/core/statement_grammar.h"
#include "platform/system/dates.h"
#include "platform/system/failure.h"
#include "platform/system/memory.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int mostAttempts = 6;
constexpr auto pauseWhileLocked = 100ms;
/// How long an open waits in all for a file that another program holds. Bringing tables back writes; one that it could
/// not write for a busy file is tried again by the next open.
constexpr auto longestWaitWhileOpening = 5s;
/// What a row's map holds for each value beyond its two texts.
constexpr std::size_t bytesPerValue = 96;

/// A result is refused as it passes what a message holds, while its rows are copied. A row whose measure passes it by
/// more than this is refused before it is copied at all, so that no more than this is ever copied beyond the bound,
/// however many values of the longest length a row has.
constexpr std::size_t largestValue = 16 * 1024 * 1024;

/// What a stored text takes once read, or a little more: a byte beyond ASCII reads as two, and an escape as no more
/// than itself.
std::size_t readLength(std::string_view stored)
{
    return stored.size() +
           static_cast<std::size_t>(std::ranges::count_if(stored, [](char byte) { return byte & 0x80; }));
}

/// The bytes of a value and its column's name once read, or a little more, found before either is copied: so that
/// the room asked for a row is never less than what it takes.
std::size_t measure(sqlite3_stmt* statement, int column)
{
    const char* name = sqlite3_column_name(statement, column);
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return readLength(name ? name : "") +
           (value ? readLength({value, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))}) : 0);
}

bool isPlainAscii(std::string_view text)
{
    return std::ranges::all_of(text, [](char byte) { return byte >= ' ' && byte <= '~'; });
}

std::string toStored(const std::string& text)
{
    return isPlainAscii(text) ? text : narrowToStoredText(text);
}

std::string fromStored(const void* stored)
{
    const std::string_view text = stored ? static_cast<const char*>(stored) : "";
    return isPlainAscii(text) ? std::string{text} : narrowFromStoredText(text);
}

/// A request's statements may be as long as a message, and so may their stored form, which is measured before it is
/// made: a character beyond U+00FF takes up to eight bytes there.
std::size_t storedLength(std::string_view text)
{
    return isPlainAscii(text) ? text.size() : storedTextLength(text);
}

std::string asErrorText(const char* message)
{
    std::string text = fromStored(message);
    if (text == "not an error")
        return {};
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] += 'A' - 'a';
    return text;
}

/// A virtual table, or one of the tables that its module keeps behind it.
bool isVirtual(const std::set<std::string>& virtualTables, const char* table)
{
    return table && virtualTables.contains(toLowerAscii(table));
}

/// The engine's own tables, which only it writes: its statistics and its counters. It writes the schema table as it
/// makes or drops a table, with statements that the authorizer is asked about, and refuses any other write to it.
bool isInternal(const char* table)
{
    return table && sqlite3_strnicmp(table, "sqlite_", 7) == 0 && sqlite3_stricmp(table, "sqlite_master") != 0 &&
           sqlite3_stricmp(table, "sqlite_temp_master") != 0;
}

/// What the engine deletes of a table that it drops: its counter and its statistics.
bool keepsOfTable(const char* table)
{
    return table && (sqlite3_stricmp(table, "sqlite_sequence") == 0 ||
                     (sqlite3_strnicmp(table, "sqlite_stat", 11) == 0 && std::strlen(table) == 12 && table[11] >= '1' &&
                      table[11] <= '4'));
}

/// The table that the authorizer is told of with this action, where it is told of one.
const char* namedTable(int action, const char* first, const char* second)
{
    switch (action) {
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_CREATE_VIEW: // of the same name
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ANALYZE: return first;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_ALTER_TABLE: // after the database
    case SQLITE_PRAGMA:      // its argument, which names a table where it is one
        return second;
    default: return nullptr;
    }
}

/// A table that could not be brought back may only be dropped; the engine asks about its rows and its triggers as it
/// drops them.
int useOfUnusable(EngineConnection::Confinement& known, int action, const char* first, const char* second)
{
    const char* table = namedTable(action, first, second);
    if (!table)
        return SQLITE_OK;
    const auto named = std::ranges::find_if(known.unusable, [&](const UnusableTable* unusable) {
        return table && sqlite3_stricmp(unusable->name.c_str(), table) == 0;
    });
    if (named == known.unusable.end() || *named == known.dropping)
        return SQLITE_OK;
    if (action == SQLITE_DROP_TABLE) {
        known.dropping = *named;
        return SQLITE_OK;
    }
    if (!known.refused)
        known.refused = *named;
    return SQLITE_DENY;
}

int authorize(void* confinement, int action, const char* first, const char* second, const char*, const char* trigger)
{
    auto& known = *static_cast<EngineConnection::Confinement*>(confinement);
    // Compiling can take as long as running: a query that names a common table expression twice, which names another
    // twice, and so on, compiles each use of each. The authorizer is asked at each.
    if (known.watch && known.watch->mustStop())
        return SQLITE_DENY;
    if (!known.unusable.empty() && useOfUnusable(known, action, first, second) != SQLITE_OK)
        return SQLITE_DENY;
    switch (action) {
    case SQLITE_TRANSACTION: // on a shared connection it would swallow the other clients' writes
        return known.ownTransaction ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
    case SQLITE_SAVEPOINT:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_ANALYZE:
    case SQLITE_REINDEX: return SQLITE_DENY;
    case SQLITE_CREATE_INDEX: // only the one that the engine makes for a table's key, which no other may be named as
        return first && sqlite3_strnicmp(first, "sqlite_autoindex_", 17) == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION: return isPermittedFunction(second) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_CREATE_TABLE: return isInternal(first) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_DROP_TABLE:
        if (isInternal(first))
            return SQLITE_DENY;
        known.droppingTable = true;
        return SQLITE_OK;
    case SQLITE_DELETE:
        // The drop's own statements, which no trigger or view holds.
        if (known.droppingTable && !trigger && keepsOfTable(first))
            return SQLITE_OK;
        [[fallthrough]];
    case SQLITE_INSERT:
    case SQLITE_UPDATE: return isInternal(first) || isVirtual(known.virtualTables, first) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_READ: return isVirtual(known.virtualTables, first) ? SQLITE_DENY : SQLITE_OK;
    default: return SQLITE_OK;
    }
}

/// The engine's progress handler: a statement that must stop is interrupted.
int look(void* watch)
{
    return static_cast<StatementWatch*>(watch)->mustStop();
}

/// Arms the watch for as long as it lives.
class Armed {
public:
    Armed(StatementWatch& watch, std::chrono::milliseconds limit, std::chrono::steady_clock::time_point latest)
        : watch{watch}
    {
        watch.arm(limit, latest);
    }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
    ~Armed() { watch.disarm(); }

private:
    StatementWatch& watch;
};

void bindKey(sqlite3_stmt* statement, const std::string& key)
{
    sqlite3_bind_text(statement, 1, toStored(key).c_str(), -1, SQLITE_TRANSIENT);
}

/// The answer to a pragma that only asks; empty when the engine does not know it.
std::string askEngine(sqlite3* connection, const char* pragma)
{
    std::string answer;
    const auto keepFirstValue = [](void* target, int, char** values, char**) {
        *static_cast<std::string*>(target) = fromStored(values[0]);
        return 0;
    };
    sqlite3_exec(connection, pragma, keepFirstValue, &answer, nullptr);
    return answer;
}

/// Where the text goes on past blanks and comments; for a statement that the engine compiled.
std::size_t pastBlanks(std::string_view statement, std::size_t at)
{
    while (at < statement.size()) {
        if (statement[at] == ' ' || (statement[at] >= '\t' && statement[at] <= '\r'))
            ++at;
        else if (statement.substr(at).starts_with("--"))
            at = std::min(statement.find('\n', at), statement.size());
        else if (statement.substr(at).starts_with("/*"))
            at = std::min(statement.find("*/", at + 2), statement.size() - 2) + 2;
        else
            break;
    }
    return at;
}

/// Where the text goes on past the keyword that begins there, and the blanks after it; nullopt where another word
/// begins there.
std::optional<std::size_t> pastKeyword(std::string_view statement, std::size_t at, std::string_view keyword)
{
    if (statement.size() - at < keyword.size() ||
        sqlite3_strnicmp(statement.data() + at, keyword.data(), static_cast<int>(keyword.size())) != 0)
        return std::nullopt;
    const std::size_t end = at + keyword.size();
    const auto byte = end < statement.size() ? static_cast<unsigned char>(statement[end]) : ' ';
    const bool wordGoesOn = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '_' || byte == '$' || byte >= 0x80;
    if (wordGoesOn)
        return std::nullopt;
    return pastBlanks(statement, end);
}

/// The statement whose program, or plan, a compiled one lists without running it, or the statement itself.
std::string_view explained(std::string_view statement)
{
    const auto explain = pastKeyword(statement, pastBlanks(statement, 0), "EXPLAIN");
    if (!explain)
        return statement;
    const auto query = pastKeyword(statement, *explain, "QUERY");
    const auto plan = query ? pastKeyword(statement, *query, "PLAN") : std::nullopt;
    return statement.substr(plan.value_or(*explain));
}

bool checkFileExists(const std::filesystem::path& path, std::string& error)
{
    try {
        return (!path.empty() && Poco::File{path.native()}.isFile()) || fail(error, "File not found");
    } catch (const Poco::Exception& exception) {
        return fail(error, exception.displayText());
    }
}

} // namespace

void EngineConnection::Closer::operator()(sqlite3* connection) const
{
    sqlite3_close(connection);
}

EngineConnection::EngineConnection(KeepAlive keepAlive, std::function<void()> beforeRetry)
    : keepAlive{std::move(keepAlive)}, beforeRetry{std::move(beforeRetry)}
{
    StatementWatch::watchEngineAllocations();
}

EngineConnection::~EngineConnection() = default;

bool EngineConnection::open(const std::filesystem::path& path, const std::wstring& password, bool create,
                            Statements kind, std::string& error, std::vector<UnusableTable> unusableBefore)
{
    statements = kind;
    restored.clear();
    unusable.clear();
    unusablePages.clear();
    confinement.unusable.clear();
    if (!create && !checkFileExists(path, error))
        return false;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    return connect(path, password, flags, unusableBefore, error);
}

bool EngineConnection::connect(const std::filesystem::path& path, const std::wstring& password, int flags,
                               const std::vector<UnusableTable>& unusableBefore, std::string& error)
{
    // Made absolute, a name can be neither a URI nor one of the engine's names for a database that is not kept.
    std::error_code ignored;
    const auto file = std::filesystem::absolute(path, ignored);
    if (file.empty())
        return fail(error, ErrorText(SQLITE_CANTOPEN));

    // The engine keeps what it has read of the statistics until the connection closes.
    bool emptied = false;
    busyUntil = std::chrono::steady_clock::now() + longestWaitWhileOpening;
    if (!openFile(file, password, flags, error) || !emptyStatistics(emptied, error) ||
        (emptied && !openFile(file, password, flags, error)) ||
        (statements == Statements::clients &&
         !restoreClientTableForms(handle.get(), unusableBefore, restored, unusable, error)) ||
        !confine(error)) {
        handle.reset();
        functions.reset();
        return false;
    }
    // A statement's own attempts wait for a busy file, within its time limit.
    sqlite3_busy_handler(handle.get(), nullptr, nullptr);
    return true;
}

int EngineConnection::waitWhileOpening(void* connection, int)
{
    const auto& opening = *static_cast<EngineConnection*>(connection);
    if (std::chrono::steady_clock::now() >= opening.busyUntil || !opening.keepAlive())
        return 0;
    std::this_thread::sleep_for(pauseWhileLocked);
    return 1;
}

bool EngineConnection::openFile(const std::filesystem::path& file, const std::wstring& password, int flags,
                                std::string& error)
{
    handle.reset();
    functions.reset();
    sqlite3* connection = nullptr;
    int result = sqlite3_open_v2(file.c_str(), &connection, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    handle.reset(connection);
    if (connection)
        sqlite3_busy_handler(connection, waitWhileOpening, this);
    if (result == SQLITE_OK && !password.empty() && !applyKey(password, error))
        return false;
    sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, messageLimit);
    // Before the engine reads the schema, whose columns and indexes may call any function.
    if (result == SQLITE_OK && !watchFunctions(error))
        return false;
    // The first read is what shows a wrong password.
    if (result == SQLITE_OK)
        result = sqlite3_exec(connection, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    return result == SQLITE_OK || fail(error, ErrorText(result));
}

bool EngineConnection::watchFunctions(std::string& error)
{
    if (!refuseEngineFunctions(handle.get(), error))
        return false;
    functions = WatchedFunctions::Install(handle.get(), watch, error);
    if (!functions)
        return false;
    constexpr int instructionsBetweenLooks = 100;
    sqlite3_progress_handler(handle.get(), instructionsBetweenLooks, look, &watch);
    return true;
}

bool EngineConnection::emptyStatistics(bool& emptied, std::string& error)
{
    // Neither the client nor the server makes statistics: the client's tables have no index beyond their keys. The
    // engine divides by what a row of them says as it plans a query, so a row that a client could once write would
    // stop the server at every start. Counting and deleting every row plans nothing.
    std::vector<std::string> tables;
    const auto keepName = [](void* names, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(names)->push_back(values[0] ? values[0] : "");
        return 0;
    };
    int result = sqlite3_exec(handle.get(),
                              "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'sqlite~_stat%' "
                              "ESCAPE '~';",
                              keepName, &tables, nullptr);
    for (const auto& table : tables) {
        if (result != SQLITE_OK)
            break;
        const std::string name = "\"" + table + "\"";
        if (askEngine(handle.get(), ("SELECT count(*) FROM " + name + ";").c_str()) == "0")
            continue;
        result = sqlite3_exec(handle.get(), ("DELETE FROM " + name + ";").c_str(), nullptr, nullptr, nullptr);
        emptied = true;
    }
    return result == SQLITE_OK || fail(error, "The engine's statistics in the file cannot be removed: " +
                                                  asErrorText(sqlite3_errmsg(handle.get())));
}

bool EngineConnection::confine(std::string& error)
{
    const auto keepNames = [](void* target, int, char** values, char**) {
        auto& names = *static_cast<std::set<std::string>*>(target);
        for (std::string& name : virtualTableNames(values[0] ? values[0] : "", values[1] ? values[1] : ""))
            names.insert(std::move(name));
        return 0;
    };
    confinement.virtualTables.clear();
    const int result = sqlite3_exec(handle.get(), "SELECT name, sql FROM sqlite_master WHERE type = 'table';",
                                    keepNames, &confinement.virtualTables, nullptr);
    if (result != SQLITE_OK)
        return fail(error, ErrorText(result));
    if (statements == Statements::clients)
        sqlite3_set_authorizer(handle.get(), authorize, &confinement);
    return findUnusable(error) == SQLITE_OK;
}

int EngineConnection::findUnusable(std::string& error)
{
    confinement.unusable.clear();
    unusablePages.clear();
    for (const UnusableTable& table : unusable) {
        sqlite3_stmt* compiled = nullptr;
        int result = sqlite3_prepare_v2(
            handle.get(),
            "SELECT rootpage FROM main.sqlite_master WHERE type IN ('table', 'index') AND tbl_name = ?1 AND EXISTS "
            "(SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?1 AND sql = ?2);",
            -1, &compiled, nullptr);
        const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement{compiled, sqlite3_finalize};
        sqlite3_bind_text(compiled, 1, table.name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(compiled, 2, table.storedForm.c_str(), -1, SQLITE_STATIC);
        bool holds = false;
        while (result == SQLITE_OK || result == SQLITE_ROW) {
            if ((result = sqlite3_step(compiled)) != SQLITE_ROW)
                break;
            holds = true;
            unusablePages.emplace_back(sqlite3_column_int64(compiled, 0), &table);
        }
        if (result != SQLITE_DONE)
            return error = asErrorText(sqlite3_errmsg(handle.get())), result;
        if (holds)
            confinement.unusable.push_back(&table);
    }
    return SQLITE_OK;
}

int EngineConnection::readsUnusable(sqlite3_stmt* compiled, std::string& error)
{
    const char* text = sqlite3_sql(compiled);
    if (unusablePages.empty() || !text)
        return SQLITE_OK;
    // The program's listing names the first page of each table and index that it opens. A statement that lists a
    // program or its plan, whose rows do not name the pages, is looked at as the statement that it lists.
    const std::string listing = "EXPLAIN " + std::string{explained(text)};
    sqlite3_stmt* listed = nullptr;
    int result = sqlite3_prepare_v2(handle.get(), listing.c_str(), -1, &listed, nullptr);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned{listed, sqlite3_finalize};
    while (result == SQLITE_OK || result == SQLITE_ROW) { // addr, opcode, p1, p2, p3, ...
        if ((result = sqlite3_step(listed)) != SQLITE_ROW)
            break;
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(listed, 1));
        const std::string_view opcode = name ? name : "";
        if ((opcode != "OpenRead" && opcode != "ReopenIdx" && opcode != "OpenWrite") ||
            sqlite3_column_int64(listed, 4) != 0) // another database than the file's
            continue;
        const std::int64_t page = sqlite3_column_int64(listed, 3);
        for (const auto& [first, table] : unusablePages)
            if (first == page) {
                confinement.refused = table;
                return SQLITE_AUTH;
            }
    }
    if (result == SQLITE_DONE)
        return SQLITE_OK;
    error = asErrorText(sqlite3_errmsg(handle.get()));
    return result;
}

std::string EngineConnection::timedOutText(std::chrono::milliseconds limit)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return "The statement ran longer than " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") +
           " and was stopped";
}

bool EngineConnection::applyKey(const std::wstring& password, std::string& error)
{
    // Both later pragmas select the version 2 file format; each release of the engine ignores the one it lacks.
    const std::string pragmas = "PRAGMA key = " + sqlLiteral(toStoredText(password)) +
                                "; PRAGMA cipher_compatibility = 2; PRAGMA kdf_iter = 4000;";
    sqlite3_exec(handle.get(), pragmas.c_str(), nullptr, nullptr, nullptr);
    return !askEngine(handle.get(), "PRAGMA cipher_provider;").empty() ||
           fail(error, "Database encryption is disabled");
}

std::string EngineConnection::ErrorText(int code)
{
    return asErrorText(sqlite3_errstr(code));
}

bool EngineConnection::retryWhileBusy(const std::function<int(std::string& error)>& step, std::string& error)
{
    if (!handle)
        return fail(error, notOpenText);
    for (int attempts = 1;; ++attempts) {
        std::string outcome;
        int result = step(outcome);
        // A commit that was not confirmed was undone with all that the transaction wrote.
        if (commitRefused)
            result = StatementWatch::timedOut, outcome = timedOutText(statementTimeLimit), stopped = true;
        // A request stopped at its limit changed nothing only where no transaction of its is left open.
        if (stopped && !sqlite3_get_autocommit(handle.get()))
            stopped = false;
        if (result == SQLITE_DONE)
            return true;
        if (result != SQLITE_BUSY || attempts == mostAttempts)
            return fail(error, outcome);
        if (beforeRetry)
            beforeRetry();
        if (!keepAlive())
            return fail(error, abortedText);
        std::this_thread::sleep_for(pauseWhileLocked);
    }
}

bool EngineConnection::run(const std::string& sql, const Attempt& attempt, std::string& error)
{
    if (storedLength(sql) > messageLimit)
        return fail(error, tooLargeText);
    // A plain text is stored as it is.
    const std::string converted = isPlainAscii(sql) ? std::string{} : narrowToStoredText(sql);
    const std::string& storedSql = converted.empty() ? sql : converted;
    return retryWhileBusy([&](std::string& outcome) { return runOnce(storedSql, attempt, outcome); }, error);
}

int EngineConnection::runOnce(const std::string& storedSql, const Attempt& attempt, std::string& error)
{
    const Armed armed{watch, statementTimeLimit.load(), latestEnd.load()};
    return runStatement(storedSql, attempt, false, error);
}

int EngineConnection::runAllOnce(const std::vector<std::string>& storedSql, RowSink& rows, std::string& error)
{
    if (const int begun = control("BEGIN IMMEDIATE;", error); begun != SQLITE_OK)
        return begun;
    int result = SQLITE_DONE;
    bool gaveRows = false;
    {
        const Armed armed{watch, statementTimeLimit.load(), latestEnd.load()}; // one limit for them all
        ReplySize size;
        const auto readInto = [&](sqlite3_stmt* statement) { return readRows(statement, rows, size); };
        for (const std::string& statement : storedSql)
            if ((result = runStatement(statement, readInto, true, error)) != SQLITE_DONE)
                break;
        gaveRows = size.elements > 0;
    }
    if (result == SQLITE_DONE && gaveRows && !rows.confirm())
        result = noRoom, error = noRoomText;
    if (result == SQLITE_DONE && (result = control("COMMIT;", error)) == SQLITE_OK)
        return SQLITE_DONE;
    // The engine has undone some failures itself, and ended the transaction with them.
    if (std::string ignored; !sqlite3_get_autocommit(handle.get()))
        control("ROLLBACK;", ignored);
    return result;
}

int EngineConnection::runStatement(const std::string& storedSql, const Attempt& attempt, bool alone, std::string& error)
{
    std::size_t statementBytes = storedSql.size(); // of the statement itself, which bounds its compiler
    if (std::string refusal = statements == Statements::clients ? checkStatementGrammar(storedSql, statementBytes) : "";
        !refusal.empty()) {
        error = std::move(refusal);
        return SQLITE_AUTH;
    }
    sqlite3_stmt* compiled = nullptr;
    const char* rest = nullptr;
    watch.compiling(statementBytes);
    // An earlier statement may have dropped one, or a rollback have brought it back.
    int result = unusable.empty() ? SQLITE_OK : findUnusable(error);
    confinement.refused = confinement.dropping = nullptr;
    confinement.droppingTable = false;
    if (result == SQLITE_OK)
        result = sqlite3_prepare_v2(handle.get(), storedSql.c_str(), -1, &compiled, &rest);
    confinement.droppingTable = false; // for that statement alone: its listing asks again
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement{compiled, sqlite3_finalize};
    if (result == SQLITE_OK && alone && rest && *rest) {
        // What follows must compile to nothing: blanks and comments.
        sqlite3_stmt* further = nullptr;
        const int next = sqlite3_prepare_v2(handle.get(), rest, -1, &further, nullptr);
        sqlite3_finalize(further);
        if (next != SQLITE_OK || further)
            return error = "Each statement of a transaction must stand alone", SQLITE_ERROR;
    }
    if (result == SQLITE_OK && statement) {
        watch.compiling(statementBytes); // its listing is compiled again
        result = readsUnusable(compiled, error);
    }
    confinement.droppingTable = false;
    watch.compiled();
    // A text of blanks or comments compiles to nothing.
    if (result == SQLITE_OK)
        result = statement ? attempt(compiled) : SQLITE_DONE;
    // The watch's verdict says why only where the watch ended the statement: through the progress handler, the
    // authorizer or a function of the server's, which interrupt it, through an allocation that it refused, or by the
    // interruption that stops the reading of its rows. One that failed for a reason of its own as the watch came to
    // stop it is answered as it failed: an INSERT OR FAIL keeps the rows before its failure, and must not run again.
    if (result != SQLITE_DONE && watch.verdictCode() != 0 &&
        (result == SQLITE_INTERRUPT || result == SQLITE_AUTH || result == SQLITE_NOMEM ||
         result == StatementWatch::aborted))
        result = watch.verdictCode();
    if (result == StatementWatch::aborted)
        error = abortedText;
    else if (result == StatementWatch::tooLarge || result == SQLITE_NOMEM) // see engine_memory.h
        error = tooLargeText;
    else if (result == noRoom)
        error = noRoomText;
    else if (result == StatementWatch::timedOut)
        error = timedOutText(watch.limit()), stopped = true;
    else if (result == StatementWatch::tooComplex)
        error = "The statement is too complex to compile";
    else if (result != SQLITE_DONE && confinement.refused)
        error = unusableTableText(*confinement.refused);
    else if (result != SQLITE_DONE)
        error = asErrorText(sqlite3_errmsg(handle.get()));
    return result;
}

void EngineConnection::confirmCommits(std::function<bool()> ask)
{
    commitAsked = std::move(ask);
    if (handle)
        sqlite3_commit_hook(handle.get(), commitAsked ? &EngineConnection::askToCommit : nullptr, this);
}

int EngineConnection::askToCommit(void* connection)
{
    auto& self = *static_cast<EngineConnection*>(connection);
    self.commitRefused = !self.commitAsked();
    return self.commitRefused ? 1 : 0;
}

void EngineConnection::endTransaction()
{
    if (std::string ignored; handle && !sqlite3_get_autocommit(handle.get()))
        control("ROLLBACK;", ignored);
}

int EngineConnection::control(const char* statement, std::string& error)
{
    confinement.ownTransaction = true;
    const int result = sqlite3_exec(handle.get(), statement, nullptr, nullptr, nullptr);
    confinement.ownTransaction = false;
    if (result != SQLITE_OK)
        error = asErrorText(sqlite3_errmsg(handle.get()));
    return result;
}

int EngineConnection::readRows(sqlite3_stmt* statement, RowSink& rows, ReplySize& size) const
{
    int result = SQLITE_OK;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        // A value may be as long as a message, and a row may have many, so the row is measured before it is copied.
        const int columns = sqlite3_column_count(statement);
        std::size_t measured = 0;
        for (int column = 0; column < columns; ++column)
            measured += measure(statement, column);
        if (size.bytes + measured > messageLimit + largestValue)
            return StatementWatch::tooLarge;
        if (!rows.room(measured + columns * bytesPerValue))
            return noRoom;
        Row row;
        for (int column = 0; column < columns; ++column) {
            std::string name = fromStored(sqlite3_column_name(statement, column));
            std::string value = fromStored(sqlite3_column_text(statement, column));
            size.bytes += name.size() + value.size();
            if (size.bytes > messageLimit)
                return StatementWatch::tooLarge;
            row.emplace(std::move(name), std::move(value));
            if (!keepAlive())
                return StatementWatch::aborted;
        }
        size.elements += 1 + row.size();
        if (size.elements > elementLimit)
            return StatementWatch::tooLarge;
        rows.take(std::move(row));
    }
    return result;
}

bool EngineConnection::execute(const std::string& sql, RowSink& rows, std::string& error)
{
    const auto attempt = [&](sqlite3_stmt* statement) {
        rows.restart();
        ReplySize size;
        return readRows(statement, rows, size);
    };
    return run(sql, attempt, error);
}

bool EngineConnection::executeAll(const std::vector<std::string>& statements, RowSink& rows, std::string& error)
{
    std::size_t storedBytes = 0;
    for (const std::string& statement : statements)
        if ((storedBytes += storedLength(statement)) > messageLimit)
            return fail(error, tooLargeText);
    std::vector<std::string> storedSql;
    for (const std::string& statement : statements)
        storedSql.push_back(toStored(statement));
    const auto step = [&](std::string& outcome) {
        rows.restart();
        return runAllOnce(storedSql, rows, outcome);
    };
    return retryWhileBusy(step, error);
}

bool EngineConnection::putBlob(const std::string& key, std::string_view value, std::string& error)
{
    if (value.empty())
        return deleteBlob(key, error);
    const auto attempt = [&](sqlite3_stmt* statement) {
        bindKey(statement, key);
        const int bound = sqlite3_bind_blob64(statement, 2, value.data(), value.size(), SQLITE_STATIC);
        return bound == SQLITE_OK ? sqlite3_step(statement) : bound;
    };
    return run("INSERT OR REPLACE INTO blobs(key, value) VALUES(?, ?)", attempt, error);
}

bool EngineConnection::getBlob(const std::string& key, std::string& value, std::string& error,
                               const std::function<bool(std::size_t)>& room)
{
    bool found = false;
    if (room) {
        // The length of a value is known without reading it.
        std::int64_t length = -1;
        const auto measure = [&](sqlite3_stmt* statement) {
            bindKey(statement, key);
            const int result = sqlite3_step(statement);
            if (result == SQLITE_ROW)
                length = sqlite3_column_int64(statement, 0);
            return result == SQLITE_ROW ? SQLITE_DONE : result;
        };
        // In bytes, which the length of a text does not count. That of a blob is read without its bytes.
        if (!run("SELECT CASE typeof(value) WHEN 'text' THEN length(CAST(value AS BLOB)) ELSE length(value) END "
                 "FROM blobs WHERE key = ?",
                 measure, error))
            return false;
        if (length >= 0 && !room(static_cast<std::size_t>(length)))
            return fail(error, noRoomText);
    }
    const auto attempt = [&](sqlite3_stmt* statement) {
        bindKey(statement, key);
        if (const int result = sqlite3_step(statement); result != SQLITE_ROW)
            return result;
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        found = bytes != nullptr;
        if (found)
            value.assign(bytes, sqlite3_column_bytes(statement, 0));
        return SQLITE_DONE;
    };
    return run("SELECT value FROM blobs WHERE key = ?", attempt, error) &&
           (found || fail(error, "No such database entry: " + key));
}

bool EngineConnection::deleteBlob(const std::string& key, std::string& error)
{
    const auto attempt = [&](sqlite3_stmt* statement) {
        bindKey(statement, key);
        return sqlite3_step(statement);
    };
    return run("DELETE FROM blobs WHERE key = ?", attempt, error);
}
