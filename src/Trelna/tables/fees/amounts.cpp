#include "Trelna/tables/fees/amounts.h"

#include "platform/system/text.h"

#include <cmath>

double roundedToCent(double amount)
{
    // A double holds 236.325 as 236.32499999999998863...: taken first to a millionth of a cent, it is the half cent
    // that it was typed or worked out as.
    const double hundredths = std::round(amount * 1e8) / 1e6;
    return static_cast<double>(std::llround(hundredths)) / 100;
}

double amountOf(std::wstring_view text)
{
    return roundedToCent(toDouble(text));
}

double percentageOf(double amount, double percent)
{
    return roundedToCent(percent * amount / 100);
}

std::wstring moneyText(double amount)
{
    return formatFixed(roundedToCent(amount), 2);
}

bool hasWholeCents(std::wstring_view typed)
{
    const std::wstring text = trim(typed);
    const auto point = text.find_first_not_of(L"+-0123456789");
    if (point == std::wstring::npos || text[point] != L'.')
        return true;
    const auto end = text.find_first_not_of(L"0123456789", point + 1);
    return (end == std::wstring::npos ? text.size() : end) - (point + 1) <= 2;
}
