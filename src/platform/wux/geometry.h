#pragma once

namespace libtov::wux {

struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

/// Logical pixels from the window's corner, caption included. Right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr Rect at(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }

    /// A rectangle of the same width under this one.
    constexpr Rect below(int height, int gap = 0) const { return at(left, bottom + gap, width(), height); }
    constexpr Rect above(int height, int gap = 0) const { return at(left, top - gap - height, width(), height); }

    /// A rectangle of the same height beside this one.
    constexpr Rect rightOf(int width, int gap = 0) const { return at(right + gap, top, width, height()); }
    constexpr Rect leftOf(int width, int gap = 0) const { return at(left - gap - width, top, width, height()); }

    constexpr Rect withWidth(int width) const { return at(left, top, width, height()); }
    constexpr Rect withHeight(int height) const { return at(left, top, width(), height); }
    constexpr Rect moved(int x, int y) const { return at(left + x, top + y, width(), height()); }
    constexpr Rect inset(int x, int y) const { return {left + x, top + y, right - x, bottom - y}; }
    constexpr Rect inset(int margin) const { return inset(margin, margin); }

    /// A rectangle of that size inside this one, at x and y per cent of the room left over: 50 centres it.
    constexpr Rect place(Size size, int x, int y) const
    {
        return at(left + (width() - size.width) * x / 100, top + (height() - size.height) * y / 100, size.width,
                  size.height);
    }

    bool operator==(const Rect&) const = default;
};

/// What a control does when its window changes size, in per cent of that change.
struct onResize {
    int moveRight = 0;
    int moveDown = 0;
    int wider = 0;
    int taller = 0;

    constexpr onResize operator+(const onResize& other) const
    {
        return {moveRight + other.moveRight, moveDown + other.moveDown, wider + other.wider, taller + other.taller};
    }
};

/// The usual rules. They add up: `resize::down + resize::wider`.
namespace resize {
constexpr onResize stay{};
constexpr onResize right{100, 0, 0, 0};
constexpr onResize down{0, 100, 0, 0};
constexpr onResize wider{0, 0, 100, 0};
constexpr onResize taller{0, 0, 0, 100};
constexpr onResize halfRight{50, 0, 0, 0};
constexpr onResize halfDown{0, 50, 0, 0};
constexpr onResize halfWider{0, 0, 50, 0};
constexpr onResize halfTaller{0, 0, 0, 50};
constexpr onResize corner = right + down;
constexpr onResize centre = halfRight + halfDown;
constexpr onResize fill = wider + taller;
} // namespace resize

} // namespace libtov::wux

namespace wux = libtov::wux;
