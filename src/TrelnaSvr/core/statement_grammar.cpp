#include "TrelnaSvr/core/statement_grammar.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct Token {
    enum class Kind { word, quotedName, literal, variable, symbol, unrecognized } kind;
    std::string_view text;

    bool is(const char* keyword) const
    {
        return kind == Kind::word && text.size() == std::char_traits<char>::length(keyword) &&
               sqlite3_strnicmp(text.data(), keyword, static_cast<int>(text.size())) == 0;
    }
    bool isSymbol(char symbol) const { return kind == Kind::symbol && text.front() == symbol; }
    bool isName() const { return kind == Kind::word || kind == Kind::quotedName; }
};

// The engine's classes of bytes.

/// Continues a blank: what the engine takes for a space, the vertical tab included.
bool isSpace(unsigned char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

/// Begins a blank. A vertical tab that begins a token is one the engine does not recognize.
bool beginsBlank(unsigned char byte)
{
    return isSpace(byte) && byte != '\v';
}

bool isDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

bool isHexDigit(unsigned char byte)
{
    return isDigit(byte) || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
}

bool isLetter(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

/// Part of a name or keyword.
bool isNameByte(unsigned char byte)
{
    return isLetter(byte) || isDigit(byte) || byte == '_' || byte == '$' || byte >= 0x80;
}

/// The tokens of a text as the engine's tokenizer splits them, one at a time, leaving out blanks and comments. The
/// engine reads up to a zero byte; the text given holds none.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text{text} {}

    /// The next token; nullopt at the end of the text.
    std::optional<Token> next()
    {
        while (at < text.size()) {
            const auto [kind, length] = measure();
            const std::string_view token = text.substr(at, length);
            at += length;
            if (kind)
                return Token{*kind, token};
        }
        return std::nullopt;
    }

    /// How much of the text the tokens so far have taken.
    std::size_t position() const { return at; }

private:
    using Kind = Token::Kind;

    struct Measured {
        std::optional<Kind> kind; ///< nullopt for a blank or a comment
        std::size_t length;
    };

    /// 0 past the end, as at the end of the engine's text.
    unsigned char byte(std::size_t offset) const
    {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0;
    }

    /// From `offset` on, the first place of `wanted`, or the end of the text.
    std::size_t find(std::string_view wanted, std::size_t offset) const
    {
        const std::size_t found = text.find(wanted, at + offset);
        return (found == std::string_view::npos ? text.size() : found) - at;
    }

    std::size_t nameBytesFrom(std::size_t offset) const
    {
        while (isNameByte(byte(offset)))
            ++offset;
        return offset;
    }

    /// The token or blank that begins at `at`, as the engine's tokenizer takes it.
    Measured measure() const
    {
        const unsigned char first = byte(0);
        const unsigned char second = byte(1);
        if (beginsBlank(first)) {
            std::size_t length = 1;
            while (isSpace(byte(length)))
                ++length;
            return {std::nullopt, length};
        }
        switch (first) {
        case '-':
            if (second == '-') // to the end of the line, without it
                return {std::nullopt, find("\n", 2)};
            return {Kind::symbol, 1};
        case '/': {
            if (second != '*' || byte(2) == 0)
                return {Kind::symbol, 1};
            const std::size_t end = find("*/", 2); // an unclosed comment runs to the end
            return {std::nullopt, end < text.size() - at ? end + 2 : end};
        }
        case '(':
        case ')':
        case ';':
        case '+':
        case '*':
        case '%':
        case ',':
        case '&':
        case '~': return {Kind::symbol, 1};
        case '=': return {Kind::symbol, second == '=' ? 2u : 1u};
        case '<': return {Kind::symbol, second == '=' || second == '>' || second == '<' ? 2u : 1u};
        case '>': return {Kind::symbol, second == '=' || second == '>' ? 2u : 1u};
        case '|': return {Kind::symbol, second == '|' ? 2u : 1u};
        case '!': return second == '=' ? Measured{Kind::symbol, 2} : Measured{Kind::unrecognized, 1};
        case '\'':
        case '"':
        case '`': return quoted(static_cast<char>(first));
        case '[': {
            const std::size_t end = find("]", 1);
            return end < text.size() - at ? Measured{Kind::quotedName, end + 1} : Measured{Kind::unrecognized, end};
        }
        case '.':
            if (!isDigit(second))
                return {Kind::symbol, 1};
            return number();
        case '?': {
            std::size_t length = 1;
            while (isDigit(byte(length)))
                ++length;
            return {Kind::variable, length};
        }
        case '$':
        case '@':
        case '#':
        case ':': return variable();
        case 'x':
        case 'X':
            if (second == '\'')
                return blob();
            break;
        default: break;
        }
        if (isDigit(first))
            return number();
        if (isLetter(first) || first == '_' || first >= 0x80)
            return {Kind::word, nameBytesFrom(1)};
        return {Kind::unrecognized, 1};
    }

    /// A text literal, or a name in double quotes or backquotes; a doubled quote stands for itself.
    Measured quoted(char quote) const
    {
        for (std::size_t offset = 1;;) {
            const std::size_t end = find(std::string_view{&quote, 1}, offset);
            if (at + end >= text.size())
                return {Kind::unrecognized, end};
            if (byte(end + 1) != static_cast<unsigned char>(quote))
                return {quote == '\'' ? Kind::literal : Kind::quotedName, end + 1};
            offset = end + 2;
        }
    }

    Measured number() const
    {
        std::size_t length = 0;
        if (byte(0) == '0' && (byte(1) == 'x' || byte(1) == 'X') && isHexDigit(byte(2))) {
            for (length = 3; isHexDigit(byte(length));)
                ++length;
            return {Kind::literal, length}; // whatever follows is a token of its own
        }
        while (isDigit(byte(length)))
            ++length;
        if (byte(length) == '.') {
            ++length;
            while (isDigit(byte(length)))
                ++length;
        }
        if ((byte(length) == 'e' || byte(length) == 'E') &&
            (isDigit(byte(length + 1)) ||
             ((byte(length + 1) == '+' || byte(length + 1) == '-') && isDigit(byte(length + 2))))) {
            length += 2;
            while (isDigit(byte(length)))
                ++length;
        }
        if (!isNameByte(byte(length)))
            return {Kind::literal, length};
        return {Kind::unrecognized, nameBytesFrom(length)};
    }

    Measured blob() const
    {
        std::size_t length = 2;
        while (isHexDigit(byte(length)))
            ++length;
        Kind kind = Kind::literal;
        if (byte(length) != '\'' || length % 2 != 0) {
            kind = Kind::unrecognized;
            while (byte(length) != 0 && byte(length) != '\'')
                ++length;
        }
        return {kind, byte(length) != 0 ? length + 1 : length};
    }

    /// $name, @name, #name and :name, where a name may go on with "::" and end with a "(...)" that has no blank.
    Measured variable() const
    {
        std::size_t length = 1, nameBytes = 0;
        for (unsigned char c = 0; (c = byte(length)) != 0; ++length) {
            if (isNameByte(c)) {
                ++nameBytes;
            } else if (c == '(' && nameBytes > 0) {
                do
                    ++length;
                while ((c = byte(length)) != 0 && !isSpace(c) && c != ')');
                if (c != ')')
                    return {Kind::unrecognized, length};
                return {Kind::variable, length + 1};
            } else if (c == ':' && byte(length + 1) == ':') {
                ++length;
            } else {
                break;
            }
        }
        return {nameBytes > 0 ? Kind::variable : Kind::unrecognized, length};
    }

    std::string_view text;
    std::size_t at = 0;
};

constexpr std::array columnTypes{"text", "real", "blob"};

/// Whether a statement that begins with CREATE TABLE is one of the client's: CREATE TABLE name(column type [PRIMARY
/// KEY] [NOT NULL], ...), and nothing after it. Any other statement passes.
class TableForm {
public:
    /// False once the statement cannot be one.
    bool see(const Token& token)
    {
        switch (step) {
        case Step::create: step = token.is("CREATE") ? Step::table : Step::other; break;
        case Step::table: step = token.is("TABLE") ? Step::name : Step::other; break;
        case Step::name: step = token.isName() ? Step::open : Step::wrong; break;
        case Step::open: step = token.isSymbol('(') ? Step::column : Step::wrong; break;
        case Step::column: step = token.isName() ? Step::type : Step::wrong; break;
        case Step::type:
            step = std::ranges::any_of(columnTypes, [&](const char* known) { return token.is(known); })
                       ? Step::afterType
                       : Step::wrong;
            break;
        case Step::afterType:
            if (token.is("PRIMARY")) {
                step = Step::key;
                break;
            }
            [[fallthrough]];
        case Step::afterKey:
            if (token.is("NOT")) {
                step = Step::null;
                break;
            }
            [[fallthrough]];
        case Step::afterNull:
            step = token.isSymbol(',') ? Step::column : token.isSymbol(')') ? Step::closed : Step::wrong;
            break;
        case Step::key: step = token.is("KEY") ? Step::afterKey : Step::wrong; break;
        case Step::null: step = token.is("NULL") ? Step::afterNull : Step::wrong; break;
        case Step::closed: step = Step::wrong; break;
        case Step::other:
        case Step::wrong: break;
        }
        return step != Step::wrong;
    }

    /// At the end of the statement.
    bool isComplete() const
    {
        return step == Step::create || step == Step::table || step == Step::other || step == Step::closed;
    }

private:
    enum class Step {
        create,
        table,
        name,
        open,
        column,
        type,
        afterType,
        key,
        afterKey,
        null,
        afterNull,
        closed,
        other,
        wrong
    };
    Step step = Step::create;
};

bool followsCompound(const Token& token)
{
    return token.is("UNION") || token.is("ALL") || token.is("INTERSECT") || token.is("EXCEPT");
}

/// The rows of each VALUES list that the engine compiles as a chain of selects, and how deep the parentheses are.
class NestedValues {
public:
    enum class Verdict { fine, tooManyRows, tooDeep };

    Verdict see(const Token& token)
    {
        // The innermost open list, whose rows begin at this depth, takes a row, or a comma before the next, or ends.
        if (!lists.empty() && lists.back().depth == depth) {
            List& list = lists.back();
            if (list.awaitsRow && token.isSymbol('(')) {
                if (++list.rows > mostNestedValuesRows)
                    return Verdict::tooManyRows;
                list.awaitsRow = false;
            } else if (!list.awaitsRow && token.isSymbol(',')) {
                list.awaitsRow = true;
            } else {
                lists.pop_back(); // an enclosing list, if any, holds it in a row that is still open
            }
        }
        if (token.is("VALUES") && (depth > 0 || afterCompound))
            lists.push_back({depth});
        if (token.isSymbol('(') && ++depth > deepestParentheses)
            return Verdict::tooDeep;
        if (token.isSymbol(')') && depth > 0)
            --depth;
        afterCompound = followsCompound(token);
        return Verdict::fine;
    }

private:
    struct List {
        int depth; ///< Of the parentheses around it
        int rows = 0;
        bool awaitsRow = true;
    };

    int depth = 0;
    bool afterCompound = false;
    std::vector<List> lists; ///< Outermost first, at most one for each depth
};

/// FNV-1a.
class Digest {
public:
    void take(char byte) { value_ = (value_ ^ static_cast<unsigned char>(byte)) * 0x100000001b3; }
    void take(std::string_view bytes)
    {
        for (const char byte : bytes)
            take(byte);
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325;
};

/// Words after which an expression begins: a sign after one is that of the value that follows it.
constexpr std::array expressionStarts{"SELECT", "DISTINCT", "ALL",  "WHERE",   "HAVING", "ON",     "AND",
                                      "OR",     "NOT",      "IS",   "BETWEEN", "LIKE",   "GLOB",   "ESCAPE",
                                      "CASE",   "WHEN",     "THEN", "ELSE",    "LIMIT",  "OFFSET", "BY"};

/// The digest of a shape's tokens, each ended by a zero byte, which no token holds: values as one mark, names and words
/// in one case and without their quotes, as the engine takes them. A sign before a value goes with the value, and a
/// semicolon that ends the text is left out. The values in the parentheses of IN, and the rows of VALUES, count once
/// where one is like the one before it, so that a list of any length has one shape.
class ShapeDigest {
public:
    void add(std::string_view sql)
    {
        Tokens tokens{sql.substr(0, sql.find('\0'))};
        while (const auto token = tokens.next())
            see(*token);
        flushSigns();
        semicolon = false;
        while (!lists.empty())
            endList();
        depth = 0;
        last.reset();
        whole.take('\0'); // where a statement of a list ends
    }

    std::uint64_t value() const { return whole.value() | std::uint64_t{1} << 63; }

private:
    /// The values of IN or the rows of VALUES, each of which is digested alone first.
    struct List {
        int depth; ///< Of the parentheses in which its values stand, or around its rows
        bool rows;
        Digest element;
        bool empty = true; ///< The element so far
        std::optional<std::uint64_t> previous;
    };

    /// Most signs that wait for what follows them: a longer run is kept as it is.
    static constexpr std::size_t mostSigns = 8;

    void see(const Token& token)
    {
        if (token.isSymbol(';')) {
            flushSigns();
            flushSemicolon();
            semicolon = true;
            return;
        }
        flushSemicolon();
        if ((token.isSymbol('-') || token.isSymbol('+')) && signs.size() < mostSigns && !afterOperand()) {
            signs.push_back(token);
            return;
        }
        if (isValue(token))
            signs.clear();
        flushSigns();
        put(token);
    }

    void flushSemicolon()
    {
        if (std::exchange(semicolon, false))
            put({Token::Kind::symbol, ";"});
    }

    void flushSigns()
    {
        for (const Token& sign : signs)
            put(sign);
        signs.clear();
    }

    void put(const Token& token)
    {
        // Where the innermost list's element ends, or the list itself.
        while (!lists.empty()) {
            List& list = lists.back();
            const bool atItsDepth = depth == list.depth;
            if (atItsDepth && token.isSymbol(',')) {
                keep(lists.size() - 1);
                list.element = {};
                list.empty = true;
                last = token;
                return;
            }
            if (!atItsDepth || (list.rows ? token.isSymbol('(') : !token.isSymbol(')')))
                break;
            endList();
        }
        Digest& into = sink();
        if (!lists.empty())
            lists.back().empty = false;
        switch (token.kind) {
        case Token::Kind::literal:
        case Token::Kind::variable: into.take('?'); break;
        case Token::Kind::word: takeName(into, token.text); break;
        case Token::Kind::quotedName: takeQuotedName(into, token.text); break;
        default: into.take(token.text);
        }
        into.take('\0');

        if (token.isSymbol('('))
            ++depth;
        if (token.isSymbol(')') && depth > 0)
            --depth;
        if (lists.size() < deepestParentheses) {
            if (token.is("VALUES"))
                lists.push_back({depth, true});
            else if (last && last->is("IN") && token.isSymbol('('))
                lists.push_back({depth, false});
        }
        last = token;
    }

    static bool isValue(const Token& token)
    {
        return token.kind == Token::Kind::literal || token.kind == Token::Kind::variable;
    }

    /// Whether the token before ends an operand, so that a sign after it is the operator.
    bool afterOperand() const
    {
        if (!last)
            return false;
        if (last->kind == Token::Kind::word)
            return std::ranges::none_of(expressionStarts, [&](const char* word) { return last->is(word); });
        return isValue(*last) || last->kind == Token::Kind::quotedName || last->isSymbol(')');
    }

    Digest& sink(std::size_t lists) { return lists == 0 ? whole : this->lists[lists - 1].element; }
    Digest& sink() { return sink(lists.size()); }

    /// Adds the list's element to what holds the list, unless it is empty or like the one before it.
    void keep(std::size_t index)
    {
        List& list = lists[index];
        const std::uint64_t element = list.element.value();
        if (list.empty || list.previous == element)
            return;
        Digest& into = sink(index);
        if (index > 0)
            lists[index - 1].empty = false;
        if (list.previous) {
            into.take(',');
            into.take('\0');
        }
        into.take('\x01'); // an element's mark, and then its digest
        for (int shift = 0; shift < 64; shift += 8)
            into.take(static_cast<char>(element >> shift));
        into.take('\0');
        list.previous = element;
    }

    void endList()
    {
        keep(lists.size() - 1);
        lists.pop_back();
    }

    static void takeName(Digest& into, std::string_view name)
    {
        for (const char byte : name)
            into.take(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte);
    }

    /// "name", `name` or [name], a doubled quote within the first two standing for itself.
    static void takeQuotedName(Digest& into, std::string_view quoted)
    {
        const std::string_view inner = quoted.substr(1, quoted.size() - 2);
        for (std::size_t at = 0; at < inner.size(); ++at) {
            takeName(into, inner.substr(at, 1));
            if (quoted.front() != '[' && inner[at] == quoted.front())
                ++at;
        }
    }

    Digest whole;
    std::vector<List> lists; ///< The innermost last
    int depth = 0;
    std::vector<Token> signs;  ///< That wait for what follows them
    bool semicolon = false;    ///< That waits for what follows it
    std::optional<Token> last; ///< The one put last
};

} // namespace

std::uint64_t statementShape(std::string_view sql)
{
    ShapeDigest shape;
    shape.add(sql);
    return shape.value();
}

std::uint64_t statementsShape(const std::vector<std::string>& statements)
{
    ShapeDigest shape;
    for (const std::string& statement : statements)
        shape.add(statement);
    return shape.value();
}

std::string checkStatementGrammar(std::string_view sql, std::size_t& statementBytes)
{
    const std::string_view read = sql.substr(0, sql.find('\0'));
    Tokens tokens{read};
    TableForm table;
    NestedValues values;
    std::size_t statementEnd = 0;
    while (const auto token = tokens.next()) {
        statementEnd = tokens.position();
        if (token->isSymbol(';'))
            break;
        if (!table.see(*token))
            break;
        switch (values.see(*token)) {
        case NestedValues::Verdict::fine: break;
        case NestedValues::Verdict::tooManyRows:
            return "Not authorized: a VALUES list within a statement has more than " +
                   std::to_string(mostNestedValuesRows) + " rows";
        case NestedValues::Verdict::tooDeep:
            return "Not authorized: parentheses nest more than " + std::to_string(deepestParentheses) + " deep";
        }
    }
    if (!table.isComplete())
        return "Not authorized: a column of a new table has a name and the type text, real or blob, and may be "
               "PRIMARY KEY and NOT NULL, but has no other clause";
    statementBytes = statementEnd;
    if (tokens.next() || read.size() < sql.size())
        return "Not authorized: each text holds one statement, with nothing after it but blanks and comments";
    return {};
}
