/*
 * Walks the student pages as the administrator, from the list through editing, enrolment and
 * analytic info to the new and view pages, then shows the list to an instructor. It ends by
 * running newClassStudent by itself in place of the client program.
 */
#include "Trelna/pages/entry_points.h"
#include "platform/system/text.h"
#include "tour.h"

namespace {

const Tour::Family students{[](Tour& tour) {
    WindowDriver& user = tour.user;

    user.click("Students").choose("Year", toNarrow(tour.school.year)).select("ST-0008");
    tour.stop("list");

    user.click("Click to edit the selected student");
    tour.stop("edit");

    user.doubleClick("Ordinary Level (OL)");
    tour.stop("edit-enrolment");

    user.click("Save").click("Click to enroll the Student to a Programme").choose("Programme", "Advanced Level (AL)");
    // The dates are day, month, year, as {31, 12, 2041} shows.
    user.pickDate("Start Date", {1, 1, 2040}).pickDate("End Date", {31, 12, 2041});
    tour.stop("add-enrolment");

    // The first click submits the enrolment with the dates picked above. The second enrolment
    // names the same programme but keeps the dates that the form offers.
    user.click("Enroll").click("Click to enroll the Student to a Programme").choose("Programme", "Advanced Level (AL)");
    user.click("Enroll").click("Save").click("Click to view analytic info for the student");
    tour.stop("analytic-info");

    user.click("Go to previous page").click("Click to add a new student");
    tour.stop("new");

    // The search result has to appear before it can be double-clicked, hence the wait.
    user.type("Search", "ST-0008").press("Enter").waitFor("Student").doubleClick("Student");
    tour.stop("view");

    tour.signIn(SampleSchool::instructor)
        .click("Students")
        .choose("Year", toNarrow(tour.school.year))
        .select("ST-0008");
    tour.stop("list-instructor");

    user.stop();
    user.start([&] {
        // The state belongs to tour.client, which outlives the window started here, so the pointer
        // stays good while the page runs.
        wux_raw owner{{.state = &tour.client.state()}};
        newClassStudent(owner, 2026, L"Ordinary Level (OL)");
    });
    tour.stopAsItIs("class-student");

    user.type({"Name", 0}, "Zoë").type({"Surname", 0}, "O'Brien-Dvořák");
    user.click("Click to enroll the Student to a Programme");
    tour.stopAsItIs("class-student-enrolment");
}};

} // namespace
