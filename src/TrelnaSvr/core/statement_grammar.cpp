#include "TrelnaSvr/core/statement_grammar.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

struct Token {
    enum class Kind { word, quotedName, literal, symbol } kind;
    std::string_view text;

    bool is(const char* keyword) const
    {
        return kind == Kind::word && text.size() == std::char_traits<char>::length(keyword) &&
               sqlite3_strnicmp(text.data(), keyword, static_cast<int>(text.size())) == 0;
    }
    bool isSymbol(char symbol) const { return kind == Kind::symbol && text.front() == symbol; }
    bool isName() const { return kind == Kind::word || kind == Kind::quotedName; }
};

bool isWordByte(unsigned char byte, bool first)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte >= 0x80 ||
           (!first && ((byte >= '0' && byte <= '9') || byte == '$'));
}

/// The tokens of the first statement, as the engine splits them; blanks and comments are left out.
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
        if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r') {
            ++at;
        } else if (rest.starts_with("--")) {
            const auto end = sql.find('\n', at);
            at = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (rest.starts_with("/*")) {
            const auto end = sql.find("*/", at + 2);
            at = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (byte == ';') {
            break;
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

constexpr std::array columnTypes{"text", "real", "blob"};

/// CREATE TABLE name(column type [PRIMARY KEY] [NOT NULL], ...), and nothing after it.
bool isClientTable(const std::vector<Token>& tokens)
{
    std::size_t at = 2;
    const auto next = [&]() -> const Token* { return at < tokens.size() ? &tokens[at++] : nullptr; };
    const auto nextIs = [&](const char* keyword) {
        const bool found = at < tokens.size() && tokens[at].is(keyword);
        at += found ? 1 : 0;
        return found;
    };
    const Token* token = next();
    if (!token || !token->isName() || !(token = next()) || !token->isSymbol('('))
        return false;
    do {
        const Token* name = next();
        const Token* type = next();
        if (!name || !name->isName() || !type ||
            std::ranges::none_of(columnTypes, [&](const char* known) { return type->is(known); }))
            return false;
        if (nextIs("PRIMARY") && !nextIs("KEY"))
            return false;
        if (nextIs("NOT") && !nextIs("NULL"))
            return false;
    } while ((token = next()) && token->isSymbol(','));
    return token && token->isSymbol(')') && at == tokens.size();
}

bool followsCompound(const Token& token)
{
    return token.is("UNION") || token.is("ALL") || token.is("INTERSECT") || token.is("EXCEPT");
}

/// The rows of the VALUES list that begins at `at`.
int valuesRows(const std::vector<Token>& tokens, std::size_t at)
{
    int rows = 0;
    while (at < tokens.size() && tokens[at].isSymbol('(')) {
        for (int depth = 0; at < tokens.size(); ++at) {
            depth += tokens[at].isSymbol('(') ? 1 : tokens[at].isSymbol(')') ? -1 : 0;
            if (depth == 0)
                break;
        }
        ++rows;
        if (++at >= tokens.size() || !tokens[at].isSymbol(','))
            break;
        ++at;
    }
    return rows;
}

bool hasLongNestedValues(const std::vector<Token>& tokens)
{
    int depth = 0;
    for (std::size_t at = 0; at < tokens.size(); ++at) {
        const Token& token = tokens[at];
        depth += token.isSymbol('(') ? 1 : token.isSymbol(')') ? -1 : 0;
        const bool nested = depth > 0 || (at > 0 && followsCompound(tokens[at - 1]));
        if (token.is("VALUES") && nested && valuesRows(tokens, at + 1) > mostNestedValuesRows)
            return true;
    }
    return false;
}

} // namespace

std::string checkStatementGrammar(std::string_view sql)
{
    const auto tokens = tokensOf(sql);
    if (tokens.size() >= 2 && tokens[0].is("CREATE") && tokens[1].is("TABLE") && !isClientTable(tokens))
        return "Not authorized: a column of a new table has a name and the type text, real or blob, and may be "
               "PRIMARY KEY and NOT NULL, but has no other clause";
    if (hasLongNestedValues(tokens))
        return "Not authorized: a VALUES list within a statement has more than " +
               std::to_string(mostNestedValuesRows) + " rows";
    return {};
}
