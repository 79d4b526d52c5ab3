#include "TrelnaSvr/core/client_table_forms.h"

#include "platform/system/failure.h"
#include "platform/system/text.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>

namespace {

// The stored form, split as the engine splits it. A vertical tab is blank within a run of blanks, but cannot begin
// one.

struct Token {
    enum class Kind { word, quotedName, literal, symbol } kind;
    std::string_view text;

    bool is(const char* keyword) const { return kind == Kind::word && equalWords(text, keyword); }
    bool isSymbol(char symbol) const { return kind == Kind::symbol && text.front() == symbol; }
    bool isName() const { return kind == Kind::word || kind == Kind::quotedName; }

    static bool equalWords(std::string_view one, std::string_view other)
    {
        return one.size() == other.size() &&
               sqlite3_strnicmp(one.data(), other.data(), static_cast<int>(one.size())) == 0;
    }
};

bool operator==(const Token& one, const Token& other)
{
    return one.kind == other.kind &&
           (one.kind == Token::Kind::word ? Token::equalWords(one.text, other.text) : one.text == other.text);
}

bool beginsBlanks(unsigned char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r';
}

bool isBlank(unsigned char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

bool isWordByte(unsigned char byte, bool first)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte >= 0x80 ||
           (!first && ((byte >= '0' && byte <= '9') || byte == '$'));
}

std::vector<Token> tokensOf(std::string_view sql)
{
    std::vector<Token> tokens;
    std::size_t at = 0;
    const auto take = [&](Token::Kind kind, std::size_t end) {
        tokens.push_back({kind, sql.substr(at, end - at)});
        at = end;
    };
    const auto closing = [&](std::size_t from, char quote) { // past a quote that is not doubled, or the end
        for (std::size_t end = from; end < sql.size(); ++end)
            if (sql[end] == quote) {
                if (end + 1 < sql.size() && sql[end + 1] == quote && quote != ']')
                    ++end;
                else
                    return end + 1;
            }
        return sql.size();
    };
    while (at < sql.size()) {
        const auto byte = static_cast<unsigned char>(sql[at]);
        const std::string_view rest = sql.substr(at);
        if (beginsBlanks(byte)) {
            while (at < sql.size() && isBlank(static_cast<unsigned char>(sql[at])))
                ++at;
        } else if (rest.starts_with("--")) { // up to the line's end, which begins blanks
            at = std::min(sql.find('\n', at), sql.size());
        } else if (rest.starts_with("/*")) {
            const auto end = sql.find("*/", at + 2);
            at = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (byte == '\'') {
            take(Token::Kind::literal, closing(at + 1, '\''));
        } else if ((byte == 'x' || byte == 'X') && rest.size() > 1 && rest[1] == '\'') {
            take(Token::Kind::literal, closing(at + 2, '\''));
        } else if (byte == '"' || byte == '`') {
            take(Token::Kind::quotedName, closing(at + 1, static_cast<char>(byte)));
        } else if (byte == '[') {
            take(Token::Kind::quotedName, closing(at + 1, ']'));
        } else if (isWordByte(byte, true)) {
            std::size_t end = at + 1;
            while (end < sql.size() && isWordByte(static_cast<unsigned char>(sql[end]), false))
                ++end;
            take(Token::Kind::word, end);
        } else if ((byte >= '0' && byte <= '9') || byte == '.') {
            std::size_t end = at + 1;
            while (end < sql.size() && (isWordByte(static_cast<unsigned char>(sql[end]), false) || sql[end] == '.'))
                ++end;
            take(Token::Kind::literal, end);
        } else {
            take(Token::Kind::symbol, at + 1);
        }
    }
    return tokens;
}

std::string dequoted(const Token& token)
{
    if (token.kind == Token::Kind::word)
        return std::string{token.text};
    const char close = token.text.front() == '[' ? ']' : token.text.front();
    std::string name;
    for (std::size_t at = 1; at + 1 < token.text.size(); ++at) {
        name += token.text[at];
        if (token.text[at] == close && close != ']')
            ++at;
    }
    return name;
}

std::string quoted(std::string_view name)
{
    std::string text = "\"";
    for (const char byte : name)
        text += byte == '"' ? std::string{"\"\""} : std::string{byte};
    return text + "\"";
}

/// The parts of a stored CREATE TABLE: its name, each column's or constraint's tokens between the outer parentheses,
/// and whether anything follows them (WITHOUT ROWID is all that may).
struct Definition {
    const Token* name = nullptr;
    std::vector<std::span<const Token>> items;
    bool optionsFollow = false;
    bool understood = false;
};

Definition definitionOf(const std::vector<Token>& tokens)
{
    Definition definition;
    if (tokens.size() < 5 || !tokens[0].is("CREATE") || !tokens[1].is("TABLE") || !tokens[3].isSymbol('('))
        return definition;
    definition.name = &tokens[2];
    int depth = 1;
    std::size_t itemStart = 4;
    for (std::size_t at = 4; at < tokens.size(); ++at) {
        depth += tokens[at].isSymbol('(') ? 1 : tokens[at].isSymbol(')') ? -1 : 0;
        if ((depth == 1 && tokens[at].isSymbol(',')) || depth == 0) {
            definition.items.emplace_back(tokens.data() + itemStart, at - itemStart);
            itemStart = at + 1;
        }
        if (depth == 0) {
            definition.optionsFollow = at + 1 < tokens.size();
            definition.understood = true;
            break;
        }
    }
    return definition;
}

bool isTableConstraint(std::span<const Token> item)
{
    return !item.empty() && (item[0].is("CONSTRAINT") || item[0].is("PRIMARY") || item[0].is("UNIQUE") ||
                             item[0].is("CHECK") || item[0].is("FOREIGN"));
}

// What the engine reads of a table.

using Value = std::optional<std::string>;
using Record = std::vector<Value>;

struct Column {
    std::string name; ///< As the engine holds it.
    std::string type; ///< As declared.
    bool notNull = false;
    bool inKey = false;
    bool hasDefault = false;
};

struct Index {
    std::string name;
    std::string origin; ///< "pk", "u" (of a UNIQUE in the table) or "c" (made by CREATE INDEX)
    bool plain = false; ///< On columns only, without a WHERE: making it again evaluates nothing.
    std::string order;  ///< The sort order and collation of each column.
    Value storedForm;
};

struct Table {
    std::string name;
    std::string storedForm;
    std::vector<Column> columns;
    std::vector<Index> indexes;
    std::vector<std::string> triggers; ///< Their stored forms.
    /// The key is the rowid under another name, whose values the rows do not hold: the engine's INTEGER PRIMARY KEY.
    bool keyIsRowid = false;
};

/// The connection, with the first failure's message.
class Engine {
public:
    explicit Engine(sqlite3* handle) : handle{handle} {}

    bool exec(const std::string& sql)
    {
        return sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || failed();
    }

    /// The rows of one statement whose parameters are bound to the texts in order; nullopt when it fails.
    std::optional<std::vector<Record>> rows(const std::string& sql, std::initializer_list<std::string_view> texts = {})
    {
        sqlite3_stmt* compiled = nullptr;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &compiled, nullptr) != SQLITE_OK)
            return failed(), std::nullopt;
        const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement{compiled, sqlite3_finalize};
        int parameter = 0;
        for (const std::string_view text : texts)
            sqlite3_bind_text(compiled, ++parameter, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        std::vector<Record> rows;
        int result = SQLITE_OK;
        while ((result = sqlite3_step(compiled)) == SQLITE_ROW) {
            Record& record = rows.emplace_back();
            for (int column = 0; column < sqlite3_column_count(compiled); ++column) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(compiled, column));
                record.push_back(
                    text ? Value{std::string{text, static_cast<std::size_t>(sqlite3_column_bytes(compiled, column))}}
                         : std::nullopt);
            }
        }
        if (result != SQLITE_DONE)
            return failed(), std::nullopt;
        return rows;
    }

    bool compiles(const std::string& sql)
    {
        sqlite3_stmt* compiled = nullptr;
        const int result = sqlite3_prepare_v2(handle, sql.c_str(), -1, &compiled, nullptr);
        sqlite3_finalize(compiled);
        return result == SQLITE_OK;
    }

    bool fail(std::string text)
    {
        if (message.empty())
            message = std::move(text);
        return false;
    }

    /// The first failure was the engine's finding the file busy or locked, which another connection may end soon.
    bool foundBusy() const { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

    void forget()
    {
        message.clear();
        code = SQLITE_OK;
    }

    sqlite3* const handle;
    std::string message;

private:
    bool failed()
    {
        if (message.empty())
            code = sqlite3_extended_errcode(handle);
        return fail(sqlite3_errmsg(handle));
    }

    int code = SQLITE_OK; ///< Of the first failure, where it was the engine's
};

