/*
 * Turns figures into text; the overload of shownPercentage that takes text parses it back to a
 * number and follows the same rounding as the other, so both show the same figure.
 */
#include "Trelna/reports/results/figure_texts.h"

#include "Trelna/tables/marks/grading.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"

std::wstring percentageText(double percentage)
{
    return formatFixed(percentage, 5);
}

std::wstring shownPercentage(double percentage)
{
    return formatFixed(roundedAsShown(percentage), 1);
}

std::wstring shownPercentage(std::wstring_view percentageText)
{
    return shownPercentage(toDouble(percentageText));
}

std::wstring positionText(std::size_t position, std::size_t count)
{
    return toWide(std::to_string(position) + " of " + std::to_string(count));
}
