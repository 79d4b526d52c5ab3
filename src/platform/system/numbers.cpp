/*
 * Converts between wide text and numbers through from_chars and to_chars, which take no notice of
 * the locale. Text that cannot be read gives 0 rather than an error.
 */
#include "platform/system/numbers.h"

#include "platform/system/text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

template <class Number>
Number leadingNumber(std::wstring_view text)
{
    const std::string narrow = toNarrow(trim(text));
    // from_chars takes a minus sign but no plus, so a plus is skipped here. "+-5" keeps its plus
    // and so reads as 0, not -5.
    const bool plusSign = narrow.starts_with('+') && !narrow.starts_with("+-");
    Number number{};
    // A number out of range leaves the initial 0 in place, as text without digits does.
    std::from_chars(narrow.data() + plusSign, narrow.data() + narrow.size(), number);
    return number;
}

std::wstring format(double value, std::chars_format style, int precision)
{
    // The result of to_chars is not checked for an error, so the buffer must fit the longest case:
    // -1e308 in fixed style with 2 decimals takes 313 characters of 326.
    std::string text(std::numeric_limits<double>::max_exponent10 + precision + 16, '\0');
    return {text.data(), std::to_chars(text.data(), text.data() + text.size(), value, style, precision).ptr};
}

} // namespace

int toInt(std::wstring_view text)
{
    return leadingNumber<int>(text);
}

double toDouble(std::wstring_view text)
{
    const auto number = leadingNumber<double>(text);
    // from_chars also accepts "inf" and "nan", which become 0 here.
    return std::isfinite(number) ? number : 0;
}

std::wstring formatFixed(double value, int decimals)
{
    return format(value, std::chars_format::fixed, decimals);
}

std::wstring formatNumber(double value, int significantDigits)
{
    return format(value, std::chars_format::general, significantDigits);
}

std::wstring padWithZeros(int number, std::size_t width)
{
    std::wstring text = std::to_wstring(number);
    if (text.size() < width)
        text.insert(0, width - text.size(), L'0');
    return text;
}

std::wstring formatByteSize(std::uint64_t bytes)
{
    if (bytes < 1024)
        return std::to_wstring(bytes) + L" B";
    auto size = static_cast<double>(bytes) / 1024;
    // 5242880 bytes are 5120 KB, too many for the first unit, and so become "5.0 MB".
    for (const wchar_t* unit : {L" KB", L" MB", L" GB"}) {
        if (size < 1024)
            return formatFixed(size, 1) + unit;
        size /= 1024;
    }
    return formatFixed(size, 1) + L" TB";
}