std::string text(const Value& value)
{
    return value.value_or("");
}

std::optional<std::vector<Column>> columnsOf(Engine& engine, const std::string& table)
{
    const auto rows = engine.rows("PRAGMA main.table_info(" + quoted(table) + ");");
    if (!rows)
        return std::nullopt;
    std::vector<Column> columns;
    for (const Record& row : *rows) // cid, name, type, notnull, dflt_value, pk
        columns.push_back({.name = text(row[1]),
                           .type = text(row[2]),
                           .notNull = text(row[3]) != "0",
                           .inKey = text(row[5]) != "0",
                           .hasDefault = row[4].has_value()});
    return columns;
}

/// Each key column's sort order and collation, as the engine reads them now; nullopt when the index is gone.
std::optional<std::string> orderOf(Engine& engine, const std::string& index, bool& onColumnsOnly)
{
    const auto rows = engine.rows("PRAGMA main.index_xinfo(" + quoted(index) + ");");
    if (!rows || rows->empty())
        return std::nullopt;
    std::string order;
    onColumnsOnly = true;
    for (const Record& row : *rows) { // seqno, cid, name, desc, coll, key
        if (text(row[5]) != "1")
            continue;
        onColumnsOnly = onColumnsOnly && text(row[1]) != "-2";
        order += text(row[3]) + " " + text(row[4]) + ",";
    }
    return order;
}

