#pragma once

#include "Trelna/pages/common/lists.h"

// Pages that keep their records in tabs, such as those in use and the archived ones.

/// The room that each tab has.
struct TabPlaces {
    wux::Rect area;  ///< Beside the strip.
    wux::Rect count; ///< Beneath the strip.
};

TabPlaces addTabStrip(const wux::Page& page);

/// A tab with a list of records, its tools and their count.
struct ListTab {
    std::wstring caption;
    std::wstring tooltip;
    int listId;
    int countId;
    std::vector<Tool> tools;
    std::vector<wux::contextMenuItem> menu;
    std::size_t menuItemsForAll; ///< The first ones. The rest, and the tools, are for those who manage records.

    /// `columns` follow "#", and the last holds the key. Gives the room beside the list, which moves by half of what
    /// the window grows.
    wux::Rect add(const wux::Page& page, const TabPlaces& places, std::vector<wux::listviewColumn> columns) const;

    std::vector<int> toolIds() const;
};
