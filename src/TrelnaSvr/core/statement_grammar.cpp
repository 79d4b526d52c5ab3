#include "TrelnaSvr/core/statement_grammar.h"

#include <algorithm>
#include <cstring>
#include <utility>

// The server reads the shape of every statement before it runs, and the engine checks it: texts of up to 256 MiB, a
// token at a time. Builds for debugging and for the sanitizers inline nothing by themselves, and there a call for each
// token or byte, and the sanitizer's watch on each value that a called function reads, cost many times the work. So
// what each token passes through is marked HOT and inlined into the loop that reads the text, whose state is then its
// own. The steps that few tokens take are calls, which get their values as arguments.
#define HOT [[gnu::always_inline]] inline

namespace {

/// The words that the check and the shape look for; any other word is `other`.
enum class Keyword : std::uint8_t {
    other,
    // Those that join two selects into one come first, so that one comparison tells them.
    all,
    except,
    intersect,
    union_,
    // The others.
    and_,
    between,
    blob,
    by,
    case_,
    create,
    distinct,
    else_,
    escape,
    glob,
    having,
    in,
    is,
    key,
    like,
    limit,
    not_,
    null,
    offset,
    on,
    or_,
    primary,
    real,
    select,
    table,
    text,
    then,
    values,
    when,
    where,
};

constexpr std::pair<std::string_view, Keyword> keywords[]{
    {"ALL", Keyword::all},
    {"AND", Keyword::and_},
    {"BETWEEN", Keyword::between},
    {"BLOB", Keyword::blob},
    {"BY", Keyword::by},
    {"CASE", Keyword::case_},
    {"CREATE", Keyword::create},
    {"DISTINCT", Keyword::distinct},
    {"ELSE", Keyword::else_},
    {"ESCAPE", Keyword::escape},
    {"EXCEPT", Keyword::except},
    {"GLOB", Keyword::glob},
    {"HAVING", Keyword::having},
    {"IN", Keyword::in},
    {"INTERSECT", Keyword::intersect},
    {"IS", Keyword::is},
    {"KEY", Keyword::key},
    {"LIKE", Keyword::like},
    {"LIMIT", Keyword::limit},
    {"NOT", Keyword::not_},
    {"NULL", Keyword::null},
    {"OFFSET", Keyword::offset},
    {"ON", Keyword::on},
    {"OR", Keyword::or_},
    {"PRIMARY", Keyword::primary},
    {"REAL", Keyword::real},
    {"SELECT", Keyword::select},
    {"TABLE", Keyword::table},
    {"TEXT", Keyword::text},
    {"THEN", Keyword::then},
    {"UNION", Keyword::union_},
    {"VALUES", Keyword::values},
    {"WHEN", Keyword::when},
    {"WHERE", Keyword::where},
};

constexpr std::size_t longestKeyword = 9;
static_assert(std::ranges::all_of(keywords, [](const auto& known) { return known.first.size() <= longestKeyword; }));

/// The keyword that a word is, in any case of its ASCII letters, as the engine matches them.
Keyword keywordOf(const char* word, std::size_t length)
{
    if (length < 2 || length > longestKeyword)
        return Keyword::other;
    char upper[longestKeyword];
    for (std::size_t at = 0; at < length; ++at)
        upper[at] = word[at] >= 'a' && word[at] <= 'z' ? static_cast<char>(word[at] - 'a' + 'A') : word[at];
    for (const auto& [name, keyword] : keywords)
        if (name.size() == length && std::memcmp(name.data(), upper, length) == 0)
            return keyword;
    return Keyword::other;
}

/// Whether an expression begins after the word: a sign after one is that of the value that follows it.
bool beginsExpression(Keyword word)
{
    switch (word) {
    case Keyword::select:
    case Keyword::distinct:
    case Keyword::all:
    case Keyword::where:
    case Keyword::having:
    case Keyword::on:
    case Keyword::and_:
    case Keyword::or_:
    case Keyword::not_:
    case Keyword::is:
    case Keyword::between:
    case Keyword::like:
    case Keyword::glob:
    case Keyword::escape:
    case Keyword::case_:
    case Keyword::when:
    case Keyword::then:
    case Keyword::else_:
    case Keyword::limit:
    case Keyword::offset:
    case Keyword::by: return true;
    default: return false;
    }
}

/// What a token is.
struct TokenKind {
    enum class Kind : std::uint8_t { none, word, quotedName, literal, variable, symbol, unrecognized };