std::optional<Table> tableOf(Engine& engine, std::string name, std::string storedForm)
{
    Table table{.name = std::move(name), .storedForm = std::move(storedForm)};
    auto columns = columnsOf(engine, table.name);
    const auto indexes = engine.rows("PRAGMA main.index_list(" + quoted(table.name) + ");");
    const auto others = engine.rows("SELECT type, name, sql FROM main.sqlite_master WHERE type IN ('index', 'trigger') "
                                    "AND tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL ORDER BY rowid;",
                                    {table.name});
    if (!columns || !indexes || !others)
        return std::nullopt;
    table.columns = std::move(*columns);
    for (const Record& row : *indexes) { // seq, name, unique, origin, partial
        Index index{.name = text(row[1]), .origin = text(row[3])};
        bool onColumnsOnly = false;
        index.order = orderOf(engine, index.name, onColumnsOnly).value_or("");
        index.plain = onColumnsOnly && text(row[4]) == "0";
        table.indexes.push_back(std::move(index));
    }
    for (const Record& row : *others) {
        if (text(row[0]) == "trigger")
            table.triggers.push_back(text(row[2]));
        for (Index& index : table.indexes)
            if (text(row[0]) == "index" && index.name == text(row[1]))
                index.storedForm = row[2];
    }
    // Any other key has an index of its own, a table without rowids included.
    table.keyIsRowid = std::ranges::count_if(table.columns, &Column::inKey) == 1 &&
                       std::ranges::none_of(table.indexes, [](const Index& index) { return index.origin == "pk"; });
    return table;
}

// The client's form of a table.

enum class Affinity { text, numeric, integer, real, blob };

/// The engine's rules, in their order.
Affinity affinityOf(std::string_view type)
{
    const std::string lower = toLowerAscii(type);
    if (contains(lower, "int"))
        return Affinity::integer;
    if (contains(lower, "char") || contains(lower, "clob") || contains(lower, "text"))
        return Affinity::text;
    if (contains(lower, "blob") || lower.empty())
        return Affinity::blob;
    if (contains(lower, "real") || contains(lower, "floa") || contains(lower, "doub"))
        return Affinity::real;
    return Affinity::numeric;
}

/// Empty for a column without a type, which older releases made. A blob has no affinity, so a value of an integer
/// or numeric column keeps its type and exact value there, as nothing converts it.
std::string clientType(std::string_view type)
{
    if (type.empty())
        return {};
    switch (affinityOf(type)) {
    case Affinity::text: return "text";
    case Affinity::real: return "real";
    default: return "blob";
    }
}

/// A name as the stored form writes it, where it does.
std::string written(const Token* token, const std::string& name)
{
    return token && token->isName() && dequoted(*token) == name ? std::string{token->text} : quoted(name);
}

