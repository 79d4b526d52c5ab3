#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Small text rules that pages, documents and tables share.

/// A user's clearance level.
enum class userPosition { administrator, head, registrar, instructor };

/// "Administrator", "Head", "Registrar" or "Instructor": as shown, and as stored with the account.
std::wstring positionName(userPosition position);

/// Lists show a record as "name (identifier)".
std::wstring nameWithId(std::wstring_view name, std::wstring_view id);

/// The identifier of such an entry: what lies between the first "(" and the last ")".
std::wstring textInParentheses(std::wstring_view text);

/// The name of such an entry; empty when the text has no "(" after its first character.
std::wstring textBeforeParenthesis(std::wstring_view text);

/// The name's first letter in upper case; empty for an empty name or one that begins with white space.
std::wstring initialOf(std::wstring_view name);

/// What the names of classes, courses, users and templates may not hold.
inline constexpr std::wstring_view forbiddenNameChars = L"<>:\"/\\|?*()";

/// A name from the database, such as the school's, as the name of a file in a folder of ours: each forbidden name
/// character and each control character becomes "_", and the result cannot leave the folder.
std::filesystem::path nameAsFileName(std::wstring_view name);

/// The number of a receipt or an invoice: "007", "042", "000150", "1000".
std::wstring zeroPaddedNumber(int number);

/// A new identifier: the prefix and the first ten characters of an upper-case UUID.
std::wstring makeRecordId(std::wstring_view prefix);

/// What a form proposes for a student, an instructor or a course: the prefix and seven random hexadecimal digits.
std::wstring makeShortId(std::wstring_view prefix);

/// Puts "http://" in front of any text that does not begin as a web address, so that opening it cannot start a program.
std::wstring withHttpPrefix(std::wstring_view address);

/// False for an empty text.
bool isAllDigits(std::wstring_view text);
