#pragma once

#include "platform/system/colour.h"

#include <string_view>

/// Where a text stands in its rectangle. Only PDF files justify. Only printers and previews know the values from
/// `top_left` on, and move only a single line down; PDF files draw them all as `left`.
enum class textformat {
    left,
    right,
    center,
    justified,
    top_left,
    top_right,
    top_middle,
    bottom_left,
    bottom_right,
    bottom_middle,
    middle_left,
    middle_right,
    middle
};

/// In this font "H" is a filled star and "I" an outlined one.
inline constexpr std::wstring_view dingbatFont = L"Quorin Dingbats";

/// Meant for constants: `constexpr TextStyle heading{L"Calibri", 10, blue};`
struct TextStyle {
    std::wstring_view font = L"Calibri";
    double size = 10; ///< Points.
    Colour colour = rgb(0, 0, 0);
    textformat format = textformat::left;

    constexpr TextStyle in(Colour other) const { return {font, size, other, format}; }
    constexpr TextStyle aligned(textformat other) const { return {font, size, colour, other}; }
};