/// The column definitions, in their parentheses.
std::string clientColumns(const Table& table, const Definition& definition)
{
    std::vector<const Token*> columnNames;
    for (const auto& item : definition.items)
        if (!isTableConstraint(item))
            columnNames.push_back(item.empty() ? nullptr : &item[0]);
    if (columnNames.size() != table.columns.size())
        columnNames.assign(table.columns.size(), nullptr);

    const bool oneKey = std::ranges::count_if(table.columns, &Column::inKey) == 1;
    std::string form = "(";
    for (std::size_t at = 0; at < table.columns.size(); ++at) {
        const Column& column = table.columns[at];
        const std::string type = clientType(column.type);
        form += (at == 0 ? "" : ", ") + written(columnNames[at], column.name) + (type.empty() ? "" : " " + type) +
                (column.inKey && oneKey ? " primary key" : "") + (column.notNull ? " not null" : "");
    }
    return form + ")";
}

/// The rows can stay where they are, and only the stored form changes: the records keep each value's type whatever
/// the column's affinity.
bool staysInPlace(const Table& table, const Definition& definition)
{
    return definition.understood && !definition.optionsFollow && // WITHOUT ROWID
           !table.keyIsRowid && std::ranges::none_of(table.columns, &Column::hasDefault) &&
           std::ranges::count_if(table.columns, &Column::inKey) <= 1 &&
           std::ranges::none_of(table.indexes, [](const Index& index) { return index.origin == "u"; });
}

/// A name for the rowid that no column has taken; empty when the table has none that a statement can reach.
std::string rowidName(Engine& engine, const Table& table, const Definition& definition)
{
    if (definition.optionsFollow)
        return {};
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        const bool taken = std::ranges::any_of(
            table.columns, [&](const Column& column) { return Token::equalWords(column.name, name); });
        if (!taken)
            return engine.compiles(std::string{"SELECT "} + name + " FROM main." + quoted(table.name) + ";") ? name
                                                                                                             : "";
    }
    return {};
}

std::string unusedTableName(Engine& engine, const std::string& base)
{
    for (int number = 1;; ++number) {
        const std::string name = base + (number == 1 ? "" : "_" + std::to_string(number));
        const auto found =
            engine.rows("SELECT 1 FROM main.sqlite_master WHERE name = ?1 COLLATE NOCASE;", {std::string_view{name}});
        if (!found || found->empty())
            return name;
    }
}

std::string columnList(const Table& table)
{
    std::string list;
    for (const Column& column : table.columns)
        list += (list.empty() ? "" : ", ") + quoted(column.name);
    return list;
}

/// Writes rows of the schema table, and has the engine read the schema again.
bool rewriteSchema(Engine& engine, const std::function<bool()>& write)
{
    const auto version = engine.rows("PRAGMA main.schema_version;");
    if (!version || version->empty())
        return false;
    // Other connections read the schema again as its version changes. This one keeps what it read until a savepoint
    // that changed the schema is rolled back, which the new version counts as.
    return engine.exec("PRAGMA writable_schema = ON;") && write() && engine.exec("PRAGMA writable_schema = OFF;") &&
           engine.exec("PRAGMA main.schema_version = " + std::to_string(std::stoll(text(version->front()[0])) + 1) +
                       ";") &&
           engine.exec("SAVEPOINT reread; ROLLBACK TO reread; RELEASE reread;");
}

/// Rewrites the stored form, and orders again what the new form orders otherwise. An index on an expression or with a
/// WHERE goes: whatever it evaluates may compare by a column's affinity or collation, either of which may change.
bool rewriteInPlace(Engine& engine, const Table& table, const std::string& form)
{
    const auto write = [&] {
        return engine
            .rows("UPDATE main.sqlite_master SET sql = ?1 WHERE type = 'table' AND name = ?2;", {form, table.name})
            .has_value();
    };
    if (!rewriteSchema(engine, write))
        return false;
    for (const Index& index : table.indexes) {
        bool onColumnsOnly = false;
        if (index.plain && orderOf(engine, index.name, onColumnsOnly).value_or("") == index.order)
            continue;
        if (!engine.exec((index.plain ? "REINDEX main." : "DROP INDEX main.") + quoted(index.name) + ";"))
            return false;
    }
    return true;
}

