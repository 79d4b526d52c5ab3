#include "platform/system/text.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <optional>

namespace {

constexpr char32_t lastCharacter = 0x10FFFF;
constexpr char32_t replacementCharacter = 0xFFFD;

struct Decoded {
    wchar_t character;
    std::size_t length;
};

bool isHighSurrogate(char32_t code)
{
    return code >= 0xD800 && code <= 0xDBFF;
}

bool isLowSurrogate(char32_t code)
{
    return code >= 0xDC00 && code <= 0xDFFF;
}

bool isCharacter(char32_t code)
{
    return code <= lastCharacter && !isHighSurrogate(code) && !isLowSurrogate(code);
}

char32_t codeOf(char byte)
{
    return static_cast<unsigned char>(byte);
}

char32_t codeOf(wchar_t character)
{
    return static_cast<char32_t>(character);
}

Decoded decodeUtf8(std::string_view text)
{
    const char32_t lead = codeOf(text[0]);
    const Decoded latin1{static_cast<wchar_t>(lead), 1};
    const std::size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > text.size())
        return latin1;

    char32_t code = lead & (0x7F >> length);
    for (const char byte : text.substr(1, length - 1)) {
        if ((codeOf(byte) & 0xC0) != 0x80)
            return latin1;
        code = code << 6 | (codeOf(byte) & 0x3F);
    }
    constexpr char32_t smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallestOfLength[length] || !isCharacter(code))
        return latin1;
    return {static_cast<wchar_t>(code), length};
}

void appendUtf8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
        return;
    }
    const int following = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    text += static_cast<char>(0xFF80 >> following | code >> 6 * following);
    for (int shift = 6 * (following - 1); shift >= 0; shift -= 6)
        text += static_cast<char>(0x80 | (code >> shift & 0x3F));
}

// An escape in stored text is "shift out", the character's hexadecimal digits as the bytes 0x10 to 0x1F, and
// "shift in". Nobody types these, so a search for ordinary text never matches inside an escape.
constexpr char shiftOut = 0x0E;
constexpr char shiftIn = 0x0F;
constexpr char32_t digitZero = 0x10;
constexpr std::size_t mostDigits = 6;

template <class Char>
std::optional<Decoded> decodeEscape(std::basic_string_view<Char> text)
{
    if (text[0] != shiftOut)
        return std::nullopt;
    char32_t code = 0;
    std::size_t end = 1;
    for (; end < text.size() && end <= mostDigits && codeOf(text[end]) - digitZero < 16; ++end)
        code = code << 4 | (codeOf(text[end]) - digitZero);
    const bool needsEscape = code == shiftOut || (code > 0xFF && code <= lastCharacter);
    if (end == text.size() || text[end] != shiftIn || !needsEscape)
        return std::nullopt;
    return Decoded{static_cast<wchar_t>(code), end + 1};
}

void appendEscape(std::string& stored, char32_t code)
{
    stored += shiftOut;
    for (int shift = 4 * (mostDigits - 1); shift >= 0; shift -= 4)
        if (code >> shift != 0)
            stored += static_cast<char>(digitZero + (code >> shift & 0xF));
    stored += shiftIn;
}

std::size_t escapeLength(char32_t code)
{
    std::size_t digits = 0;
    for (; code != 0; code >>= 4)
        ++digits;
    return 2 + digits;
}

/// Whether a character of a text that goes on with `rest` is stored as an escape. A "shift out" in the text itself
/// stays one byte unless it would read back as an escape.
template <class Char>
bool storedAsEscape(char32_t code, std::basic_string_view<Char> rest)
{
    return code > 0xFF || decodeEscape(rest);
}

/// Each character of a narrow text as toWide reads it, up to a zero character.
template <class Each>
void forEachCharacter(std::string_view narrow, const Each& each)
{
    while (!narrow.empty() && narrow[0] != '\0') {
        const auto [character, length] = decodeUtf8(narrow);
        each(codeOf(character), narrow);
        narrow.remove_prefix(length);
    }
}

std::u16string toUtf16(std::wstring_view text)
{
    std::u16string units;
    for (const char32_t code : text) {
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
    }
    return units;
}

std::wstring mapCase(std::wstring_view text, wint_t (*map)(wint_t, locale_t))
{
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    std::wstring mapped{text};
    for (wchar_t& character : mapped)
        character = static_cast<wchar_t>(map(character, unicode));
    return mapped;
}

template <class Char>
std::basic_string<Char> replaced(std::basic_string_view<Char> text, std::basic_string_view<Char> from,
                                 std::basic_string_view<Char> to)
{
    std::basic_string<Char> result;
    for (auto found = text.find(from); !from.empty() && found != text.npos; found = text.find(from)) {
        result.append(text.substr(0, found)).append(to);
        text.remove_prefix(found + from.size());
    }
    result.append(text);
    return result;
}

template <class Char>
std::vector<std::basic_string<Char>> piecesOf(std::basic_string_view<Char> text, Char separator)
{
    std::vector<std::basic_string<Char>> pieces;
    if (text.empty())
        return pieces;
    for (auto found = text.find(separator); found != text.npos; found = text.find(separator)) {
        pieces.emplace_back(text.substr(0, found));
        text.remove_prefix(found + 1);
    }
    pieces.emplace_back(text);
    return pieces;
}

