/*
 * Puts the list of course schemes on a tab of the Courses page, and passes that page's calls on to
 * a SchemeList made anew for each.
 */
#include "Trelna/pages/common/course_schemes_tab.h"

#include "Trelna/pages/grading/scheme_list.h"

void courseSchemesTab::add(wux_raw& window, wux::Rect area, wux::Rect countRect)
{
    const auto schemes = SchemeList::of(window, SchemeKind::course);
    schemes.page.addTab(L"Grading Schemes", L"Manage course grading schemes");
    // The list writes its count to this id whenever it is filled.
    schemes.page.addText({.id = SchemeList::id::count,
                          .rect = countRect,
                          .resize = wux::resize::down,
                          .colour = CAppState::clrTextGrey});
    schemes.addWithTools(area);
}

void courseSchemesTab::list(wux_raw& window, const std::vector<std::wstring>& schemeNames)
{
    // The caller has read the names already, so nothing is fetched here.
    SchemeList::of(window, SchemeKind::course).fill(schemeNames);
}

bool courseSchemesTab::showSelected(wux_raw& window, std::wstring& error)
{
    return SchemeList::of(window, SchemeKind::course).showSelectedAgain(error);
}

void courseSchemesTab::handle(wux_raw& window, int command, void* data)
{
    SchemeList::of(window, SchemeKind::course).handle(command, data);
}
