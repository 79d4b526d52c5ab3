/*
 * Shows the school schemes in a list without tools, where one can be viewed or taken as the start
 * of a course scheme. Each command makes the SchemeList anew from the window, and what the page
 * doesn't handle itself goes on to the list.
 */
#include "Trelna/pages/grading/clone_page.h"

#include "Trelna/pages/common/frame.h"
#include "Trelna/pages/grading/scheme_editor.h"
#include "Trelna/pages/grading/scheme_list.h"

namespace {

namespace id {
// Numbered on from the list's own ids, since one switch handles both.
enum : int { view = SchemeList::id::firstFree, clone };
} // namespace id

SchemeList listOf(wux_raw& window)
{
    return {{window, L"Clone School Grading Scheme"}, SchemeKind::school};
}

void cloneSelected(const SchemeList& list)
{
    const CBusyGuard busy{list.page, {}};
    // Only the name goes on: the form reads the scheme itself. Without a single selected name
    // nothing happens here.
    if (const auto name = list.pickName())
        startFromSchoolScheme(list.page.window(), *name);
}

void clonePage(wux_raw& window, int command, void* data)
{
    const SchemeList list = listOf(window);
    switch (command) {
    case id::view: return list.showSelected();
    case id::clone: return cloneSelected(list);
    default: return list.handle(command, data);
    }
}

} // namespace

void openClonePage(wux_raw& window)
{
    const SchemeList list = listOf(window);
    const PageHeader header{icon::gradingSchemes, Tint::school, L"Use a School Grading Scheme as a starting point",
                            SchemeList::id::refresh};
    list.open(clonePage, header, [&] {
        list.add(contentArea(list.page),
                 {{id::view, L"View Scheme", icon::menuView, true}, {id::clone, L"Clone Scheme", icon::menuTransfer}});
    });
}
