#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/pages/options/options_page.h"

// The General and the Visual Effects tab. They have no Save button: each change is stored as it is made.

namespace options {
namespace {

namespace id {
enum : int {
    doubleClick = generalIds,
    autoConnect,
    preventNewsletter,
    forceAveraging,
    autoGenerateIds,
    studentIdPrefix,
    autoLock,

    colourTheme = visualIds,
    doughnut,
    hoverEffect,
    firstHoverItem,
};
} // namespace id

constexpr int columnWidth = 620;

constexpr int itemOf(wux::pieChartHover effect)
{
    return id::firstHoverItem + static_cast<int>(effect);
}

void saveToggle(const wux::Page& page, int toggleId, const wchar_t* name, bool& option)
{
    option = page.toggle(toggleId);
    ClientSettings::plain().write(name, ClientSettings::flagText(option));
}

void saveForceAveraging(const wux::Page& page)
{
    const Message question{L"Are You Sure?",
                           L"This setting can dramatically change student class and stream positions. Are you sure you "
                           L"would like to change this setting?\r\n\r\nRecommended: Off"};
    bool& option = stateOf(page.window()).forceAveraging;
    if (confirm(page.window(), question))
        saveToggle(page, id::forceAveraging, setting::forceAveraging, option);
    else
        page.setToggle(id::forceAveraging, option);
}

/// Pages that are built already wear the theme in use, so the state keeps it until the next start.
void saveColourTheme(const wux::Page& page)
{
    bool chosen = false;
    saveToggle(page, id::colourTheme, setting::colorTheme, chosen);
    if (chosen != stateOf(page.window()).colorTheme)
        page.window().notX({.title = L"Theme Change",
                            .text = L"The theme will change the next time the app is restarted. Please note that this "
                                    L"setting does not affect charts.",
                            .icon = icon::attention});
}

} // namespace

void addGeneralTab(const wux::Page& page, wux::Rect area)
{
    page.addTab(L"General", L"General app settings");
    Form form{page, area.withWidth(columnWidth)};
    form.addToggle(L"Double click to load information in lists",
                   {.id = id::doubleClick, .tooltip = L"Select whether to double click in lists to load information"});
    form.addToggle(L"Connect to the server automatically",
                   {.id = id::autoConnect,
                    .tooltip = L"Select whether to connect to the server automatically when app is started"});
    form.addToggle(L"Prevent sending newsletters to parents/guardians of students that are off enrollment",
                   {.id = id::preventNewsletter,
                    .tooltip = L"Select whether to prevent sending newsletters to parents/guardians when the students "
                               L"are off enrollment"});
    form.addToggle(L"Force averaging of Courses with different Grading Schemes",
                   {.id = id::forceAveraging,
                    .tooltip = L"Select whether to force averaging of Courses with different Grading Schemes"});
    form.addToggle(L"Automatically generate IDs",
                   {.id = id::autoGenerateIds,
                    .tooltip = L"Select whether to automatically generate Course, Student and Instructor IDs"});
    page.addEdit(
        {.id = id::studentIdPrefix, .rect = form.row(L"Student ID Prefix", id::studentIdPrefix).withWidth(200)});
    form.addUpDown(
        L"Minutes after which to auto-lock the app",
        {.id = id::autoLock, .minimum = CAppState::autoLockTimeOutMin, .maximum = CAppState::autoLockTimeOutMax});
}

void fillGeneralTab(const wux::Page& page)
{
    const CAppState& state = stateOf(page.window());
    page.setToggle(id::doubleClick, ClientSettings::plain().flag(setting::doubleClick, false));
    page.setToggle(id::autoConnect, state.autoConnect);
    page.setToggle(id::preventNewsletter, state.preventNewsletterWhenOffEnrollment);
    page.setToggle(id::forceAveraging, state.forceAveraging);
    page.setToggle(id::autoGenerateIds, state.autoGenerateIds);
    page.setEditText(id::studentIdPrefix, state.studentIdPrefix);
    page.setUpDown(id::autoLock, state.autoLockTimeOut);
}

void handleGeneralCommand(const wux::Page& page, int command)
{
    CAppState& state = stateOf(page.window());
    switch (command) {
    case id::doubleClick: return saveToggle(page, command, setting::doubleClick, state.doubleClickForSettings);
    case id::autoConnect: return saveToggle(page, command, setting::autoConnect, state.autoConnect);
    case id::preventNewsletter:
        return saveToggle(page, command, setting::preventNewsletterWhenOffEnrollment,
                          state.preventNewsletterWhenOffEnrollment);
    case id::forceAveraging: return saveForceAveraging(page);
    case id::autoGenerateIds: return saveToggle(page, command, setting::autoGenerateIds, state.autoGenerateIds);
    case id::studentIdPrefix:
        state.studentIdPrefix = page.editText(command);
        return ClientSettings::plain().write(setting::studentIdPrefix, state.studentIdPrefix);
    case id::autoLock:
        state.autoLockTimeOut = page.upDown(command);
        return ClientSettings::plain().write(setting::autoLockTimeOut, std::to_wstring(state.autoLockTimeOut));
    }
}

void addVisualEffectsTab(const wux::Page& page, wux::Rect area)
{
    using enum wux::pieChartHover;
    page.addTab(L"Visual Effects", L"Visual Effect Settings");
    Form form{page, area.withWidth(columnWidth)};
    form.addToggle(L"Use color theme", {.id = id::colourTheme,
                                        .tooltip = L"Select whether to use a color theme in the app's User Interface"});
    form.addToggle(L"Use doughnut pie charts",
                   {.id = id::doughnut, .tooltip = L"Select whether to use doughnut pie charts"});
    page.addSelector({.id = id::hoverEffect,
                      .rect = form.row(L"Pie Chart Hover Effect", id::hoverEffect, 4 * 24).withWidth(200),
                      .items = {{itemOf(none), L"None"},
                                {itemOf(grow), L"Enlarge"},
                                {itemOf(arc), L"Draw Arc"},
                                {itemOf(shrinkOthers), L"Shrink Other Items"}},
                      .tooltip = L"Select the visual effect when hovering over pie charts"});
}

void fillVisualEffectsTab(const wux::Page& page)
{
    const CAppState& state = stateOf(page.window());
    page.setToggle(id::colourTheme, state.colorTheme);
    page.setToggle(id::doughnut, state.pieChartDoughnut);
    page.setSelector(id::hoverEffect, itemOf(state.pieChartHoverEffect));
}

void handleVisualEffectsCommand(const wux::Page& page, int command)
{
    using enum wux::pieChartHover;
    CAppState& state = stateOf(page.window());
    switch (command) {
    case id::colourTheme: return saveColourTheme(page);
    case id::doughnut: return saveToggle(page, command, setting::pieChartDoughnut, state.pieChartDoughnut);
    case itemOf(none):
    case itemOf(grow):
    case itemOf(arc):
    case itemOf(shrinkOthers):
        state.pieChartHoverEffect = static_cast<wux::pieChartHover>(command - id::firstHoverItem);
        return ClientSettings::plain().write(setting::pieChartHoverEffect, hoverEffectName(state.pieChartHoverEffect));
    }
}

} // namespace options
