#pragma once

#include "Trelna/pages/common/form.h"

/// Rows and columns count from 0.
struct GridPlace {
    int row = 0;
    int column = 0;
    int columns = 1;
    int rows = 1;
};

/// Equal columns and rows of given heights, for a record with too many fields for one column. Tab follows the rows.
class FieldGrid {
public:
    FieldGrid(wux::Page page, wux::Rect area, int columnCount, std::vector<int> rowHeights, wux::onResize resize)
        : page{std::move(page)}, area{area}, columnCount{columnCount}, rowHeights{std::move(rowHeights)}, resize{resize}
    {
    }

    wux::Rect rect(GridPlace place) const;

    /// The columns share whatever the area grows by in width.
    wux::onResize resizeRule(GridPlace place) const;

    Form at(GridPlace place) const { return {page, rect(place), resizeRule(place)}; }

private:
    wux::Page page;
    wux::Rect area;
    int columnCount;
    std::vector<int> rowHeights;
    wux::onResize resize;
};
