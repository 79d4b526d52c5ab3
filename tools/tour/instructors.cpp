/*
 * Follows one instructor from the list through the edit form to the archive, then views another
 * and ends with the list as an instructor sees it.
 */
#include "tour.h"

namespace {

const Tour::Family instructors{[](Tour& tour) {
    WindowDriver& user = tour.user;

    user.click("Instructors").click("Instructor Profile(s)").select("T-01");
    tour.stop("list");

    user.click("Click to edit the selected instructor");
    tour.stop("edit");

    user.click("Go to previous page").click("Click to add a new instructor");
    tour.stop("new");

    user.click("Go to previous page").click("View Analytics");
    tour.stop("analytic-info");

    user.click("Archive Instructor").click("Yes").lastMessage();
    // T-01 has just been archived, so it is looked for under Archived; the steps after this stop
    // use T-02.
    user.click("Archived").select("T-01");
    tour.stop("archived");

    user.type("Search", "T-02").press("Enter").doubleClick("Instructor");
    tour.stop("view");

    tour.signIn(SampleSchool::instructor).click("Instructors").click("Instructor Profile(s)").select("T-02");
    tour.stop("list-instructor");
}};

} // namespace