template <class Char>
std::basic_string<Char> joined(const std::vector<std::basic_string<Char>>& pieces,
                               std::basic_string_view<Char> separator)
{
    std::basic_string<Char> text;
    for (const auto& piece : pieces) {
        if (&piece != &pieces.front())
            text += separator;
        text += piece;
    }
    return text;
}

} // namespace

std::wstring toWide(std::string_view text)
{
    std::wstring wide;
    wide.reserve(text.size());
    while (!text.empty() && text[0] != '\0') {
        const auto [character, length] = decodeUtf8(text);
        wide += character;
        text.remove_prefix(length);
    }
    return wide;
}

std::string toNarrow(std::wstring_view text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (const char32_t code : text.substr(0, text.find(L'\0')))
        appendUtf8(narrow, isCharacter(code) ? code : replacementCharacter);
    return narrow;
}

std::string toStoredText(std::wstring_view text)
{
    std::string stored;
    stored.reserve(text.size());
    for (; !text.empty(); text.remove_prefix(1)) {
        const char32_t code = codeOf(text[0]);
        if (storedAsEscape(code, text))
            appendEscape(stored, code > lastCharacter ? replacementCharacter : code);
        else
            stored += static_cast<char>(code);
    }
    return stored;
}

std::string narrowToStoredText(std::string_view narrow)
{
    std::string stored;
    stored.reserve(storedTextLength(narrow));
    forEachCharacter(narrow, [&](char32_t code, std::string_view rest) {
        if (storedAsEscape(code, rest))
            appendEscape(stored, code);
        else
            stored += static_cast<char>(code);
    });
    return stored;
}

std::size_t storedTextLength(std::string_view narrow)
{
    std::size_t length = 0;
    forEachCharacter(narrow, [&](char32_t code, std::string_view rest) {
        length += storedAsEscape(code, rest) ? escapeLength(code) : 1;
    });
    return length;
}

std::string narrowFromStoredText(std::string_view stored)
{
    std::string narrow;
    narrow.reserve(stored.size());
    while (!stored.empty()) {
        const auto [character, length] =
            decodeEscape(stored).value_or(Decoded{static_cast<wchar_t>(codeOf(stored[0])), 1});
        const char32_t code = codeOf(character);
        if (code == 0)
            break; // as toNarrow ends
        appendUtf8(narrow, isCharacter(code) ? code : replacementCharacter);
        stored.remove_prefix(length);
    }
    return narrow;
}

std::wstring fromStoredText(std::string_view stored)
{
    std::wstring text;
    text.reserve(stored.size());
    while (!stored.empty()) {
        const auto [character, length] =
            decodeEscape(stored).value_or(Decoded{static_cast<wchar_t>(codeOf(stored[0])), 1});
        text += character;
        stored.remove_prefix(length);
    }
    return text;
}

std::string toUtf16Bytes(std::wstring_view text)
{
    std::string bytes;
    for (const char16_t unit : toUtf16(text)) {
        bytes += static_cast<char>(unit);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::wstring fromUtf16Bytes(std::string_view bytes)
{
    std::wstring text;
    for (; bytes.size() >= 2; bytes.remove_prefix(2)) {
        const char32_t unit = codeOf(bytes[0]) | codeOf(bytes[1]) << 8;
        if (isLowSurrogate(unit) && !text.empty() && isHighSurrogate(text.back()))
            text.back() = static_cast<wchar_t>(0x10000 + ((text.back() - 0xD800) << 10) + (unit - 0xDC00));
        else
            text += static_cast<wchar_t>(unit);
    }
    return text;
}

std::string lowBytes(std::wstring_view text)
{
    std::string bytes;
    for (const char16_t unit : toUtf16(text))
        bytes += static_cast<char>(unit);
    return bytes;
}

std::wstring toUpper(std::wstring_view text)
{
    return mapCase(text, towupper_l);
}

std::wstring toLower(std::wstring_view text)
{
    return mapCase(text, towlower_l);
}

std::string toLowerAscii(std::string_view text)
{
    std::string lowered{text};
    for (char& letter : lowered)
        if (letter >= 'A' && letter <= 'Z')
            letter += 'a' - 'A';
    return lowered;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    return replaced(text, from, to);
}

std::wstring replaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to)
{
    return replaced(text, from, to);
}

std::vector<std::string> split(std::string_view text, char separator)
{
    return piecesOf(text, separator);
}

std::vector<std::wstring> split(std::wstring_view text, wchar_t separator)
{
    return piecesOf(text, separator);
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator)
{
    return joined(pieces, separator);
}

std::wstring join(const std::vector<std::wstring>& pieces, std::wstring_view separator)
{
    return joined(pieces, separator);
}

std::wstring trim(std::wstring_view text)
{
    constexpr std::wstring_view blanks = L" \t\r\n";
    text.remove_prefix(std::min(text.find_first_not_of(blanks), text.size()));
    return std::wstring{text.substr(0, text.find_last_not_of(blanks) + 1)};
}
