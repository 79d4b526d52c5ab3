/*
 * Fills a fixed pattern with random hexadecimal digits, one character at a time, leaving the
 * hyphens and the version digit 4 as they stand.
 */
#include "platform/system/uuid.h"

#include <random>
#include <string_view>

std::wstring generateUuidText()
{
    constexpr std::wstring_view digits = L"0123456789abcdef";
    std::random_device random;
    std::wstring text = L"xxxxxxxx-xxxx-4xxx-vxxx-xxxxxxxxxxxx";
    for (wchar_t& place : text) {
        if (place == L'x')
            place = digits[random() % 16];
        else if (place == L'v') // the variant: binary 10 and two random bits
            place = digits[8 + random() % 4];
    }
    return text;
}
