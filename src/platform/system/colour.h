/*
 * Packs red, green and blue into one integer, unpacks them, and darkens a colour part by part.
 */
#pragma once

#include <cstdint>

/// 0x00BBGGRR
using Colour = std::uint32_t;

constexpr Colour rgb(int red, int green, int blue)
{
    return static_cast<Colour>(red | green << 8 | blue << 16);
}

constexpr int redOf(Colour colour)
{
    return colour & 0xFF;
}

constexpr int greenOf(Colour colour)
{
    return colour >> 8 & 0xFF;
}

constexpr int blueOf(Colour colour)
{
    return colour >> 16 & 0xFF;
}

constexpr Colour darkenColourByPercent(Colour colour, int percent)
{
    // Integer division rounds down: a part of 74 darkened by 20 percent becomes 74 * 80 / 100 =
    // 59.
    const auto darken = [percent](int part) { return part * (100 - percent) / 100; };
    return rgb(darken(redOf(colour)), darken(greenOf(colour)), darken(blueOf(colour)));
}

constexpr Colour darkenColour(Colour colour)
{
    return darkenColourByPercent(colour, 20);
}
