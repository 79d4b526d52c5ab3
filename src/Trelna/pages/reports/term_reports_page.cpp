/*
 * Serves the hub for term reports: one command opens the page with its three tiles, and a click on
 * a tile comes back to the same function, which opens the student, class or stream page. The
 * commands for streaming and the class schedule arrive here too and open their pages without going
 * through the hub.
 */
#include "Trelna/pages/common/frame.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/reports/group_reports.h"
#include "Trelna/pages/reports/student_reports_page.h"
#include "platform/wux/busy_guard.h"

namespace {

namespace id {
enum : int {
    // The first three numbers come from the entry points, and the tiles count on from
    // classSchedule: if that were 7, they would be 8, 9 and 10. They must not meet another command
    // here, as the switch would then have two equal cases and not compile.
    open = entry::termReports.command,
    streaming = entry::streamingReport.command,
    classSchedule = entry::classScheduleReport.command,
    studentTile,
    classTile,
    streamTile,
};
} // namespace id

void openHub(const wux::Page& hub)
{
    const PageHeader header{icon::termReports, Tint::termReports, L"Generate student, class or stream term reports"};
    buildOnce(hub, termReportsPage, header, [&] {
        addTileColumn(hub, {{id::studentTile, icon::students, Tint::students, L"Student Term Reports",
                             L"Generate student term reports", L"Click to make student term reports"},
                            {id::classTile, icon::classes, Tint::classes, L"Class Term Reports",
                             L"Generate class term reports", L"Click to make class term reports"},
                            {id::streamTile, icon::streams, Tint::termReports, L"Stream Term Reports",
                             L"Generate stream term reports", L"Click to make stream term reports"}});
    });
    hub.show();
}

} // namespace

void termReportsPage(wux_raw& window, int command, void*)
{
    const wux::Page hub{window, L"Term Reports"};
    const CBusyGuard busy{hub, {command}};
    switch (command) {
    case id::open: return openHub(hub);
    case id::studentTile: return openStudentTermReports(window);
    case id::classTile: return openClassTermReports(window);
    case id::streamTile: return openStreamTermReports(window);
    case id::streaming: return openStreaming(window);
    case id::classSchedule: return openClassSchedule(window);
    }
}
