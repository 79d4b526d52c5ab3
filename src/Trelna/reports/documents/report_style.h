#pragma once

#include "Drawing/drawing.h"

/// The colours, fonts and rules that all the school's documents share.
namespace reportStyle {

inline constexpr Colour black = rgb(0, 0, 0);
inline constexpr Colour grey = rgb(139, 139, 139);
inline constexpr Colour blue = rgb(0, 130, 210);
inline constexpr Colour commentGrey = rgb(128, 128, 128);
inline constexpr Colour red = rgb(255, 0, 0);
inline constexpr Colour green = rgb(0, 150, 0);

inline constexpr std::wstring_view regularFont = L"Calibri";
inline constexpr std::wstring_view lightFont = L"Calibri Light";

constexpr TextStyle regular(double points, Colour colour = black)
{
    return {regularFont, points, colour};
}

constexpr TextStyle light(double points, Colour colour = black)
{
    return {lightFont, points, colour};
}

inline constexpr Pen thinRule{grey, 0.1};
inline constexpr Pen strongRule{black, 0.2};

/// Between a table cell's edge and its text, in millimetres.
inline constexpr double cellInset = 0.6;

} // namespace reportStyle
