#pragma once

#include <string>
#include <string_view>
#include <vector>

// Wide text holds one character in each wchar_t. Narrow text is UTF-8.

/// Bytes that are not valid UTF-8 read as Latin-1. The result ends at the first zero character.
std::wstring toWide(std::string_view text);

/// The result ends at the first zero character.
std::string toNarrow(std::wstring_view text);

/// The form that text has in the database, in encrypted settings and inside stored lists: one byte for each character
/// up to U+00FF, and an escape made of control characters for any other.
std::string toStoredText(std::wstring_view text);
std::wstring fromStoredText(std::string_view stored);

/// The same from and to narrow text, without the wide text between, which takes four bytes a character.
std::string narrowToStoredText(std::string_view narrow);
std::string narrowFromStoredText(std::string_view stored);
/// The length of narrowToStoredText(narrow), without making it.
std::size_t storedTextLength(std::string_view narrow);

std::string toUtf16Bytes(std::wstring_view text); ///< Little-endian, without a terminator.
std::wstring fromUtf16Bytes(std::string_view bytes);

/// The low byte of each UTF-16 unit. This loses text; it exists for the digests and pass phrases made that way.
std::string lowBytes(std::wstring_view text);

/// Case mapping for all of Unicode, whatever the process locale.
std::wstring toUpper(std::wstring_view text);
std::wstring toLower(std::wstring_view text);

/// Lowers "A" to "Z" and leaves every other byte.
std::string toLowerAscii(std::string_view text);

inline bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != text.npos;
}

inline bool contains(std::wstring_view text, std::wstring_view part)
{
    return text.find(part) != text.npos;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
std::wstring replaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to);

/// Empty pieces are kept, but an empty text has no pieces.
std::vector<std::string> split(std::string_view text, char separator);
std::vector<std::wstring> split(std::wstring_view text, wchar_t separator);

std::string join(const std::vector<std::string>& pieces, std::string_view separator);
std::wstring join(const std::vector<std::wstring>& pieces, std::wstring_view separator);

/// Without the blanks, tabs and line breaks at either end.
std::wstring trim(std::wstring_view text);