/// Copies the rows into a new table of the client's form, with their rowids where the table has them, drops the table
/// and gives the new one its name in the schema, the engine's ALTER TABLE being refused on every connection.
bool copyIntoForm(Engine& engine, const Table& table, const Definition& definition, const std::string& columns,
                  const std::string& form)
{
    const std::string rowid = rowidName(engine, table, definition);
    const std::string copy = unusedTableName(engine, "trelna_table_being_restored");
    const std::string copied = (rowid.empty() ? "" : rowid + ", ") + columnList(table);
    if (!engine.exec("CREATE TABLE main." + quoted(copy) + columns + ";"))
        return false;
    if (!engine.exec("INSERT INTO main." + quoted(copy) + "(" + copied + ") SELECT " + copied + " FROM main." +
                     quoted(table.name) + (rowid.empty() ? "" : " ORDER BY " + rowid) + ";")) {
        // A constraint names the copy, which is the table to whoever reads it.
        engine.message = replaceAll(engine.message, copy + ".", table.name + ".");
        return false;
    }
    if (!engine.exec("DROP TABLE main." + quoted(table.name) + ";"))
        return false;
    // The key's index is named after its table; the engine reads the schema in the order of its rows, which keeps
    // the index after its table.
    const auto keyIndex = [](const std::string& table) { return "sqlite_autoindex_" + table + "_1"; };
    const auto rename = [&] {
        return engine.rows("UPDATE main.sqlite_master SET name = ?1, tbl_name = ?1, sql = ?2 WHERE type = 'table' AND "
                           "name = ?3;",
                           {table.name, form, copy}) &&
               engine.rows("UPDATE main.sqlite_master SET name = ?1, tbl_name = ?2 WHERE type = 'index' AND name = ?3;",
                           {keyIndex(table.name), table.name, keyIndex(copy)});
    };
    if (!rewriteSchema(engine, rename))
        return false;
    for (const std::string& trigger : table.triggers)
        if (!engine.exec(trigger + ";"))
            return false;
    for (const Index& index : table.indexes)
        if (index.origin == "c" && index.plain && index.storedForm && !engine.exec(*index.storedForm + ";"))
            return false;
    return true;
}

/// That the engine now reads the client's form: its stored text, and each column's type, collation and key.
bool readsAsForm(Engine& engine, const Table& table, const std::string& form)
{
    const auto stored = engine.rows("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1;",
                                    {std::string_view{table.name}});
    if (!stored || stored->size() != 1 || text(stored->front()[0]) != form)
        return engine.fail("the stored form did not change");
    for (const Column& column : table.columns) {
        const char* type = nullptr;
        const char* collation = nullptr;
        int notNull = 0, inKey = 0, autoincrement = 0;
        if (sqlite3_table_column_metadata(engine.handle, "main", table.name.c_str(), column.name.c_str(), &type,
                                          &collation, &notNull, &inKey, &autoincrement) != SQLITE_OK)
            return engine.fail(sqlite3_errmsg(engine.handle));
        if (!Token::equalWords(type ? type : "", clientType(column.type)) ||
            !Token::equalWords(collation ? collation : "BINARY", "BINARY") || autoincrement != 0 ||
            (notNull != 0) != column.notNull)
            return engine.fail("the engine still reads column " + column.name + " as it was");
    }
    return true;
}

/// In a transaction, so that a failure leaves the table as it was.
bool restoreAlone(Engine& engine, const Table& table, const Definition& definition, const std::string& columns,
                  const std::string& form)
{
    if (!engine.exec("BEGIN IMMEDIATE;"))
        return false;
    if ((staysInPlace(table, definition) ? rewriteInPlace(engine, table, form)
                                         : copyIntoForm(engine, table, definition, columns, form)) &&
        readsAsForm(engine, table, form) && engine.exec("COMMIT;"))
        return true;
    // A rollback also has the engine read the schema as it was.
    if (!sqlite3_get_autocommit(engine.handle))
        sqlite3_exec(engine.handle, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
}

bool restore(Engine& engine, const Table& table, const Definition& definition, const std::string& columns,
             const std::string& form)
{
    // The pages that the old table leaves hold nothing that is not in the new one, so they need not be overwritten.
    const auto secureDelete = engine.rows("PRAGMA main.secure_delete;");
    sqlite3_exec(engine.handle, "PRAGMA main.secure_delete = 0;", nullptr, nullptr, nullptr);
    const bool restored = restoreAlone(engine, table, definition, columns, form);
    // Nothing after this may write the schema, and deleted rows are overwritten again.
    sqlite3_exec(engine.handle, "PRAGMA writable_schema = OFF;", nullptr, nullptr, nullptr);
    if (secureDelete && !secureDelete->empty())
        sqlite3_exec(engine.handle, ("PRAGMA main.secure_delete = " + text(secureDelete->front()[0]) + ";").c_str(),
                     nullptr, nullptr, nullptr);
    return restored;
}

std::string readable(const std::string& stored)
{
    const bool plain = std::ranges::all_of(stored, [](char byte) { return byte >= ' ' && byte <= '~'; });
    return plain ? stored : toNarrow(fromStoredText(stored));
}

bool startsWithWord(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && Token::equalWords(text.substr(0, prefix.size()), prefix);
}

} // namespace

