#include "Trelna/pages/options/options_page.h"

#include "Trelna/pages/options/preset_tab.h"
#include "Trelna/pages/options/templates.h"

using namespace options;

namespace {

constexpr int tabsId = entry::options.command + 1;

void addTabs(const wux::Page& page)
{
    const wux::Rect content = contentArea(page);
    const wux::Rect strip = content.withWidth(140);
    const wux::Rect area{strip.right + margin, content.top, content.right, content.bottom};

    page.addTabControl({.id = tabsId, .rect = strip, .resize = wux::resize::taller});
    addGeneralTab(page, area);
    addEmailTab(page, area);
    PresetTab::comments(page.window()).addControls(area);
    PresetTab::reasons(page.window()).addControls(area);
    addVisualEffectsTab(page, area);
    addTemplatesTab(page, area);
    page.showTab(L"General");
}

void openOptions(const wux::Page& page)
{
    const auto commentsTab = PresetTab::comments(page.window());
    const auto reasonsTab = PresetTab::reasons(page.window());
    const auto comments = commentsTab.readOrCreate();
    if (!comments)
        return;
    const auto reasons = reasonsTab.readOrCreate();
    if (!reasons)
        return;
    std::vector<std::wstring> templateNames;
    if (std::wstring error; !CSchemeOfWorkTemplate::readSchemeOfWorkTemplateIds(templateNames, error))
        return showError(page.window(), {L"Reading Scheme Templates Failed", error});

    buildOnce(page, optionsPage, {icon::options, Tint::options, L"Access Trelna settings and options"},
              [&] { addTabs(page); });
    fillGeneralTab(page);
    fillEmailTab(page);
    commentsTab.fill(*comments);
    reasonsTab.fill(*reasons);
    fillVisualEffectsTab(page);
    fillTemplatesTab(page, templateNames);
    page.show();
    page.focus(tabsId); // The first edit would store every stray key.
}

} // namespace

void optionsPage(wux_raw& window, int command, void* data)
{
    const wux::Page page = pageOf(window);
    if (command == entry::options.command)
        return openOptions(page);

    // Each tab ignores the others' commands.
    handleGeneralCommand(page, command);
    handleEmailCommand(page, command);
    PresetTab::comments(window).handle(command);
    PresetTab::reasons(window).handle(command);
    handleVisualEffectsCommand(page, command);
    handleTemplatesCommand(page, command, data);
}
