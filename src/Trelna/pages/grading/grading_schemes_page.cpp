/*
 * Opens the page of school grading schemes on its entry command, and hands any other command to
 * the list, as the page is its own procedure.
 */
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/grading/scheme_list.h"

void gradingSchemesPage(wux_raw& window, int command, void* data)
{
    const auto list = SchemeList::of(window, SchemeKind::school);
    if (command != entry::gradingSchemes.command)
        return list.handle(command, data);

    const PageHeader header{icon::gradingSchemes, Tint::school, L"Rules for assigning Student Grades",
                            SchemeList::id::refresh};
    list.open(gradingSchemesPage, header, [&] { list.addWithTools(contentArea(list.page)); });
}
