#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Numbers are read and written with "." whatever the process locale, which Qt changes at start-up.

/// Reads leading blanks, a sign and digits, and ignores the rest. 0 when there are no digits.
int toInt(std::wstring_view text);

/// Like toInt, with a fraction and an exponent. The result is always finite.
double toDouble(std::wstring_view text);

/// 2.5 with two decimals is "2.50".
std::wstring formatFixed(double value, int decimals);

/// As a stream writes a number by default: at most so many significant digits, and no trailing zeros.
std::wstring formatNumber(double value, int significantDigits = 6);

/// 7 at width 3 is "007".
std::wstring padWithZeros(int number, std::size_t width);

/// "1023 B", "1.5 KB" and so on up to "TB".
std::wstring formatByteSize(std::uint64_t bytes);
