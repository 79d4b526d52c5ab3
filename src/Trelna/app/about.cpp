#include "Trelna/app/about.h"

#include "Trelna/app/credits.h"
#include "Trelna/app/whats_new.h"
#include "Trelna/pages/common/exported_file.h"
#include "Trelna/pages/common/frame.h"
#include "Trelna/pages/common/messages.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/wux/desktop.h"

using wux::Rect;

namespace {

namespace id {
enum : int { viewHelp = 100, onlineHelp, about, modules, credits };
} // namespace id

const std::wstring helpFile = L"user-guide.html";
const std::wstring helpUrl = L"https://www.tarnwick.example/trelna/help";
const std::wstring aboutDescription = L"Info about this app, licenses, legal notices";

void openHelpFile(wux_raw& window)
{
    if (const auto file = stateOf(window).installFolder / toPath(helpFile); isRegularFile(file))
        openWithDesktop(window, file);
    else
        showError(window,
                  {L"Error Viewing Help",
                   L"The help file \"" + helpFile +
                       L"\" could not be found. You may need to either update or reinstall the app to fix this."});
}

void addProductInfo(const wux::Page& page, Rect area)
{
    const Rect rights = addVersionLine(page, area).below(20);
    const Rect warning = rights.below(50);
    page.addText({.rect = rights, .resize = wux::resize::wider, .text = L"© Tarnwick PL. All rights reserved."});
    page.addText({.rect = warning,
                  .resize = wux::resize::wider,
                  .text = L"Warning: this program is protected by copyright, and may be copied and passed on only as "
                          L"its license allows. The open source libraries have licenses of their own.",
                  .colour = CAppState::clrTextGrey});
    page.addRichEdit({.id = id::modules,
                      .rect = {area.left, warning.bottom, area.right, area.bottom},
                      .resize = wux::resize::fill,
                      .rtf = moduleListRtf()});
}

void addAboutTabs(const wux::Page& page, VersionHistory history)
{
    const Rect area = contentArea(page);
    const Rect strip = area.withWidth(130);
    const Rect tab{strip.right + margin, area.top, area.right, area.bottom};

    page.addTabControl({.rect = strip, .resize = wux::resize::taller});
    page.addTab(L"Product Info", L"View information about this app");
    addProductInfo(page, tab);
    if (history == VersionHistory::shown) {
        page.addTab(L"Version History", L"View the history of Trelna builds");
        addBuildNotes(page, tab, buildHistory(stateOf(page.window())));
    }
    page.addTab(L"Credits", L"Persons that have made this product a success");
    page.addRichEdit({.id = id::credits,
                      .rect = tab,
                      .resize = wux::resize::fill,
                      .rtf = creditsRtf(),
                      .font = {.size = CAppState::largeFontSize, .name = L"Calibri"}});
}

} // namespace

Rect addVersionLine(const wux::Page& page, Rect area)
{
    const Rect rect = area.withHeight(28);
    page.addText(
        {.rect = rect,
         .resize = wux::resize::wider,
         .text = CAppState::appName + L" " + runningVersion() + L" (" + std::to_wstring(8 * sizeof(void*)) + L"-bit)",
         .font = {.size = CAppState::largeFontSize}});
    return rect;
}

void showHelpPage(wux_raw& window, VersionHistory history)
{
    const auto helpPage = [history](wux_raw& owner, int command, void*) {
        switch (command) {
        case id::viewHelp: return openHelpFile(owner);
        case id::onlineHelp: return void(wux::shellOpenAddress(helpUrl));
        case id::about: return showAboutPage(owner, history);
        }
    };
    const wux::Page page{window, L"Help"};
    buildOnce(page, helpPage, {icon::help, Tint::help, L"Help and information about this app"}, [&] {
        addTileColumn(page, {{id::viewHelp, icon::help, Tint::help, L"View Help", L"Get help on how to use this app",
                              L"Click to view help information"},
                             {id::onlineHelp, icon::onlineHelp, Tint::help, L"Online Help",
                              L"Get online help on this app", L"Click to view help information online"},
                             {id::about, icon::about, Tint::help, L"About", aboutDescription,
                              L"Click to view information about this app"}});
    });
    page.show();
}

void showAboutPage(wux_raw& window, VersionHistory history)
{
    const wux::Page page{window, L"About"};
    buildOnce(
        page, [](wux_raw&, int, void*) {}, {icon::about, Tint::help, aboutDescription},
        [&] { addAboutTabs(page, history); });
    page.show();
}
