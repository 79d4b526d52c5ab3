#include "TrelnaSvr/core/engine_functions.h"

#include "TrelnaSvr/core/statement_watch.h"
#include "platform/system/failure.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::array permittedFunctions{
    "abs",          "avg",          "changes",
    "char",         "coalesce",     "count",
    "current_date", "current_time", "current_timestamp",
    "date",         "datetime",     "glob",
    "group_concat", "hex",          "ifnull",
    "instr",        "julianday",    "last_insert_rowid",
    "length",       "like",         "likelihood",
    "likely",       "lower",        "ltrim",
    "max",          "min",          "nullif",
    "printf",       "quote",        "random",
    "randomblob",   "replace",      "round",
    "rtrim",        "soundex",      "sqlite_version",
    "strftime",     "substr",       "sum",
    "time",         "total",        "total_changes",
    "trim",         "typeof",       "unicode",
    "unlikely",     "upper",        "zeroblob",
};

struct EngineFunction {
    const char* name;
    std::initializer_list<int> argumentCounts;
};

/// The functions of the linked engine outside the permitted ones, with the argument counts it registers them for
/// (-1: any). Found by calling each name that the library holds with each count; a test does that again.
const EngineFunction refusedFunctions[] = {
    {"fts3_tokenizer", {1, 2}},
    {"load_extension", {1, 2}},
    {"match", {2}},
    {"matchinfo", {1, 2}},
    {"offsets", {1}},
    {"optimize", {1}},
    {"rtreedepth", {1}},
    {"rtreenode", {2}},
    {"snippet", {-1}},
    {"sqlcipher_export", {1}},
    {"sqlite_compileoption_get", {1}},
    {"sqlite_compileoption_used", {1}},
    {"sqlite_log", {2}},
    {"sqlite_rename_parent", {3}},
    {"sqlite_rename_table", {2}},
    {"sqlite_rename_trigger", {2}},
    {"sqlite_source_id", {0}},
};

void refuse(sqlite3_context* context, int, sqlite3_value**)
{
    const std::string message =
        "not authorized to use function " + std::string{static_cast<const char*>(sqlite3_user_data(context))};
    sqlite3_result_error(context, message.c_str(), -1);
}

// What every watched function shares.

struct Call;
using Body = void (*)(sqlite3_context*, std::span<sqlite3_value*>, Call&);

struct Call {
    StatementWatch& watch;
    WatchedFunctions::Parts& parts;
    const char* name;
    Body body;
    int variant = 0; ///< Which of a family: the matching rules, or the ends that a trim takes from.
};

/// The statement's watch has given its verdict, which the database object reads once the statement has failed.
void stop(sqlite3_context* context)
{
    sqlite3_result_error_code(context, SQLITE_INTERRUPT);
}

void callWatched(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto& call = *static_cast<Call*>(sqlite3_user_data(context));
    if (call.watch.mustStop())
        return stop(context);
    try {
        call.body(context, {argv, static_cast<std::size_t>(argc)}, call);
    } catch (const std::bad_alloc&) { // it must not unwind through the engine, which would be left half way
        sqlite3_result_error_nomem(context);
    }
}

int lengthLimit(sqlite3_context* context)
{
    return sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
}

/// A value's bytes as text, null for NULL. A blob that zeroblob() made is written out first: its text would otherwise
/// hold none of its zeros, while its length counts them.
std::optional<std::string_view> textOf(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_BLOB)
        sqlite3_value_blob(value);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!text)
        return std::nullopt;
    return std::string_view{text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

std::string_view blobOf(sqlite3_value* value)
{
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    return bytes ? std::string_view{bytes, static_cast<std::size_t>(sqlite3_value_bytes(value))} : std::string_view{};
}

/// The first place at or after `from` where `needle` begins, or npos.
std::size_t findBytes(std::string_view haystack, std::string_view needle, std::size_t from)
{
    if (needle.empty())
        return from <= haystack.size() ? from : std::string_view::npos;
    if (from >= haystack.size())
        return std::string_view::npos;
    const void* found = memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return found ? static_cast<const char*>(found) - haystack.data() : std::string_view::npos;
}

bool isContinuationByte(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The engine's reading of UTF-8: a lead byte takes every continuation byte that follows, and what decodes to an
// overlong, surrogate or non-character becomes U+FFFD.

constexpr unsigned char leadBits[] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
};

std::uint32_t readCharacter(const unsigned char*& text)
{
    std::uint32_t c = *text++;
    if (c >= 0xc0) {
        c = leadBits[c - 0xc0];
        while (isContinuationByte(*text))
            c = (c << 6) + (0x3f & *text++);
        if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE)
            c = 0xFFFD;
    }
    return c;
}

void skipCharacter(const unsigned char*& text)
{
    if (*text++ >= 0xc0)
        while (isContinuationByte(*text))
            ++text;
}

