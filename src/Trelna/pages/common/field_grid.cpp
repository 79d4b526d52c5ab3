/*
 * Turns places in a grid into pixel rectangles, and shares out the area's growth so that the
 * columns stay in line.
 */
#include "Trelna/pages/common/field_grid.h"

#include <numeric>

wux::Rect FieldGrid::rect(GridPlace place) const
{
    constexpr int gap = 14;
    // The width counts one gap more, as the last column has none after it: 300 wide with 3 columns
    // gives edges at 0, 104, 209 and 314, and the last cell ends at 314 - 14 = 300.
    const auto left = [&](int column) { return area.left + column * (area.width() + gap) / columnCount; };
    // A place must end within the given row heights, or the sum runs past the vector.
    const auto top = [&](int row) { return std::accumulate(rowHeights.begin(), rowHeights.begin() + row, area.top); };
    return {left(place.column), top(place.row), left(place.column + place.columns) - gap, top(place.row + place.rows)};
}

wux::onResize FieldGrid::resizeRule(GridPlace place) const
{
    const int share = resize.wider / columnCount;
    return {resize.moveRight + place.column * share, resize.moveDown, place.columns * share};
}
