/*
 * Stops at the home page and at the pages one click away from it, then at the help pages, the
 * search and the outbox.
 */
#include "tour.h"

namespace {

// Goes back after the stop, so that the next item can be clicked from the same starting page.
void visit(Tour& tour, const std::string& item, const std::string& name)
{
    tour.user.click(item);
    tour.stop(name);
    tour.user.click("Go to previous page");
}

const Tour::Family home{[](Tour& tour) {
    WindowDriver& user = tour.user;
    tour.stop("page");
    for (const char* page : {"Instructors", "Classes", "Marks", "Reports", "Newsletters", "Admin", "Tools", "Help"})
        visit(tour, page, page);
    visit(tour, "What's New", "news");

    user.click("Help").click("About");
    tour.stop("about");
    user.click("Version History");
    tour.stop("history");
    user.click("Credits");
    tour.stop("credits");

    user.type("Search", "Form 1").press("Enter");
    tour.stop("search");

    CAppState& state = tour.client.state();
    for (const auto& classID : tour.school.classIDs)
        state.outbox.push_back({{.subject = L"Term reports of " + classID}});
    // Set through a reference to the client's state, so Send Now meets a limit of 0 with one
    // message per class waiting.
    state.emailSettings.emailDailyLimit = 0;
    user.click("Outbox").click("Send Now");
    tour.stop("outbox");
}};

} // namespace
