/*
 * Holds small, independent conversions for names, identifiers, numbers and addresses. nameWithId
 * joins a name and an identifier into one entry, and the two parenthesis functions take such an
 * entry apart again.
 */
#include "Trelna/core/texts.h"

#include "platform/system/files.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "platform/system/uuid.h"

std::wstring positionName(userPosition position)
{
    switch (position) {
    case userPosition::administrator: return L"Administrator";
    case userPosition::head: return L"Head";
    case userPosition::registrar: return L"Registrar";
    case userPosition::instructor: return L"Instructor";
    }
    return {};
}

std::wstring nameWithId(std::wstring_view name, std::wstring_view id)
{
    return std::wstring{name} + L" (" + std::wstring{id} + L")";
}

// For "Ann (7)" the parentheses are at 4 and 6, which leaves "7". Inner parentheses stay in the
// result: "Ann (a(b))" gives "a(b)".
std::wstring textInParentheses(std::wstring_view text)
{
    const auto found = text.find(L'(');
    const auto open = found == text.npos ? 0 : found;
    const auto close = text.rfind(L')');
    return close == text.npos || close <= open ? L"" : std::wstring{text.substr(open + 1, close - open - 1)};
}

std::wstring textBeforeParenthesis(std::wstring_view text)
{
    // Starting at 1 keeps open - 1 from going below zero. For "Ann (7)", open is 4 and the first
    // three characters remain, without the space.
    const auto open = text.find(L'(', 1);
    return open == text.npos ? L"" : std::wstring{text.substr(0, open - 1)};
}

std::wstring initialOf(std::wstring_view name)
{
    return toUpper(trim(name.substr(0, 1)));
}

namespace {

/// Those of ASCII and of Latin-1.
bool isControlCharacter(wchar_t character)
{
    return character < L' ' || (character >= L'\x7f' && character <= L'\x9f');
}

} // namespace

std::filesystem::path nameAsFileName(std::wstring_view name)
{
    std::wstring text{name};
    for (wchar_t& character : text)
        if (isControlCharacter(character) || forbiddenNameChars.find(character) != forbiddenNameChars.npos)
            character = L'_';
    return safeFileName(text);
}

std::wstring zeroPaddedNumber(int number)
{
    return padWithZeros(number, number >= 100 && number < 1000 ? 6 : 3);
}

std::wstring makeRecordId(std::wstring_view prefix)
{
    // Only the UUID is upper-cased and cut; the prefix stays as given.
    return std::wstring{prefix} + toUpper(generateUuidText()).substr(0, 10);
}

std::wstring makeShortId(std::wstring_view prefix)
{
    // The prefix length is added so that the cut always leaves seven characters of the UUID: "ST-"
    // gives ten in all.
    return makeRecordId(prefix).substr(0, prefix.size() + 7);
}

std::wstring withHttpPrefix(std::wstring_view address)
{
    const bool isWebAddress = address.starts_with(L"http://") || address.starts_with(L"https://");
    return (isWebAddress ? L"" : L"http://") + std::wstring{address};
}

bool isAllDigits(std::wstring_view text)
{
    // The search also finds nothing in an empty text, hence the separate test.
    return !text.empty() && text.find_first_not_of(L"0123456789") == text.npos;
}
