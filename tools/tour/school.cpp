/*
 * Walks the School page under Admin: the school's record with its payment options, the programme
 * and stream lists, and last the head's auto-fill comments. Each part leaves the client where the
 * next can go on, so the clicks on the back button matter as much as the stops.
 */
#include "tour.h"

namespace {

constexpr const char* back = "Go to previous page";

void visitSchoolRecord(Tour& tour)
{
    WindowDriver& user = tour.user;
    user.click("Edit");
    tour.stop("edit");

    user.click("Click to add a payment option");
    tour.stop("new-payment-option");

    user.click(back);
    user.rightClick(user.column("Title").front()).click("Edit Payment Option");
    tour.stop("edit-payment-option");
    // Two steps back: from the payment option to the record, then out of the record.
    user.click(back).click(back);
}

// The noun makes the labels to click and the stop makes the picture names: "Stream" with "stream"
// clicks "Streams" and gives streams, edit-stream and new-stream. It ends on the list, so the
// caller goes back once more before it opens another catalogue.
void visitCatalogue(Tour& tour, const std::string& noun, const std::string& stop, const std::string& row)
{
    WindowDriver& user = tour.user;
    user.click(noun + "s").select(row);
    tour.stop(stop + "s");

    user.click("Click to edit the selected " + noun);
    tour.stop("edit-" + stop);

    user.click(back).click("Click to add a new " + noun);
    tour.stop("new-" + stop);
    user.click(back);
}

const Tour::Family school{[](Tour& tour) {
    WindowDriver& user = tour.user;
    user.click("Admin").click("School");
    tour.stop("view");
    visitSchoolRecord(tour);

    visitCatalogue(tour, "Programme", "programme", "Ordinary Level");
    user.click(back);
    visitCatalogue(tour, "Stream", "stream", "Form 1");

    user.click("Click to delete Head Auto-fill Comments").click("Yes").click("Click to add Head Auto-fill Comments");
    user.type("Max", "50").type("Comment", "Can do better than this!").click("Add");
    // This second comment is typed but not added, so the form is still filled in at the stop.
    user.type("Max", "75").type("Comment", "A steady term's work.");
    tour.stop("head-comments");
}};

} // namespace