std::string readableTableName(const UnusableTable& table)
{
    return readable(table.name);
}

std::string unusableTableText(const UnusableTable& table)
{
    return "Table " + readableTableName(table) + " cannot be used: " + table.reason;
}

bool restoreClientTableForms(sqlite3* connection, const std::vector<UnusableTable>& known,
                             std::vector<std::string>& restored, std::vector<UnusableTable>& unusable,
                             std::string& error)
{
    Engine engine{connection};
    const auto tables = engine.rows(
        "SELECT name, sql FROM main.sqlite_master WHERE type = 'table' AND sql IS NOT NULL ORDER BY rowid;");
    if (!tables)
        return fail(error, "The tables of the file cannot be read: " + readable(engine.message));

    std::set<std::string> virtualTables;
    for (const Record& row : *tables)
        std::ranges::move(virtualTableNames(text(row[0]), text(row[1])),
                          std::inserter(virtualTables, virtualTables.end()));
    const auto isLeftAlone = [&](const std::string& name) {
        return startsWithWord(name, "sqlite_") || virtualTables.contains(toLowerAscii(name));
    };
    const auto unusableNow = [&](const std::string& name, const std::string& storedForm) {
        unusable.push_back({name, storedForm, readable(engine.message), engine.foundBusy()});
    };

    for (const Record& row : *tables) {
        const std::string name = text(row[0]);
        const std::string storedForm = text(row[1]);
        if (isLeftAlone(name))
            continue;
        const auto isThisTable = [&](const UnusableTable& table) {
            return table.name == name && table.storedForm == storedForm && !table.momentary;
        };
        if (const auto before = std::ranges::find_if(known, isThisTable); before != known.end()) {
            unusable.push_back(*before);
            continue;
        }
        engine.forget();
        const auto table = tableOf(engine, name, storedForm);
        if (!table) {
            unusableNow(name, storedForm);
            continue;
        }
        const auto tokens = tokensOf(table->storedForm);
        const Definition definition = definitionOf(tokens);
        const std::string columns = clientColumns(*table, definition);
        const std::string form = "CREATE TABLE " + written(definition.name, table->name) + columns;
        if (tokensOf(form) == tokens)
            continue;
        if (restore(engine, *table, definition, columns, form)) {
            restored.push_back(readable(name));
            continue;
        }
        // The tables after it would change in its transaction.
        if (!sqlite3_get_autocommit(connection))
            return fail(error, "Table " + readable(name) +
                                   " cannot be left as it was: " + readable(sqlite3_errmsg(connection)));
        unusableNow(name, storedForm);
    }
    return true;
}

std::vector<std::string> virtualTableNames(std::string_view name, std::string_view storedForm)
{
    const auto tokens = tokensOf(storedForm);
    const auto using_ = std::ranges::find_if(tokens, [](const Token& token) { return token.is("USING"); });
    if (tokens.size() < 3 || !tokens[0].is("CREATE") || !tokens[1].is("VIRTUAL") || !tokens[2].is("TABLE") ||
        using_ == tokens.end() || using_ + 1 == tokens.end() || !using_[1].isName())
        return {};
    // As the engine's modules name the tables that they make, some as the virtual table is made and some later. Its
    // other modules (fts4aux, fts3tokenize) keep none.
    constexpr std::array<std::string_view, 5> fullText{"content", "segments", "segdir", "docsize", "stat"};
    constexpr std::array<std::string_view, 3> tree{"node", "parent", "rowid"};
    const std::string module = toLowerAscii(dequoted(using_[1]));
    std::span<const std::string_view> behind;
    if (module == "fts3" || module == "fts4")
        behind = fullText;
    else if (module == "rtree" || module == "rtree_i32")
        behind = tree;
    std::vector<std::string> names{toLowerAscii(name)};
    for (const std::string_view part : behind)
        names.push_back(names.front() + "_" + std::string{part});
    return names;
}
