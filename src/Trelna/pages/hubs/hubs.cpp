/*
 * Shows pages of tiles, all driven by one constant table. hubPage looks up the command in the
 * table and hands the matching entry to showHub, which builds the page from it and shows it. The
 * position of a link in its entry gives its tile the id, and the click handler turns that id back
 * into the position to find the page to open. The table lives as long as the program, so handlers
 * can keep references into it.
 */
#include "Trelna/pages/hubs/hubs.h"

#include "Trelna/pages/common/frame.h"
#include "platform/wux/busy_guard.h"

namespace {

// One tile and where it leads. All but the target is passed on to the tile as it stands.
struct Link {
    EntryPoint target;
    int icon;
    Tint tint;
    const wchar_t* title;
    const wchar_t* description;
    const wchar_t* tooltip;
};

// One page of tiles. The command in entry is the key by which hubPage finds it, so it must differ
// from those of the other entries. The name identifies the wux::Page, while the header holds what
// is shown at the top.
struct Hub {
    EntryPoint entry;
    const wchar_t* name;
    PageHeader header;
    std::vector<Link> links;
};

// A new hub needs an EntryPoint in the header as well as an entry here, since a command without an
// entry opens nothing. Links can be reordered freely, because the tile ids are counted from the
// same list that the click handler reads.
const Hub hubs[] = {
    {hub::admin,
     L"Admin",
     {icon::admin, Tint::admin, L"Manage user accounts, school information, fees and app updates"},
     {{entry::school, icon::school, Tint::school, L"School", L"Manage school information",
       L"Click to view school information"},
      {entry::terms, icon::terms, Tint::terms, L"Terms",
       L"Times of the year the institution is officially open for classes", L"Click to view terms/semesters"},
      {entry::users, icon::users, Tint::users, L"Users", L"View, add, edit or delete user accounts",
       L"Click to manage user accounts"},
      {entry::fees, icon::fees, Tint::fees, L"Fees", L"Manage student fees", L"Click to view student fees"},
      {entry::analytics, icon::analytics, Tint::analytics, L"Analytics", L"View analytic information",
       L"Click to view analytic information concerning your institution"},
      {entry::exportData, icon::exportData, Tint::exportData, L"Export", L"Export database information",
       L"Click to export database information"},
      {entry::updates, icon::updates, Tint::updates, L"Updates", L"Manage updates to this app",
       L"Click to manage application updates"}}},

    {hub::instructors,
     L"Instructors",
     {icon::instructors, Tint::instructors, L"Profiles and logs of the various personnel that educate students"},
     {{entry::instructorLog, icon::instructorLog, Tint::instructorLog, L"Log", L"Manage teaching session logs",
       L"Click to log teaching sessions"},
      {entry::schemeOfWork, icon::schemeOfWork, Tint::schemeOfWork, L"Scheme of Work",
       L"Systematically plan for a teaching period", L"Click to access Scheme of Work"},
      {entry::instructorProfiles, icon::instructorProfiles, Tint::instructorProfiles, L"Instructor Profile(s)",
       L"Manage Instructor profiles", L"Click to manage Instructor profile(s)"}}},

    {hub::classes,
     L"Classes",
     {icon::classes, Tint::classes, L"Manage Classes and Class Registers"},
     {{entry::classRegister, icon::classRegister, Tint::classRegister, L"Class Register",
       L"Manage Student daily attendance", L"Click to manage Student daily attendance"},
      {entry::registerOverview, icon::registerOverview, Tint::registerOverview, L"Register Overview",
       L"View overall Student attendance", L"Click to view overall Student attendance"},
      {entry::manageClasses, icon::manageClasses, Tint::manageClasses, L"Manage Classes",
       L"Manage groups of Students that are taught together", L"Click to manage Classes"}}},

    {hub::marks,
     L"Marks",
     {icon::marks, Tint::marks, L"Enter, view, edit or compare marks"},
     {{entry::markJournal, icon::markJournal, Tint::markJournal, L"Mark Journal", L"Enter Student marks daily",
       L"Click to access the Mark Journal"},
      {entry::manageMarks, icon::manageMarks, Tint::manageMarks, L"Manage Marks",
       L"Enter, view, edit or comment on marks", L"Click to manage marks"}}},

    {hub::reports,
     L"Reports",
     {icon::reports, Tint::reports, L"Generate student, class or stream reports"},
     {{entry::termReports, icon::termReports, Tint::termReports, L"Term Reports",
       L"Generate student, class or stream term reports", L"Click to make term reports"},
      {entry::streamingReport, icon::streamingReport, Tint::streamingReport, L"Streaming Report",
       L"Generate a report for use in Streaming", L"Click to make a streaming report"},
      {entry::classScheduleReport, icon::classScheduleReport, Tint::classScheduleReport, L"Class Schedule Report",
       L"Generate a report for use in a Class Schedule", L"Click to make a Class Schedule report"}}},

    {hub::tools,
     L"Tools",
     {icon::tools, Tint::tools, L"Access Trelna tools"},
     {{entry::options, icon::options, Tint::options, L"Options", L"Adjust app options and settings",
       L"Click to access app options and settings"}}},

    {hub::newsletters,
     L"Newsletters",
     {icon::newsletters, Tint::newsletters, L"Make and distribute newsletters to parents/guardians"},
     {{entry::studentNewsletter, icon::students, Tint::studentNewsletter, L"Student Parent Newsletter",
       L"Make newsletter for a particular student's parent",
       L"Click to make newsletter for a particular student's parent"},
      {entry::classNewsletter, icon::classes, Tint::classNewsletter, L"Class Parents Newsletter",
       L"Make newsletter for a particular class's parents",
       L"Click to make a newsletter for a particular class's parents"},
      {entry::streamNewsletter, icon::streams, Tint::streamNewsletter, L"Stream Parents Newsletter",
       L"Make newsletter for a particular stream's parents",
       L"Click to make a newsletter for a particular stream's parents"}}},
};

// Both addTiles and the click handler count from this id, so tile ids must stay consecutive from
// here.
constexpr int firstTileId = 100;
// The Admin hub, with seven links, gets a grid. The others have one to three and get a column.
constexpr std::size_t longestColumn = 4;

void addTiles(const wux::Page& page, const Hub& hub)
{
    std::vector<Tile> tiles;
    // The id is taken before it is raised, so the first link gets 100. In the Marks hub, Mark
    // Journal is tile 100 and Manage Marks is tile 101.
    for (int id = firstTileId; const Link& link : hub.links)
        tiles.push_back({id++, link.icon, link.tint, link.title, link.description, link.tooltip});
    if (tiles.size() <= longestColumn)
        addTileColumn(page, tiles);
    else
        addTileGrid(page, page.area().inset(margin / 2), tiles);
}

// Runs on each visit to a hub. The hub must be an element of the table and not a temporary copy,
// because the click handler keeps a reference to it.
void showHub(wux_raw& window, const Hub& hub)
{
    const wux::Page page{window, hub.name};
    // The page is captured by value because it is a local of showHub, and a click comes after
    // showHub has returned. The hub can be captured by reference, as the table outlasts the
    // window.
    const auto followLink = [page, &hub](wux_raw&, int tile, void*) {
        // The guard must be a named local declared before the call below: it then lasts until the
        // target page's function returns, and it covers just the clicked tile.
        const CBusyGuard busy{page, {tile}};
        // Tile 101 gives index 1, the second link. An id outside the list makes at() throw instead
        // of reading past the end.
        hub.links.at(tile - firstTileId).target(page.window());
    };
    // The tiles come from a callback, so that buildOnce decides whether they are still to be made.
    // Showing the page stays outside it, as that is needed on each visit.
    buildOnce(page, followLink, hub.header, [&] { addTiles(page, hub); });
    page.show();
}

} // namespace

void hubPage(wux_raw& window, int command, void*)
{
    // The commands in the table are all different, so at most one hub is shown. An unknown command
    // falls through with no effect.
    for (const Hub& hub : hubs)
        if (hub.entry.command == command)
            showHub(window, hub);
}