std::uint32_t asciiLower(std::uint32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

std::uint32_t asciiUpper(std::uint32_t c)
{
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// LIKE and GLOB, as the engine matches them.

struct PatternRules {
    std::uint32_t matchAll;
    std::uint32_t matchOne;
    std::uint32_t matchSet; ///< 0 for LIKE, which has an escape character instead
    bool noCase;            ///< ASCII letters only, as the engine folds them
};

constexpr PatternRules globRules{'*', '?', '[', false};
constexpr PatternRules likeRules{'%', '_', 0, true};
constexpr PatternRules patternRules[] = {globRules, likeRules};

/// The engine's backtracking match. It gives up on an earlier wildcard once a later one has tried every rest of the
/// text, which changes no result and keeps the search within the text's length times the pattern's; the watch bounds
/// whatever is left.
class PatternMatch {
public:
    enum class Outcome { match, noMatch, noWildcardMatch, stopped };

    PatternMatch(const PatternRules& rules, StatementWatch& watch) : rules{rules}, watch{watch} {}

    Outcome compare(const unsigned char* pattern, const unsigned char* text, std::uint32_t matchOther)
    {
        using enum Outcome;
        const unsigned char* escaped = nullptr;
        std::uint32_t c = 0, c2 = 0;
        while ((c = readCharacter(pattern)) != 0) {
            if (watch.mustStopAfter(1))
                return stopped;
            if (c == rules.matchAll) {
                while ((c = readCharacter(pattern)) == rules.matchAll || c == rules.matchOne)
                    if (c == rules.matchOne && readCharacter(text) == 0)
                        return noWildcardMatch;
                if (c == 0)
                    return match;
                if (c == matchOther) {
                    if (rules.matchSet == 0) {
                        c = readCharacter(pattern);
                        if (c == 0)
                            return noWildcardMatch;
                    } else {
                        while (*text) {
                            if (const Outcome outcome = compare(pattern - 1, text, matchOther); outcome != noMatch)
                                return outcome;
                            skipCharacter(text);
                        }
                        return noWildcardMatch;
                    }
                }
                return searchFrom(c, pattern, text, matchOther);
            }
            if (c == matchOther) {
                if (rules.matchSet == 0) {
                    c = readCharacter(pattern);
                    if (c == 0)
                        return noMatch;
                    escaped = pattern;
                } else {
                    const unsigned char* set = pattern;
                    const bool inSet = matchesSet(pattern, text);
                    if (watch.mustStopAfter(pattern - set))
                        return stopped;
                    if (!inSet)
                        return noMatch;
                    continue;
                }
            }
            c2 = readCharacter(text);
            if (c == c2)
                continue;
            if (rules.noCase && asciiLower(c) == asciiLower(c2) && c < 0x80 && c2 < 0x80)
                continue;
            if (c == rules.matchOne && pattern != escaped && c2 != 0)
                continue;
            return noMatch;
        }
        return *text == 0 ? match : noMatch;
    }

private:
    /// After a wildcard: each place where the next pattern character occurs may start the rest.
    Outcome searchFrom(std::uint32_t c, const unsigned char* pattern, const unsigned char* text,
                       std::uint32_t matchOther)
    {
        using enum Outcome;
        std::uint32_t c2 = 0;
        if (c <= 0x80) { // the engine looks for it byte by byte
            // U+0080 is two bytes, and the engine looks for its second: a place after that byte can lie within a
            // character, from where the rest of the text reads as other characters. So a later wildcard that has
            // tried every rest from here has not tried those from a later place.
            const bool findsWithinCharacters = c == 0x80;
            const std::uint32_t other = rules.noCase ? asciiUpper(c) : c;
            c = rules.noCase ? asciiLower(c) : c;
            while ((c2 = *text++) != 0) {
                if (watch.mustStopAfter(1))
                    return stopped;
                if (c2 != c && c2 != other)
                    continue;
                if (const Outcome outcome = compare(pattern, text, matchOther);
                    outcome != noMatch && !(findsWithinCharacters && outcome == noWildcardMatch))
                    return outcome;
            }
        } else {
            while ((c2 = readCharacter(text)) != 0) {
                if (watch.mustStopAfter(1))
                    return stopped;
                if (c2 != c)
                    continue;
                if (const Outcome outcome = compare(pattern, text, matchOther); outcome != noMatch)
                    return outcome;
            }
        }
        return noWildcardMatch;
    }

    /// A GLOB class such as [^a-c]], which takes one character of the text.
    bool matchesSet(const unsigned char*& pattern, const unsigned char*& text)
    {
        const std::uint32_t c = readCharacter(text);
        if (c == 0)
            return false;
        std::uint32_t prior = 0;
        bool seen = false, invert = false;
        std::uint32_t c2 = readCharacter(pattern);
        if (c2 == '^') {
            invert = true;
            c2 = readCharacter(pattern);
        }
        if (c2 == ']') {
            seen = c == ']';
            c2 = readCharacter(pattern);
        }
        while (c2 && c2 != ']') {
            if (c2 == '-' && pattern[0] != ']' && pattern[0] != 0 && prior > 0) {
                c2 = readCharacter(pattern);
                seen = seen || (c >= prior && c <= c2);
                prior = 0;
            } else {
                seen = seen || c == c2;
                prior = c2;
            }
            c2 = readCharacter(pattern);
        }
        return c2 != 0 && seen != invert;
    }

    const PatternRules& rules;
    StatementWatch& watch;
};

/// glob(P, X), like(P, X) and like(P, X, E).
void matchPattern(sqlite3_context* context, std::span<sqlite3_value*> argv, Call& call)
{
    const PatternRules& rules = patternRules[call.variant];
    // As the engine reads them: up to the first zero byte.
    const auto* pattern = sqlite3_value_text(argv[0]);
    const auto* text = sqlite3_value_text(argv[1]);
    const int patternBytes = sqlite3_value_bytes(argv[0]);
    if (patternBytes > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
        return sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);

    std::uint32_t escape = rules.matchSet;
    if (argv.size() == 3) {
        const auto* given = sqlite3_value_text(argv[2]);
        if (!given)
            return;
        int characters = 0;
        for (const unsigned char* at = given; *at; skipCharacter(at))
            ++characters;
        if (characters != 1)
            return sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
        escape = readCharacter(given);
    }
    if (!pattern || !text)
        return;
    const auto outcome = PatternMatch{rules, call.watch}.compare(pattern, text, escape);
    if (outcome == PatternMatch::Outcome::stopped)
        return stop(context);
    sqlite3_result_int(context, outcome == PatternMatch::Outcome::match);
}

/// instr(X, Y): where Y first occurs in X, in characters from 1, or in bytes when both are blobs; 0 when it does not.
void findText(sqlite3_context* context, std::span<sqlite3_value*> argv, Call& call)
{
    const int haystackType = sqlite3_value_type(argv[0]), needleType = sqlite3_value_type(argv[1]);
    if (haystackType == SQLITE_NULL || needleType == SQLITE_NULL)
        return;
    const bool isText = haystackType != SQLITE_BLOB || needleType != SQLITE_BLOB;
    std::string_view haystack, needle;
    if (isText) {
        const auto text = textOf(argv[0]), wanted = textOf(argv[1]);
        if (!text || !wanted)
            return sqlite3_result_error_nomem(context);
        haystack = *text;
        needle = *wanted;
    } else {
        haystack = blobOf(argv[0]);
        needle = blobOf(argv[1]);
    }
    // The engine tries the places where a character begins, and the first place whatever it holds.
    std::size_t at = findBytes(haystack, needle, 0);
    while (isText && at != std::string_view::npos && at > 0 &&
           isContinuationByte(static_cast<unsigned char>(haystack[at]))) {
        if (call.watch.mustStopAfter(needle.size() + 1))
            return stop(context);
        at = findBytes(haystack, needle, at + 1);
    }
    if (at == std::string_view::npos)
        return sqlite3_result_int(context, 0);
    if (!isText || at == 0)
        return sqlite3_result_int64(context, static_cast<sqlite3_int64>(at) + 1);
    const auto beginnings = std::ranges::count_if(
        haystack.substr(1, at), [](char byte) { return !isContinuationByte(static_cast<unsigned char>(byte)); });
    sqlite3_result_int64(context, 1 + beginnings);
}

/// replace(X, Y, Z): every Y in X, from the left and without overlap, becomes Z; bytes, not characters.
void replaceText(sqlite3_context* context, std::span<sqlite3_value*> argv, Call& call)
{
    const auto text = textOf(argv[0]);
    if (!text)
        return;
    const auto pattern = textOf(argv[1]);
    if (!pattern)
        return;
    if (pattern->empty() || pattern->front() == '\0') // the engine takes a pattern from its first zero byte on
        return sqlite3_result_value(context, argv[0]);
    const auto replacement = textOf(argv[2]);
    if (!replacement)
        return;

    const std::size_t most = lengthLimit(context);
    std::string result;
    std::size_t from = 0;
    for (std::size_t at; (at = findBytes(*text, *pattern, from)) != std::string_view::npos;) {
        result.append(text->substr(from, at - from)).append(*replacement);
        if (call.watch.mustStopAfter(at - from + pattern->size() + replacement->size()))
            return stop(context);
        from = at + pattern->size();
        if (result.size() + (text->size() - from) > most)
            return sqlite3_result_error_toobig(context);
    }
    result.append(text->substr(from));
    sqlite3_result_text64(context, result.data(), result.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

enum TrimEnds { trimStart = 1, trimEnd = 2, trimBoth = 3 };

/// The characters that a trim takes away: for each length, which of them has that length, by its place in the set.
class TrimSet {
public:
    explicit TrimSet(const unsigned char* set)
    {
        for (std::size_t place = 0; *set; ++place) {
            const auto* start = set;
            skipCharacter(set);
            const std::string_view character{reinterpret_cast<const char*>(start),
                                             static_cast<std::size_t>(set - start)};
            byLength[character.size()].try_emplace(character, place);
        }
    }

    bool empty() const { return byLength.empty(); }

    /// The length of the character that the engine would take from the start (or end) of the text: of those that
    /// fit there, the one that comes first in the set. 0 when none fits.
    std::size_t fitting(std::string_view text, bool atEnd) const
    {
        std::size_t length = 0, firstPlace = SIZE_MAX;
        for (const auto& [size, characters] : byLength) {
            if (size > text.size())
                break;
            const auto found = characters.find(atEnd ? text.substr(text.size() - size) : text.substr(0, size));
            if (found != characters.end() && found->second < firstPlace) {
                firstPlace = found->second;
                length = size;
            }
        }
        return length;
    }

    std::size_t lengths() const { return byLength.size(); }

private:
    std::map<std::size_t, std::unordered_map<std::string_view, std::size_t>> byLength;
};

/// trim(X), trim(X, Y) and the ltrim and rtrim of both.
void trimText(sqlite3_context* context, std::span<sqlite3_value*> argv, Call& call)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto text = textOf(argv[0]);
    if (!text)
        return;
    const auto* set = argv.size() == 1 ? reinterpret_cast<const unsigned char*>(" ") : sqlite3_value_text(argv[1]);
    if (!set)
        return;
    const TrimSet characters{set};
    std::string_view rest = *text;
    for (const bool atEnd : {false, true}) {
        if (characters.empty() || !(call.variant & (atEnd ? trimEnd : trimStart)))
            continue;
        while (const std::size_t length = characters.fitting(rest, atEnd)) {
            if (call.watch.mustStopAfter(characters.lengths()))
                return stop(context);
            rest = atEnd ? rest.substr(0, rest.size() - length) : rest.substr(length);
        }
    }
    sqlite3_result_text64(context, rest.data(), rest.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// printf, as the engine reads its format and sizes what it writes.

/// The engine's allocator refuses a request of this many bytes or more, whatever memory there is. A number whose
/// buffer would be as long writes nothing, and nothing after it is written either.
constexpr std::int64_t refusedBuffer = 0x7fffff00;

/// One conversion of a printf format, with the arguments that the engine takes for it.
struct Conversion {
    std::int64_t literalBytes = 0;        ///< Written as they stand since the conversion before
    char type = 0;                        ///< 0 where the format ends, or where the engine writes nothing more
    const unsigned char* begin = nullptr; ///< Its '%'
    const unsigned char* end = nullptr;   ///< Past its type
    std::string_view flags;
    bool leftJustified = false;     ///< By a '-', or by a negative width
    std::int64_t width = 0;         ///< Never negative
    std::int64_t precision = -1;    ///< -1 for none
    std::size_t firstArgument = 0;  ///< Of those it takes
    std::size_t sizeArguments = 0;  ///< Taken for a '*' width or precision
    sqlite3_value* value = nullptr; ///< What it writes; null once the arguments have run out

    bool hasFlag(char flag) const { return flags.find(flag) != std::string_view::npos; }
    bool isOneOf(std::string_view types) const { return types.find(type) != std::string_view::npos; }
};

/// The conversions of a format one at a time, as the engine reads them.
class FormatReader {
public:
    FormatReader(const unsigned char* format, std::span<sqlite3_value*> arguments)
        : format{format}, arguments{arguments}
    {
    }

    Conversion next()
    {
        Conversion conversion;
        if (ended)
            return conversion;
        const auto* literal = format;
        while (*format && *format != '%')
            ++format;
        conversion.literalBytes = format - literal;
        if (*format == 0)
            return end(conversion);
        conversion.begin = format++;
        if (*format == 0) { // a '%' that ends the format is written as it stands
            ++conversion.literalBytes;
            return end(conversion);
        }
        const auto* flags = format;
        while (*format && std::strchr("-+ #!0", *format))
            ++format;
        conversion.flags = {reinterpret_cast<const char*>(flags), static_cast<std::size_t>(format - flags)};
        conversion.leftJustified = conversion.hasFlag('-');
        conversion.firstArgument = taken;
        // A negative width is one to the left, and a negative precision is taken as positive; the engine takes the
        // least int, whose opposite it cannot hold, as no width and no precision.
        if (*format == '*') {
            const int width = takeNumber(conversion);
            conversion.leftJustified = conversion.leftJustified || width < 0;
            conversion.width = width == INT_MIN ? 0 : std::abs(width);
            ++format;
        } else {
            conversion.width = takeDigits();
        }
        if (*format == '.') {
            ++format;
            if (*format == '*') {
                const int precision = takeNumber(conversion);
                conversion.precision = precision == INT_MIN ? -1 : std::abs(precision);
                ++format;
            } else {
                conversion.precision = takeDigits();
            }
        }
        for (int longs = 0; longs < 2 && *format == 'l'; ++longs)
            ++format;
        if (*format == 0)
            return end(conversion); // the engine ends the result at a conversion that is cut off
        conversion.type = static_cast<char>(*format++);
        conversion.end = format;
        if (conversion.isOneOf("diuoxXpfeEgGcszqQw"))
            conversion.value = taken < arguments.size() ? arguments[taken++] : nullptr;
        else if (!conversion.isOneOf("%n"))
            return end(conversion); // nor at one that is not for the SQL function
        return conversion;
    }

private:
    Conversion& end(Conversion& conversion)
    {
        ended = true;
        conversion.type = 0;
        return conversion;
    }

    int takeNumber(Conversion& conversion)
    {
        ++conversion.sizeArguments;
        return taken < arguments.size() ? static_cast<int>(sqlite3_value_int64(arguments[taken++])) : 0;
    }

    std::int64_t takeDigits()
    {
        std::uint32_t value = 0;
        for (; *format >= '0' && *format <= '9'; ++format)
            value = value * 10 + (*format - '0');
        return value & 0x7fffffff;
    }

    const unsigned char* format;
    std::span<sqlite3_value*> arguments;
    std::size_t taken = 0;
    bool ended = false;
};

/// What %s, %z, %q, %Q and %w write, before the width: the bytes of the text up to its first zero and within the
/// precision, with each quote doubled where the conversion quotes.
std::int64_t textBytes(const Conversion& conversion)
{
    const auto given = conversion.value ? textOf(conversion.value) : std::nullopt;
    const bool quoting = conversion.isOneOf("qQw");
    const std::string_view text = given ? *given : !quoting ? "" : conversion.type == 'Q' ? "NULL" : "(NULL)";
    const std::string_view taken =
        text.substr(0, std::min({text.find('\0'), text.size(),
                                 conversion.precision >= 0 ? static_cast<std::size_t>(conversion.precision)
                                                           : std::string_view::npos}));
    if (!quoting)
        return static_cast<std::int64_t>(taken.size());
    const auto quotes = std::ranges::count(taken, conversion.type == 'w' ? '"' : '\'');
    return static_cast<std::int64_t>(taken.size()) + quotes + (conversion.type == 'Q' && given ? 2 : 0);
}

/// At least as many bytes as the engine writes for the conversion, without asking it.
std::int64_t mostBytes(const Conversion& conversion)
{
    const std::int64_t width = conversion.width;
    const std::int64_t digits = std::max<std::int64_t>(conversion.precision, 0);
    if (conversion.isOneOf("diuoxXp"))
        return std::max(width, digits) + 70; // a 64-bit number in octal, its sign and its prefix
    if (conversion.isOneOf("feEgG"))
        return width + digits + 350; // the largest double written out
    if (conversion.isOneOf("c"))
        return std::max(width, digits) + 1;
    if (conversion.isOneOf("szqQw"))
        return std::max(width, textBytes(conversion));
    if (conversion.isOneOf("%"))
        return std::max<std::int64_t>(width, 1);
    return 0;
}

/// printf(F, ...): the engine's. Where the format may ask for more than the longest text, each conversion is weighed
/// first: a result longer than that is NULL, as the engine gives it, and the engine is never handed a number whose
/// buffer it would take long to fill or could not hold.
void formatText(sqlite3_context* context, std::span<sqlite3_value*> argv, Call& call);

/// The permitted functions whose work is bounded by the length of their arguments and of their result, called on an
/// engine connection of their own once the watch has been asked: the engine's results, with the server's look in.
void forward(sqlite3_context* context, std::span<sqlite3_value*> argv, Call& call);

struct OwnFunction {
    const char* name;
    int arguments;
    Body body;
    int variant = 0;
    bool deterministic = true;
};

const OwnFunction ownFunctions[] = {
    {"glob", 2, matchPattern, 0},
    {"like", 2, matchPattern, 1},
    {"like", 3, matchPattern, 1},
    {"instr", 2, findText},
    {"replace", 3, replaceText},
    {"trim", 1, trimText, trimBoth},
    {"trim", 2, trimText, trimBoth},
    {"ltrim", 1, trimText, trimStart},
    {"ltrim", 2, trimText, trimStart},
    {"rtrim", 1, trimText, trimEnd},
    {"rtrim", 2, trimText, trimEnd},
    {"printf", -1, formatText},
    {"substr", 2, forward},
    {"substr", 3, forward},
    {"upper", 1, forward},
    {"lower", 1, forward},
    {"hex", 1, forward},
    {"quote", 1, forward},
    {"soundex", 1, forward},
    {"zeroblob", 1, forward},
    {"randomblob", 1, forward, 0, false},
};

} // namespace

struct WatchedFunctions::Parts {
    explicit Parts(StatementWatch& watch) : watch{watch} {}
    ~Parts()
    {
        for (const auto& [key, statement] : statements)
            sqlite3_finalize(statement);
        sqlite3_close(engine);
    }

    /// "SELECT name(?, ...)" on the engine's own connection, compiled once.
    sqlite3_stmt* statementFor(const char* name, std::size_t arguments)
    {
        auto& statement = statements[{name, arguments}];
        if (!statement) {
            std::string sql = std::string{"SELECT "} + name + "(";
            for (std::size_t argument = 0; argument < arguments; ++argument)
                sql += argument == 0 ? "?" : ",?";
            sql += ")";
            sqlite3_prepare_v2(engine, sql.c_str(), -1, &statement, nullptr);
        }
        return statement;
    }

    StatementWatch& watch;
    sqlite3* engine = nullptr; ///< Without the server's functions, so that its own are reached.
    std::map<std::pair<const char*, std::size_t>, sqlite3_stmt*> statements; ///< By the name's own text
    std::deque<Call> calls;
};

namespace {

/// Texts and blobs are lent, not copied: they stay while the call lasts.
void bindArgument(sqlite3_stmt* statement, int place, sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_BLOB) {
        const std::string_view bytes = blobOf(value); // with a zeroblob's zeros, as in textOf
        // An empty blob has no bytes to point at, and a null pointer would bind NULL.
        sqlite3_bind_blob64(statement, place, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC);
    } else if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const auto text = textOf(value);
        sqlite3_bind_text64(statement, place, text ? text->data() : "", text ? text->size() : 0, SQLITE_STATIC,
                            SQLITE_UTF8);
    } else {
        sqlite3_bind_value(statement, place, value);
    }
}

/// The engine's function of the call's name, handed a first text of the server's, if any, and the values.
void callEngine(sqlite3_context* context, Call& call, std::optional<std::string_view> first,
                std::span<sqlite3_value* const> values)
{
    sqlite3_stmt* statement = call.parts.statementFor(call.name, values.size() + (first ? 1 : 0));
    if (!statement)
        return sqlite3_result_error_nomem(context);
    int place = 1;
    if (first)
        sqlite3_bind_text64(statement, place++, first->data(), first->size(), SQLITE_STATIC, SQLITE_UTF8);
    for (sqlite3_value* value : values)
        bindArgument(statement, place++, value);
    if (const int result = sqlite3_step(statement); result == SQLITE_ROW) {
        sqlite3_result_value(context, sqlite3_column_value(statement, 0));
    } else if (result == SQLITE_NOMEM) {
        sqlite3_result_error_nomem(context);
    } else {
        sqlite3_result_error(context, sqlite3_errmsg(call.parts.engine), -1);
        sqlite3_result_error_code(context, result);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void forward(sqlite3_context* context, std::span<sqlite3_value*> argv, Call& call)
{
    callEngine(context, call, std::nullopt, argv);
}

/// The engine's text for the conversion alone, without its width and with this precision: a short one, which tells
/// what the conversion writes however wide it is.
std::optional<std::string> writtenAlone(Call& call, const Conversion& conversion, std::int64_t precision)
{
    std::string format = "%" + std::string{conversion.flags};
    if (precision >= 0)
        format += "." + std::to_string(precision);
    format += conversion.type;
    sqlite3_stmt* statement = call.parts.statementFor(call.name, conversion.value ? 2 : 1);
    if (!statement)
        return std::nullopt;
    sqlite3_bind_text64(statement, 1, format.data(), format.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (conversion.value)
        bindArgument(statement, 2, conversion.value);
    std::optional<std::string> written;
    if (sqlite3_step(statement) == SQLITE_ROW)
        if (const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, 0)); text)
            written.emplace(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return written;
}

/// What the engine writes for one conversion.
struct Weight {
    std::int64_t bytes = 0;
    bool refused = false;        ///< Its buffer would be refusedBuffer bytes or more
    std::int64_t precision = -1; ///< When not -1, one that writes the same text in far less work
};

/// The integer part's digits of a number as %f writes it, after its sign or blank.
std::int64_t integerDigits(std::string_view written)
{
    const auto first = std::min(written.find_first_not_of("+- "), written.size());
    return static_cast<std::int64_t>(std::min(written.find_first_not_of("0123456789", first), written.size()) - first);
}

/// Of a number below 1 that %g writes without an exponent, how many places after the point its first digit lies;
/// else 0.
std::int64_t placesAfterPoint(std::string_view written)
{
    const auto point = written.find('.');
    if (written.find_first_of("eE") != std::string_view::npos || point == std::string_view::npos ||
        written.find_first_of("123456789") < point)
        return 0;
    const auto firstDigit = written.find_first_of("123456789", point);
    return firstDigit == std::string_view::npos ? 0 : static_cast<std::int64_t>(firstDigit - point);
}

std::optional<Weight> weighNumber(Call& call, const Conversion& conversion)
{
    // Beyond a few dozen digits a precision only adds zeros, by which the engine's buffer grows.
    constexpr std::int64_t widestNumber = 100;
    std::int64_t precision = conversion.precision;
    const bool signs = conversion.isOneOf("di") && (conversion.hasFlag('+') || conversion.hasFlag(' ') ||
                                                    (conversion.value && sqlite3_value_int64(conversion.value) < 0));
    if (conversion.hasFlag('0') && precision < conversion.width - signs) // zeros to the width, after the sign
        precision = conversion.width - signs;
    if (precision + 10 >= refusedBuffer)
        return Weight{.refused = true};
    const auto alone = writtenAlone(call, conversion, std::min(precision, widestNumber));
    if (!alone)
        return std::nullopt;
    const std::int64_t bytes =
        static_cast<std::int64_t>(alone->size()) + std::max<std::int64_t>(precision - widestNumber, 0);
    return Weight{.bytes = std::max(conversion.width, bytes)};
}

std::optional<Weight> weighReal(Call& call, const Conversion& conversion)
{
    // The engine rounds by the precision's last twelve bits, and a double has at most 26 digits that are not zeros
    // before or after the few hundred of its integer part: a precision of the same last bits and a few thousand
    // writes the same digits, short of the zeros at the end. %g drops those, as %f and %e do with "!".
    constexpr std::int64_t roundingCycle = 4096;
    const std::int64_t precision = conversion.precision >= 0 ? conversion.precision : 6;
    const std::int64_t shorter = precision < 2 * roundingCycle ? precision : roundingCycle + precision % roundingCycle;
    const bool dropsZeros = conversion.isOneOf("gG") ? !conversion.hasFlag('#') : conversion.hasFlag('!');
    const auto alone = writtenAlone(call, conversion, shorter);
    if (!alone)
        return std::nullopt;
    if (alone->find("Inf") != std::string::npos) // written without digits or a buffer
        return Weight{.bytes = std::max(conversion.width, static_cast<std::int64_t>(alone->size()))};
    Weight weight{.bytes = std::max(conversion.width,
                                    static_cast<std::int64_t>(alone->size()) + (dropsZeros ? 0 : precision - shorter)),
                  .precision = dropsZeros && shorter != precision ? shorter : -1};
    // The buffer holds the digits that the precision asks for, the integer part's beyond one, and the width. For
    // %g the precision counts the first digit, and a number below 1 written without an exponent has as many more
    // as its first digit lies after the point.
    const std::int64_t digits = conversion.isOneOf("gG")
                                    ? std::max<std::int64_t>(precision - 1, 0) + placesAfterPoint(*alone)
                                : conversion.type == 'f' ? precision + integerDigits(*alone) - 1
                                                         : precision;
    weight.refused = digits + conversion.width + 15 >= refusedBuffer;
    return weight;
}

std::optional<Weight> weigh(Call& call, const Conversion& conversion)
{
    if (conversion.isOneOf("diuoxXp"))
        return weighNumber(call, conversion);
    if (conversion.isOneOf("feEgG"))
        return weighReal(call, conversion);
    if (conversion.isOneOf("c")) // its argument's first byte, as often as the precision says
        return Weight{.bytes = std::max({conversion.width, conversion.precision, std::int64_t{1}})};
    return Weight{.bytes = mostBytes(conversion)}; // exact for the others
}

/// The engine's printf, handed the format with these conversions written at their shorter precisions, without the
/// arguments that their widths and precisions took, and up to `end` when it is given.
void formatShorter(sqlite3_context* context, std::span<sqlite3_value*> argv, Call& call,
                   const std::vector<std::pair<Conversion, std::int64_t>>& shorter, const unsigned char* end)
{
    const auto* from = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto arguments = argv.subspan(1);
    std::string format;
    std::vector<sqlite3_value*> kept;
    std::size_t nextArgument = 0;
    for (const auto& [conversion, precision] : shorter) {
        format.append(from, reinterpret_cast<const char*>(conversion.begin));
        format += '%';
        format += conversion.flags;
        if (conversion.leftJustified)
            format += '-';
        if (conversion.width > 0)
            format += std::to_string(conversion.width);
        format += "." + std::to_string(precision) + conversion.type;
        from = reinterpret_cast<const char*>(conversion.end);
        const std::size_t own = std::min(conversion.firstArgument, arguments.size());
        kept.insert(kept.end(), arguments.begin() + static_cast<std::ptrdiff_t>(nextArgument),
                    arguments.begin() + static_cast<std::ptrdiff_t>(own));
        nextArgument = std::min(own + conversion.sizeArguments, arguments.size());
    }
    format.append(from, end ? reinterpret_cast<const char*>(end) : from + std::strlen(from));
    kept.insert(kept.end(), arguments.begin() + static_cast<std::ptrdiff_t>(nextArgument), arguments.end());
    callEngine(context, call, format, kept);
}

void formatText(sqlite3_context* context, std::span<sqlite3_value*> argv, Call& call)
{
    if (argv.empty())
        return;
    const auto* format = sqlite3_value_text(argv[0]);
    if (!format)
        return forward(context, argv, call);
    // The engine keeps a byte for the text's end within its limit.
    const std::int64_t longest = lengthLimit(context) - 1;
    std::int64_t most = 0;
    for (FormatReader quickly{format, argv.subspan(1)}; most <= longest;) {
        const Conversion conversion = quickly.next();
        most += conversion.literalBytes + mostBytes(conversion);
        if (conversion.type == 0)
            break;
    }
    if (most <= longest)
        return forward(context, argv, call);

    std::int64_t written = 0;
    std::vector<std::pair<Conversion, std::int64_t>> shorter;
    const unsigned char* end = nullptr;
    FormatReader exactly{format, argv.subspan(1)};
    while (true) {
        const Conversion conversion = exactly.next();
        written += conversion.literalBytes;
        if (written > longest)
            return; // NULL, as the engine gives a result longer than its limit
        if (conversion.type == 0)
            break;
        if (call.watch.mustStopAfter(1))
            return stop(context);
        // The engine asks room for a text's padding and one byte more, counted in an int: a pad of the largest int
        // overflows it, and the engine fails with its text for want of memory, unless the result has already grown
        // too long. Its words, not the bound's: no memory has run out, and none would come of trying again.
        if (conversion.isOneOf("szqQw") && conversion.width == INT_MAX && textBytes(conversion) == 0)
            return sqlite3_result_error(context, sqlite3_errstr(SQLITE_NOMEM), -1);
        const auto weight = weigh(call, conversion);
        if (!weight)
            return sqlite3_result_error_nomem(context);
        if (weight->refused) {
            // The engine gives what it has written before. It is not handed the conversion: for %g of a number
            // below 1 it adds the places after the point to the precision in an int, and writes past a buffer
            // once that overflows.
            end = conversion.begin;
            break;
        }
        written += weight->bytes;
        if (written > longest)
            return;
        if (weight->precision >= 0)
            shorter.emplace_back(conversion, weight->precision);
    }
    if (shorter.empty() && !end)
        return forward(context, argv, call);
    formatShorter(context, argv, call, shorter, end);
}

} // namespace

bool isPermittedFunction(const char* name)
{
    return name && std::ranges::any_of(permittedFunctions,
                                       [&](const char* known) { return sqlite3_stricmp(name, known) == 0; });
}

bool refuseEngineFunctions(sqlite3* connection, std::string& error)
{
    for (const auto& [name, counts] : refusedFunctions)
        for (const int count : counts)
            for (const int arguments : {count, -1})
                if (const int result =
                        sqlite3_create_function_v2(connection, name, arguments, SQLITE_UTF8, const_cast<char*>(name),
                                                   refuse, nullptr, nullptr, nullptr);
                    result != SQLITE_OK)
                    return fail(error, sqlite3_errstr(result));
    return true;
}

WatchedFunctions::WatchedFunctions(std::unique_ptr<Parts> parts) : parts{std::move(parts)} {}

WatchedFunctions::~WatchedFunctions() = default;

std::unique_ptr<WatchedFunctions> WatchedFunctions::Install(sqlite3* connection, StatementWatch& watch,
                                                            std::string& error)
{
    auto parts = std::make_unique<Parts>(watch);
    if (const int opened = sqlite3_open_v2(":memory:", &parts->engine,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        opened != SQLITE_OK) {
        fail(error, sqlite3_errstr(opened));
        return nullptr;
    }
    sqlite3_limit(parts->engine, SQLITE_LIMIT_LENGTH, sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, -1));
    if (!refuseEngineFunctions(parts->engine, error))
        return nullptr;

    for (const auto& [name, arguments, body, variant, deterministic] : ownFunctions) {
        auto& call = parts->calls.emplace_back(Call{watch, *parts, name, body, variant});
        const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
        if (const int result = sqlite3_create_function_v2(connection, name, arguments, flags, &call, callWatched,
                                                          nullptr, nullptr, nullptr);
            result != SQLITE_OK) {
            fail(error, sqlite3_errstr(result));
            return nullptr;
        }
    }
    return std::unique_ptr<WatchedFunctions>{new WatchedFunctions{std::move(parts)}};
}
