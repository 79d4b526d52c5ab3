/*
 * Puts together the short texts with which documents name their product, date and page.
 */
#include "Trelna/reports/documents/product_texts.h"

#include "platform/system/version.h"

#include <array>

std::wstring productLine()
{
    return L"Tarnwick Trelna " + std::wstring{trelnaVersion};
}

std::wstring preparedOnText(const Date& date)
{
    static constexpr std::array months{L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                       L"July",    L"August",   L"September", L"October", L"November", L"December"};
    // Months count from 1, so 3 takes index 2, "March". A month outside 1 to 12 makes `at` throw
    // instead of reading past the array.
    return L"Prepared on " + std::to_wstring(date.day) + L" " + months.at(date.month - 1) + L" " +
           std::to_wstring(date.year);
}

std::wstring pageNumberText(int page)
{
    return L"Page " + std::to_wstring(page);
}
