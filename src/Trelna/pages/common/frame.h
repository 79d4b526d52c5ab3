#pragma once

#include "Trelna/pages/common/app_state.h"

// What every page has: the header with its way back, and the room beneath it.

/// The back arrow's id on every page. The frame handles it; list it among an action's busy controls where need be.
constexpr int backId = 1;

/// The space between controls that do not belong together.
constexpr int margin = 20;

struct PageHeader {
    int icon = icon::none;
    Tint tint = Tint::theme;
    std::wstring description;
    int refreshId = 0;  ///< With an id the page gets a "Refresh this page" button.
    std::wstring title; ///< The page's name without one.
    int ownBackId = 0;  ///< With an id the back arrow sends it to the page's procedure, which then must leave the page.
};

/// The first time, adds the page to the window with its header and what `addControls` adds. A page is never rebuilt.
void buildOnce(const wux::Page& page, const pageProcedure& procedure, const PageHeader& header,
               const std::function<void()>& addControls);

void setPageDescription(const wux::Page& page, const std::wstring& description);

/// Beneath the header and inside the margins, at the window's present size.
wux::Rect contentArea(const wux::Page& page);

struct Tile {
    int id = 0;
    int icon = icon::none;
    Tint tint = Tint::theme;
    std::wstring title;
    std::wstring description;
    std::wstring tooltip;
};

/// One under the other, from the top left of the content area.
void addTileColumn(const wux::Page& page, const std::vector<Tile>& tiles);
void addTileColumn(const wux::Page& page, wux::Rect column, const std::vector<Tile>& tiles, wux::onResize resize = {});

/// Two rows of four that keep their places in the area when the window changes size.
void addTileGrid(const wux::Page& page, wux::Rect area, const std::vector<Tile>& tiles);
