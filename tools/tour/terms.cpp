/*
 * Walks the Terms page under Admin: the list, the edit and new forms, then the intervals of a
 * term. The interval is really added, and the last two stops depend on it.
 */
#include "platform/system/text.h"
#include "tour.h"

namespace {

const Tour::Family terms{[](Tour& tour) {
    WindowDriver& user = tour.user;
    const std::string year = toNarrow(tour.school.year);

    // Rows are named by year and term: a year of 2026 selects "2026 Term 2".
    user.click("Admin").click("Terms").choose("Year", year).select(year + " Term 2");
    tour.stop("list");

    user.click("Click to edit the selected term/semester");
    tour.stop("edit");

    user.click("Go to previous page").click("Click to add a new term/semester").choose("Year", year);
    tour.stop("new");

    user.click("Go to previous page").rightClick(year + " Term 2").click("Add Mark Journal Interval");
    user.type("Mark Journal Interval Name", "Mark Set 1");
    tour.stop("add-interval");

    user.click("Add");
    user.select(year + " Term 2");
    tour.stop("intervals");

    user.rightClick("Mark Set 1").click("Edit Mark Journal Interval");
    tour.stop("edit-interval");
}};

} // namespace
