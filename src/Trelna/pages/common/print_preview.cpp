#include "Trelna/pages/common/print_preview.h"

#include "Trelna/pages/common/frame.h"
#include "platform/system/files.h"

#include <utility>

namespace {

namespace id {
enum : int { picture = 100, previousPage, counter, nextPage, cancel, print };
} // namespace id

/// The one preview that there is at a time.
struct OpenPreview {
    std::wstring pageName;
    std::vector<std::filesystem::path> files;
    std::size_t shown = 0;
    std::function<void()> print;
};

OpenPreview& openPreview(const wux_raw& window)
{
    return stateOf(window).working<OpenPreview>();
}

std::filesystem::path folderOf(const wux_raw& window)
{
    return stateOf(window).tempFile(L"PrintPreview");
}

/// Deletes the pictures, and gives what else there was.
OpenPreview discard(const wux_raw& window)
{
    removeQuietly(folderOf(window));
    return std::exchange(openPreview(window), {});
}

void addControls(const wux::Page& page, const PrintPreview& preview)
{
    using enum wux::textAlignment;
    const wux::Rect area = contentArea(page);
    const wux::Rect strip{area.left, area.bottom - 30, area.right, area.bottom};
    const wux::Rect counter = strip.place({70, strip.height()}, 50, 0);
    const wux::Rect print = strip.place({110, strip.height()}, 100, 0);
    const auto centred = wux::resize::halfRight + wux::resize::down;

    page.addImage({.id = id::picture,
                   .rect = {area.left, area.top, area.right, strip.top - 10},
                   .resize = wux::resize::fill,
                   .border = true});
    const auto addArrow = [&](int id, wux::Rect rect, int arrow, const wchar_t* tooltip) {
        page.addImage({.id = id, .rect = rect, .resize = centred, .icon = arrow, .tooltip = tooltip, .iconSize = 18});
    };
    addArrow(id::previousPage, counter.leftOf(30), icon::previousPage, L"Previous Page");
    page.addText({.id = id::counter, .rect = counter, .resize = centred, .alignment = middleCentre});
    addArrow(id::nextPage, counter.rightOf(30), icon::nextPage, L"Next Page");

    page.addButton(
        {id::cancel, print.leftOf(print.width(), 10), wux::resize::corner, L"Cancel", L"Abort the printing"});
    page.addButton({id::print, print, wux::resize::corner, L"Print", preview.printTooltip, true});
    page.enable(backId, preview.backLeaves);
}

void turnTo(const wux::Page& page, std::size_t index)
{
    OpenPreview& preview = openPreview(page.window());
    if (index >= preview.files.size())
        return;
    preview.shown = index;
    page.setPicture(id::picture, preview.files[index]);
    page.enable(id::previousPage, index > 0);
    page.enable(id::nextPage, index + 1 < preview.files.size());
    page.setText(id::counter, std::to_wstring(index + 1) + L" of " + std::to_wstring(preview.files.size()));
}

OpenPreview close(const wux::Page& page)
{
    page.leave();
    page.setIcon(id::picture, icon::none);
    return discard(page.window());
}

void serve(const wux::Page& page, int command)
{
    // The history can lead back to a preview that another has replaced.
    if (openPreview(page.window()).pageName != page.name())
        return page.leave();
    const std::size_t shown = openPreview(page.window()).shown;
    switch (command) {
    case id::previousPage: return shown > 0 ? turnTo(page, shown - 1) : void();
    case id::nextPage: return turnTo(page, shown + 1);
    case id::cancel: close(page); return;
    case id::print: return close(page).print();
    }
}

} // namespace

bool showPrintPreview(wux_raw& window, const PrintPreview& preview, std::wstring& error)
{
    discard(window);
    OpenPreview made{.pageName = preview.name, .print = preview.print};
    if (!createPrivateFolder(folderOf(window), error) || !preview.render(folderOf(window), made.files, error)) {
        discard(window);
        return false;
    }

    const wux::Page page{window, preview.name};
    buildOnce(
        page, [page](wux_raw&, int command, void*) { serve(page, command); },
        {icon::printPreview, preview.tint, preview.description}, [&] { addControls(page, preview); });
    page.setVisible({id::previousPage, id::counter, id::nextPage}, preview.turnsPages && !made.files.empty());
    page.setIcon(id::picture, icon::none);
    openPreview(window) = std::move(made);
    turnTo(page, 0);
    page.show();
    return true;
}
