/*
 * Turns bytes into hexadecimal text, high half first, and back again.
 */
#include "platform/system/hex.h"

#include <charconv>

std::string toHex(std::string_view bytes)
{
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    // As a signed char, a byte from 0x80 up would give a negative index.
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::optional<std::string> fromHex(std::string_view digits)
{
    std::string bytes;
    for (; digits.size() >= 2; digits.remove_prefix(2)) {
        unsigned char byte = 0;
        // Parsing stops at the first character that is no digit, so "4g" ends one short.
        if (std::from_chars(digits.data(), digits.data() + 2, byte, 16).ptr != digits.data() + 2)
            return std::nullopt;
        bytes += static_cast<char>(byte);
    }
    return digits.empty() ? std::optional{bytes} : std::nullopt;
}
