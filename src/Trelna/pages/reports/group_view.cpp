/*
 * Shows a class or stream result as a page of tabs with one or two sections each. The level of the
 * result decides which tabs there are, and their controls are laid out through `buildOnce`, while
 * the stored result and the clearance are set on each opening. A command looks the stored result
 * up when it arrives, so it acts on what was opened last.
 */
#include "Trelna/pages/reports/group_view.h"

#include "Trelna/pages/reports/report_clearance.h"
#include "Trelna/pages/reports/view_section.h"
#include "platform/system/text.h"

namespace {

using enum ViewSection::Kind;

struct Tab {
    std::wstring caption;
    std::wstring tooltip;
    std::vector<ViewSection> sections; ///< One, or one over another.
};

std::vector<Tab> tabsOf(const wux::Page& page, const GroupResult& result)
{
    const std::wstring level = levelName(result.level());
    const auto section = [&](ViewSection::Kind kind) { return ViewSection{page, result, kind}; };
    std::vector<Tab> tabs{{level + L" Report", level + L" term report", {section(students)}}};
    // Puts the classes between the other two tabs, so a stream result has three tabs and a class
    // result two.
    if (result.ofStream)
        tabs.push_back({L"Class Reports", L"Stream class term report", {section(classes), section(studentsOfClass)}});
    tabs.push_back({L"Course Reports", level + L" course term report", {section(courses), section(studentsOfCourse)}});
    return tabs;
}

void addTabs(const wux::Page& page, const std::vector<Tab>& tabs)
{
    constexpr int upperShare = 40; // per cent
    const wux::Rect content = contentArea(page);
    const wux::Rect strip = content.withWidth(140);
    const wux::Rect area{strip.right + margin, content.top, content.right - ViewSection::statisticsWidth - margin,
                         content.bottom};
    // In an area 500 high the upper section gets 200 plus the margin. The lower one starts a row
    // gap below it and takes what is left.
    const wux::Rect upper = area.withHeight(area.height() * upperShare / 100 + margin);
    const wux::Rect lower{area.left, upper.bottom + Form::rowGap, area.right, area.bottom};

    page.addTabControl({.rect = strip, .resize = wux::resize::taller});
    for (const auto& [caption, tooltip, sections] : tabs) {
        page.addTab(caption, tooltip);
        if (sections.size() == 1) {
            sections.front().add(area, wux::resize::taller);
        } else {
            // When the page grows by 100, the upper section grows by 40, and the lower one moves
            // down by 40 and grows by 60. The gap between them stays the same.
            sections.front().add(upper, {.taller = upperShare});
            sections.back().add(lower, {.moveDown = upperShare, .taller = 100 - upperShare});
        }
    }
}

} // namespace

void openGroupView(wux_raw& window, const GroupResult& result)
{
    const CAppState& state = stateOf(window);
    // This is the rule for a stream. For a class the read below overwrites it, and if that read
    // fails, the page is not opened and the earlier result stays stored.
    bool mayIssue = mayIssueStreamReports(state);
    if (std::wstring error;
        result.ofClass && !readMayIssueClassReports(state, result.ofClass->classID, mayIssue, error))
        return showError(window, {L"Reading Report Failed", error});

    const wux::Page page{window, levelName(result.level()) + L" Term Report"};
    const auto tabs = tabsOf(page, result);
    // Holds the page by value, because the procedure is still called after this function has
    // returned. For the same reason it looks the result up instead of capturing the reference.
    const auto procedure = [page](wux_raw&, int command, void* data) {
        ViewSection::dispatch(page, resultShownOn(page), command, data);
    };
    const PageHeader header{result.ofStream ? icon::streams : icon::classes, Tint::termReports,
                            L"View, preview or print " + toLower(page.name())};
    buildOnce(page, procedure, header, [&] { addTabs(page, tabs); });

    resultShownOn(page) = result;
    for (const Tab& tab : tabs)
        for (const ViewSection& section : tab.sections)
            section.reset(mayIssue);
    page.show();
}
