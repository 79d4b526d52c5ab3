#pragma once

#include <algorithm>

// Places on a page, in millimetres from its top left corner.

inline constexpr double millimetresPerInch = 25.4;
inline constexpr double millimetresPerPoint = millimetresPerInch / 72;

struct PagePoint {
    double x = 0;
    double y = 0;
};

struct PageSize {
    double width = 0;
    double height = 0;
};

struct XRECT {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    constexpr double width() const { return right - left; }
    constexpr double height() const { return bottom - top; }

    /// A box of the same width and the given height, `space` under this one.
    constexpr XRECT below(double boxHeight, double space = 0) const
    {
        return {left, bottom + space, right, bottom + space + boxHeight};
    }

    constexpr XRECT inset(double x, double y = 0) const { return {left + x, top + y, right - x, bottom - y}; }

    bool operator==(const XRECT&) const = default;
};

/// Moves `rect` within `outer`: 0 percent is the left or top, 50 the middle, 100 the right or bottom.
constexpr void posRect(XRECT& rect, const XRECT& outer, int xPercent, int yPercent)
{
    const double left = outer.left + (outer.width() - rect.width()) * xPercent / 100;
    const double top = outer.top + (outer.height() - rect.height()) * yPercent / 100;
    rect = {left, top, left + rect.width(), top + rect.height()};
}

/// The largest rectangle of an image's proportions, centred in `target`.
constexpr XRECT fitImageRect(double imageWidth, double imageHeight, const XRECT& target)
{
    const double scale = std::min(target.width() / imageWidth, target.height() / imageHeight);
    XRECT fitted{0, 0, imageWidth * scale, imageHeight * scale};
    posRect(fitted, target, 50, 50);
    return fitted;
}

/// In millimetres.
struct LineMetrics {
    double ascent = 0; ///< From the top of a line of text to its baseline.
    double height = 0; ///< From one line to the next.
};
