#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/status_line.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/updates/update_package.h"
#include "platform/wux/busy_guard.h"

namespace {

namespace id {
enum : int { open = entry::updates.command, check, automatic };
} // namespace id

void addControls(const wux::Page& page)
{
    const wux::Rect area = contentArea(page).withWidth(520);
    const wux::Rect button = area.moved(0, 10).withWidth(160).withHeight(30);
    page.addButton({.id = id::check,
                    .rect = button,
                    .caption = L"Check for Updates",
                    .tooltip = L"Check for application updates",
                    .isDefault = true});
    const wux::Rect bar = button.below(5, 10).withWidth(area.width());
    StatusLine{page}.add(bar, bar.below(8 * Form::labelHeight, 8), wux::textAlignment::topLeft);

    Form foot{page, {area.left, area.bottom - 50, area.right, area.bottom}, wux::resize::down};
    foot.addToggle(L"Check automatically for updates",
                   {.id = id::automatic, .tooltip = L"Select whether to check for updates automatically"});
}

void open(const wux::Page& page)
{
    buildOnce(page, updatesPage, {icon::updates, Tint::updates, L"Manage app updates"}, [&] { addControls(page); });
    setAutoUpdates(true);
    page.setToggle(id::automatic, true);
    page.enable(id::automatic, false);
    page.show();
}

void checkForUpdates(const wux::Page& page)
{
    const CBusyGuard busy{page, {id::check}};
    const StatusLine status{page};
    status.showWork(L"Checking for updates");
    const auto [outcome, error] = fetchUpdate(stateOf(page.window()), KnownFailure::retry);
    switch (outcome) {
    case Fetched::failed: return status.showFailure(error);
    case Fetched::nothingOffered: return status.showSuccess(L"App is up-to-date");
    case Fetched::stored:
        return status.showSuccess(L"Update has been downloaded. It will be applied when you restart the app." +
                                  (error.empty() ? L"" : L"\n\nThe last attempt to apply it failed: " + error));
    }
}

} // namespace

void updatesPage(wux_raw& window, int command, void*)
{
    const wux::Page page{window, L"Updates"};
    switch (command) {
    case id::open: return open(page);
    case id::check: return checkForUpdates(page);
    case id::automatic: return setAutoUpdates(page.toggle(id::automatic));
    }
}