    Kind kind = Kind::none;
    Keyword keyword = Keyword::other; ///< Of a word
    char symbol = 0;                  ///< The first byte of a symbol

    HOT bool is(Keyword wanted) const { return keyword == wanted; }
    HOT bool isSymbol(char wanted) const { return symbol == wanted; }
    HOT bool isName() const { return kind == Kind::word || kind == Kind::quotedName; }
    HOT bool isValue() const { return kind == Kind::literal || kind == Kind::variable; }
};

/// A token of the text: what it is, and where.
struct Token : TokenKind {
    const char* begin = nullptr;
    std::uint32_t length = 0; ///< A text is at most a message long
};

// The engine's classes of bytes.

/// Continues a blank: what the engine takes for a space, the vertical tab included.
HOT bool isSpace(unsigned char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

/// Begins a blank. A vertical tab that begins a token is one the engine does not recognize.
HOT bool beginsBlank(unsigned char byte)
{
    return isSpace(byte) && byte != '\v';
}

HOT bool isDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

HOT bool isHexDigit(unsigned char byte)
{
    return isDigit(byte) || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
}

HOT bool isLetter(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

/// Part of a name or keyword.
HOT bool isNameByte(unsigned char byte)
{
    return isLetter(byte) || isDigit(byte) || byte == '_' || byte == '$' || byte >= 0x80;
}

/// What begins at a place of the text: a token of a kind, or a blank or a comment (`none`), and its length.
struct Measured {
    Token::Kind kind;
    std::size_t length;
};

/// The token or blank that begins the text, as the engine's tokenizer takes it, from the `left` bytes at `begin`.
class Measure {
public:
    using Kind = Token::Kind;

    HOT Measure(const char* begin, std::size_t left) : begin{begin}, left{left} {}

    HOT Measured token() const
    {
        const unsigned char first = byte(0);
        const unsigned char second = byte(1);
        if (beginsBlank(first)) {
            std::size_t length = 1;
            while (isSpace(byte(length)))
                ++length;
            return {Kind::none, length};
        }
        switch (first) {
        case '-':
            if (second == '-') // to the end of the line, without it
                return {Kind::none, find('\n', 2)};
            return {Kind::symbol, 1};
        case '/': {
            if (second != '*' || byte(2) == 0)
                return {Kind::symbol, 1};
            const std::size_t end = closeComment(); // an unclosed comment runs to the end
            return {Kind::none, end < left ? end + 2 : end};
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
            const std::size_t end = find(']', 1);
            return end < left ? Measured{Kind::quotedName, end + 1} : Measured{Kind::unrecognized, end};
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

private:
    /// 0 past the end, as at the end of the engine's text.
    HOT unsigned char byte(std::size_t offset) const
    {
        return offset < left ? static_cast<unsigned char>(begin[offset]) : 0;
    }

    /// From `offset` on, the first place of `wanted`, or the end of the text.
    HOT std::size_t find(char wanted, std::size_t offset) const
    {
        const void* found = offset < left ? std::memchr(begin + offset, wanted, left - offset) : nullptr;
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - begin) : left;
    }

    /// Where the "*/" after the comment's opening is, or the end of the text.
    HOT std::size_t closeComment() const
    {
        for (std::size_t star = find('*', 2); star < left; star = find('*', star + 1))
            if (byte(star + 1) == '/')
                return star;
        return left;
    }

    HOT std::size_t nameBytesFrom(std::size_t offset) const
    {
        while (isNameByte(byte(offset)))
            ++offset;
        return offset;
    }

    /// A text literal, or a name in double quotes or backquotes; a doubled quote stands for itself.
    HOT Measured quoted(char quote) const
    {
        for (std::size_t offset = 1;;) {
            const std::size_t end = find(quote, offset);
            if (end >= left)
                return {Kind::unrecognized, end};
            if (byte(end + 1) != static_cast<unsigned char>(quote))
                return {quote == '\'' ? Kind::literal : Kind::quotedName, end + 1};
            offset = end + 2;
        }
    }

    HOT Measured number() const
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

    HOT Measured blob() const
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
    HOT Measured variable() const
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

    const char* begin;
    std::size_t left;
};

/// The tokens of a text as the engine's tokenizer splits them, one at a time, leaving out blanks and comments. The
/// engine reads up to a zero byte; the text given holds none.
class Tokens {
public:
    HOT explicit Tokens(std::string_view text) : begin{text.data()}, at{0}, size{text.size()} {}

    /// The next token, or one of no kind at the end of the text.
    HOT Token next()
    {
        while (at < size) {
            const Measured measured = Measure{begin + at, size - at}.token();
            Token token{{measured.kind}, begin + at, static_cast<std::uint32_t>(measured.length)};
            at += measured.length;
            if (token.kind == Token::Kind::word)
                token.keyword = keywordOf(token.begin, token.length);
            else if (token.kind == Token::Kind::symbol)
                token.symbol = *token.begin;
            if (token.kind != Token::Kind::none)
                return token;
        }
        return {};
    }

    /// How much of the text the tokens so far have taken.
    HOT std::size_t position() const { return at; }

private:
    const char* begin;
    std::size_t at;
    std::size_t size;
};

/// Whether a statement that begins with CREATE TABLE is one of the client's: CREATE TABLE name(column type [PRIMARY
/// KEY] [NOT NULL], ...), and nothing after it. Any other statement passes.
class TableForm {
public:
    /// False once the statement cannot be one.
    HOT bool see(const Token& token)
    {
        step = next(step, token);
        return step != Step::wrong;
    }

    /// Whether the statement is no CREATE TABLE, which no token after this can make wrong.
    HOT bool passesWhatever() const { return step == Step::other; }

    /// At the end of the statement.
    HOT bool isComplete() const
    {
        return step == Step::create || step == Step::table || step == Step::other || step == Step::closed;
    }

private:
    enum class Step : std::uint8_t {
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

    static Step next(Step step, Token token)
    {
        switch (step) {
        case Step::create: return token.is(Keyword::create) ? Step::table : Step::other;
        case Step::table: return token.is(Keyword::table) ? Step::name : Step::other;
        case Step::name: return token.isName() ? Step::open : Step::wrong;
        case Step::open: return token.isSymbol('(') ? Step::column : Step::wrong;
        case Step::column: return token.isName() ? Step::type : Step::wrong;
        case Step::type:
            return token.is(Keyword::text) || token.is(Keyword::real) || token.is(Keyword::blob) ? Step::afterType
                                                                                                 : Step::wrong;
        case Step::afterType:
            if (token.is(Keyword::primary))
                return Step::key;
            [[fallthrough]];
        case Step::afterKey:
            if (token.is(Keyword::not_))
                return Step::null;
            [[fallthrough]];
        case Step::afterNull:
            return token.isSymbol(',') ? Step::column : token.isSymbol(')') ? Step::closed : Step::wrong;
        case Step::key: return token.is(Keyword::key) ? Step::afterKey : Step::wrong;
        case Step::null: return token.is(Keyword::null) ? Step::afterNull : Step::wrong;
        case Step::closed:
        case Step::wrong: return Step::wrong;
        case Step::other: return Step::other;
        }
        return Step::wrong;
    }

    Step step = Step::create;
};

/// The rows of each VALUES list that the engine compiles as a chain of selects, and how deep the parentheses are.
class NestedValues {
public:
    enum class Verdict { fine, tooManyRows, tooDeep };

    HOT Verdict see(const Token& token)
    {
        // The innermost open list, whose rows begin at this depth, takes a row, or a comma before the next, or ends.
        if (open > 0 && lists[open - 1].depth == depth) [[unlikely]] {
            List& list = lists[open - 1];
            if (list.awaitsRow && token.isSymbol('(')) {
                if (++list.rows > mostNestedValuesRows)
                    return Verdict::tooManyRows;
                list.awaitsRow = false;
            } else if (!list.awaitsRow && token.isSymbol(',')) {
                list.awaitsRow = true;
            } else {
                --open; // an enclosing list, if any, holds it in a row that is still open
            }
        }
        if (token.is(Keyword::values) && (depth > 0 || joinsSelects(before))) [[unlikely]]
            lists[open++] = {depth, 0, true};
        if (token.isSymbol('(') && ++depth > deepestParentheses) [[unlikely]]
            return Verdict::tooDeep;
        if (token.isSymbol(')') && depth > 0)
            --depth;
        before = token.keyword;
        return Verdict::fine;
    }

private:
    struct List {
        int depth; ///< Of the parentheses around it
        int rows;
        bool awaitsRow;
    };

    HOT static bool joinsSelects(Keyword word) { return word != Keyword::other && word <= Keyword::union_; }

    int depth = 0;
    Keyword before = Keyword::other;    ///< The token before, where it is a word that the check looks for
    List lists[deepestParentheses + 1]; ///< Outermost first, at most one for each depth
    int open = 0;                       ///< Of the lists
};

/// The check, a token at a time: the engine is not given a statement once a token of it is refused.
class Grammar {
public:
    enum class Verdict { fine, wrongTable, tooManyRows, tooDeep, followed };

    HOT Verdict see(const Token& token)
    {
        // The table's form is seen to until it is settled, and then only the statement's end and its lists.
        if (part != Part::body) [[unlikely]] {
            if (part == Part::end)
                return Verdict::followed;
            if (!token.isSymbol(';') && !table.see(token))
                return Verdict::wrongTable;
            if (table.passesWhatever())
                part = Part::body;
        }
        if (token.isSymbol(';')) [[unlikely]] {
            part = Part::end;
            return atEnd();
        }
        switch (values.see(token)) {
        case NestedValues::Verdict::fine: break;
        case NestedValues::Verdict::tooManyRows: return Verdict::tooManyRows;
        case NestedValues::Verdict::tooDeep: return Verdict::tooDeep;
        }
        return Verdict::fine;
    }

    /// Where the statement ends: whether it has all that it needs.
    HOT Verdict atEnd() const { return table.isComplete() ? Verdict::fine : Verdict::wrongTable; }

    static std::string refusal(Verdict verdict)
    {
        switch (verdict) {
        case Verdict::fine: break;
        case Verdict::wrongTable:
            return "Not authorized: a column of a new table has a name and the type text, real or blob, and may be "
                   "PRIMARY KEY and NOT NULL, but has no other clause";
        case Verdict::tooManyRows:
            return "Not authorized: a VALUES list within a statement has more than " +
                   std::to_string(mostNestedValuesRows) + " rows";
        case Verdict::tooDeep:
            return "Not authorized: parentheses nest more than " + std::to_string(deepestParentheses) + " deep";
        case Verdict::followed:
            return "Not authorized: each text holds one statement, with nothing after it but blanks and comments";
        }
        return {};
    }

private:
    enum class Part : std::uint8_t {
        form, ///< Whose tokens may yet make a CREATE TABLE wrong
        body, ///< Of a statement that is no CREATE TABLE
        end,  ///< After its semicolon
    };

    TableForm table;
    NestedValues values;
    Part part = Part::form;
};

/// FNV-1a.
class Digest {
public:
    HOT void take(char byte) { value_ = (value_ ^ static_cast<unsigned char>(byte)) * 0x100000001b3; }
    HOT void take(const char* bytes, std::size_t length)
    {
        for (const char* end = bytes + length; bytes != end; ++bytes)
            take(*bytes);
    }
    HOT std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325;
};

/// The digest of a shape's tokens, each ended by a zero byte, which no token holds: values as one mark, names and words
/// in one case and without their quotes, as the engine takes them. A sign before a value goes with the value, and a
/// semicolon that ends the text is left out. The values in the parentheses of IN, and the rows of VALUES, count once
/// where one is like the one before it, so that a list of any length has one shape.
///
/// It reads a statement only as far as the check does, in the same pass: where the check refuses a token, the shape
/// ends there with a mark of its own, and that of a list of statements with the first that is refused, as the engine
/// runs them. So a text that will never run costs no more for its shape than for its check.
class ShapeDigest {
public:
    /// False where the check refuses the statement.
    HOT bool add(std::string_view sql)
    {
        Tokens tokens{sql.substr(0, sql.find('\0'))};
        Grammar grammar;
        bool refused = false;
        for (Token token = tokens.next(); token.kind != Token::Kind::none; token = tokens.next()) {
            if (grammar.see(token) != Grammar::Verdict::fine) [[unlikely]] {
                refused = true;
                break;
            }
            see(token);
        }
        flushSigns();
        while (open > 0)
            endList();
        depth = 0;
        last = {};
        if (refused)
            whole.take("\x01refused", 8);
        whole.take('\0'); // where a statement of a list ends
        return !refused;
    }

    HOT std::uint64_t value() const { return whole.value() | std::uint64_t{1} << 63; }

private:
    /// The values of IN or the rows of VALUES, each of which is digested alone first.
    struct List {
        int depth; ///< Of the parentheses in which its values stand, or around its rows
        bool rows;
        Digest element;
        bool empty;             ///< The element so far
        bool hasPrevious;       ///< An element kept
        std::uint64_t previous; ///< The digest of the last element kept
    };

    /// Most signs that wait for what follows them: a longer run is kept as it is.
    static constexpr int mostSigns = 8;

    HOT void see(const Token& token)
    {
        if (token.isSymbol(';')) [[unlikely]] { // the last token, for the check refuses any after it: it is left out
            flushSigns();
            return;
        }
        if ((token.isSymbol('-') || token.isSymbol('+')) && signCount < mostSigns && !afterOperand()) {
            signs[signCount++] = token;
            return;
        }
        if (signCount > 0) [[unlikely]] {
            if (token.isValue())
                signCount = 0;
            flushSigns();
        }
        put(token);
    }

    HOT void flushSigns()
    {
        for (int sign = 0; sign < signCount; ++sign)
            put(signs[sign]);
        signCount = 0;
    }

    HOT void put(const Token& token)
    {
        // Where the innermost list's element ends, or the list itself.
        while (open > 0) {
            List& list = lists[open - 1];
            const bool atItsDepth = depth == list.depth;
            if (atItsDepth && token.isSymbol(',')) {
                keep(open - 1);
                list.element = {};
                list.empty = true;
                last = token;
                return;
            }
            if (!atItsDepth || (list.rows ? token.isSymbol('(') : !token.isSymbol(')')))
                break;
            endList();
        }
        Digest& sink = open == 0 ? whole : lists[open - 1].element;
        if (open > 0)
            lists[open - 1].empty = false;
        Digest into = sink; // a copy, which the compiler keeps out of memory for the token's bytes
        switch (token.kind) {
        case Token::Kind::literal:
        case Token::Kind::variable: into.take('?'); break;
        case Token::Kind::word: takeName(into, token.begin, token.length); break;
        case Token::Kind::quotedName: into = takeQuotedName(into, token.begin, token.length); break;
        case Token::Kind::symbol:
            into.take(token.symbol);
            if (token.length == 2)
                into.take(token.begin[1]);
            break;
        default: into.take(token.begin, token.length);
        }
        into.take('\0');
        sink = into;

        if (token.isSymbol('('))
            ++depth;
        if (token.isSymbol(')') && depth > 0)
            --depth;
        const bool rows = token.is(Keyword::values);
        if ((rows || (token.isSymbol('(') && last.is(Keyword::in))) && open < deepestParentheses) [[unlikely]]
            lists[open++] = {depth, rows, {}, true, false, 0};
        last = token;
    }

    /// Whether the token before ends an operand, so that a sign after it is the operator.
    HOT bool afterOperand() const
    {
        switch (last.kind) {
        case Token::Kind::none: return false;
        case Token::Kind::word: return !beginsExpression(last.keyword);
        default: return last.isValue() || last.kind == Token::Kind::quotedName || last.isSymbol(')');
        }
    }

    /// Adds the list's element to what holds the list, unless it is empty or like the one before it.
    HOT void keep(int index)
    {
        List& list = lists[index];
        const std::uint64_t element = list.element.value();
        if (list.empty || (list.hasPrevious && list.previous == element))
            return;
        Digest& sink = index == 0 ? whole : lists[index - 1].element;
        if (index > 0)
            lists[index - 1].empty = false;
        Digest into = sink;
        if (list.hasPrevious) {
            into.take(',');
            into.take('\0');
        }
        into.take('\x01'); // an element's mark, and then its digest
        for (int shift = 0; shift < 64; shift += 8)
            into.take(static_cast<char>(element >> shift));
        into.take('\0');
        sink = into;
        list.hasPrevious = true;
        list.previous = element;
    }

    HOT void endList()
    {
        keep(open - 1);
        --open;
    }

    HOT static void takeName(Digest& into, const char* name, std::size_t length)
    {
        for (const char* end = name + length; name != end; ++name)
            into.take(*name >= 'A' && *name <= 'Z' ? static_cast<char>(*name - 'A' + 'a') : *name);
    }

    /// "name", `name` or [name], a doubled quote within the first two standing for itself.
    static Digest takeQuotedName(Digest into, const char* quoted, std::size_t length)
    {
        const char quote = quoted[0];
        for (std::size_t at = 1; at + 1 < length; ++at) {
            takeName(into, quoted + at, 1);
            if (quote != '[' && quoted[at] == quote)
                ++at;
        }
        return into;
    }

    Digest whole;
    List lists[deepestParentheses]; ///< The innermost last
    int open = 0;                   ///< Of the lists
    int depth = 0;
    Token signs[mostSigns]; ///< That wait for what follows them
    int signCount = 0;
    TokenKind last; ///< Of the one put last, if any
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
        if (!shape.add(statement))
            break;
    return shape.value();
}

std::string checkStatementGrammar(std::string_view sql, std::size_t& statementBytes)
{
    const std::string_view read = sql.substr(0, sql.find('\0'));
    Tokens tokens{read};
    Grammar grammar;
    std::size_t statementEnd = 0;
    Grammar::Verdict verdict = Grammar::Verdict::fine;
    for (Token token = tokens.next(); token.kind != Token::Kind::none; token = tokens.next()) {
        if ((verdict = grammar.see(token)) == Grammar::Verdict::followed)
            break;
        if (verdict != Grammar::Verdict::fine)
            return Grammar::refusal(verdict);
        statementEnd = tokens.position();
    }
    if (verdict == Grammar::Verdict::fine && (verdict = grammar.atEnd()) != Grammar::Verdict::fine)
        return Grammar::refusal(verdict);
    statementBytes = statementEnd; // of a statement that is followed by more, too
    if (read.size() < sql.size())
        verdict = Grammar::Verdict::followed;
    return Grammar::refusal(verdict);
}
