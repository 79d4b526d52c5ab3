/*
 * Gives a page its header with the way back, and lays out tiles in the room beneath. `buildOnce`
 * registers the page with a wrapped procedure that keeps the back command for itself, then adds
 * the header and the page's own controls, and creates the page last. `addHeader` and `contentArea`
 * share no rectangle, only the margins and the header height, so a change to one needs a look at
 * the other.
 */
#include "Trelna/pages/common/frame.h"

using wux::Rect;

namespace {

// Taken on each framed page, like `backId`. A page's own controls must not use 1 or 2, or
// `setPageDescription` and the back command would meet the wrong control.
constexpr int descriptionId = 2;
// 12 above the icons, 40 for the icons and 14 clear beneath them.
constexpr int headerHeight = 66;
constexpr int iconSize = 40;

void addHeader(const wux::Page& page, const PageHeader& header)
{
    const Rect area = page.area().inset(margin, 12);
    const Rect back = Rect::at(area.left - 4, area.top, iconSize, iconSize);
    const Rect picture = back.rightOf(iconSize, 12);
    const Rect refresh = Rect::at(area.right - 30, area.top + 5, 30, 30);
    // Stops short of the refresh button's place even where the page has none, so titles are laid
    // out alike.
    const Rect title{picture.right + 12, area.top - 1, refresh.left - 10, area.top + 25};

    // With an id of its own the arrow no longer sends `backId`, so the wrapper in `buildOnce`
    // passes the click on to the page's procedure.
    page.addImage({.id = header.ownBackId ? header.ownBackId : backId,
                   .rect = back,
                   .icon = icon::back,
                   .tooltip = L"Go to previous page",
                   .iconSize = 28,
                   .key = wux::imageKey::back});
    page.addImage(
        {.rect = picture, .icon = header.icon, .iconSize = 36, .colour = stateOf(page.window()).colourOf(header.tint)});
    page.addText({.rect = title,
                  .resize = wux::resize::wider,
                  .text = header.title.empty() ? page.name() : header.title,
                  .font = {.size = 14},
                  .colour = CAppState::clrTheme});
    page.addText({.id = descriptionId,
                  .rect = title.below(17),
                  .resize = wux::resize::wider,
                  .text = header.description,
                  .colour = CAppState::clrTextGrey});
    if (header.refreshId)
        page.addImage({.id = header.refreshId,
                       .rect = refresh,
                       .resize = wux::resize::right,
                       .icon = icon::refresh,
                       .tooltip = L"Refresh this page",
                       .iconSize = 20,
                       .key = wux::imageKey::refresh});
}

void addTile(const wux::Page& page, const Tile& tile, Rect rect, wux::onResize resize, int size)
{
    const Colour colour = stateOf(page.window()).colourOf(tile.tint);
    page.addImage({.id = tile.id,
                   .rect = rect,
                   .resize = resize,
                   .icon = tile.icon,
                   .caption = tile.title,
                   .description = tile.description,
                   .tooltip = tile.tooltip,
                   .tile = true,
                   .iconSize = size,
                   .colour = colour,
                   .hotColour = darkenColour(colour)});
}

} // namespace

void buildOnce(const wux::Page& page, const pageProcedure& procedure, const PageHeader& header,
               const std::function<void()>& addControls)
{
    // Captures copies, because the window calls this long after `buildOnce` has returned and the
    // caller's references may be gone.
    const auto framed = [page, procedure](wux_raw& window, int command, void* data) {
        if (command == backId)
            page.leave();
        else
            procedure(window, command, data);
    };
    // Once the window has the page, a further call ends here: controls are not added twice, and a
    // new header or procedure has no effect. A changed description goes through
    // `setPageDescription`.
    if (!page.add(framed))
        return;
    addHeader(page, header);
    addControls();
    page.create();
}

void setPageDescription(const wux::Page& page, const std::wstring& description)
{
    page.setText(descriptionId, description);
}

Rect contentArea(const wux::Page& page)
{
    const Rect area = page.area();
    return {area.left + margin, area.top + headerHeight, area.right - margin, area.bottom - 12};
}

void addTileColumn(const wux::Page& page, const std::vector<Tile>& tiles)
{
    addTileColumn(page, contentArea(page).moved(0, 10).withWidth(360), tiles);
}

void addTileColumn(const wux::Page& page, Rect column, const std::vector<Tile>& tiles, wux::onResize resize)
{
    // Tiles are 70 high with the margin of 20 between them, so each starts 90 below the one
    // before.
    Rect rect = column.withHeight(70);
    for (const Tile& tile : tiles) {
        addTile(page, tile, rect, resize, 36);
        rect = rect.below(rect.height(), margin);
    }
}

void addTileGrid(const wux::Page& page, Rect area, const std::vector<Tile>& tiles)
{
    constexpr std::size_t columns = 4;
    for (std::size_t index = 0; index < tiles.size(); ++index) {
        // The columns get 5, 35, 65 and 95, and the rows 30 and 70. The same pair is the resize
        // rule, so a tile moves in the proportion in which it was placed. Eight tiles are the
        // limit: a ninth, with index 8, would get 5 and 70 and cover the fifth.
        const int x = 5 + 30 * static_cast<int>(index % columns);
        const int y = index < columns ? 30 : 70;
        addTile(page, tiles[index], area.place({210, 96}, x, y), {x, y}, 44);
    }
}
