/*
 * Tours the course pages, first as the user already signed in and then as an instructor. Each step
 * relies on the page and data left by the one before.
 */
#include "tour.h"

namespace {

const Tour::Family courses{[](Tour& tour) {
    WindowDriver& user = tour.user;

    user.click("Courses").select("Mathematics");
    tour.stop("list");

    user.click("Click to edit the selected Course");
    tour.stop("edit");

    user.click("Go to previous page").click("View Analytics");
    tour.stop("analytic-info");

    // Mathematics stays archived from here on, so later steps pick Art and Design, the course with
    // the Practical scheme.
    user.click("Archive Course").click("Yes").lastMessage();
    user.click("Archived").select("Mathematics");
    tour.stop("archived");

    user.click("Manage Courses that are in active use").click("Click to add a new Course");
    tour.stop("new");

    user.click("Go to previous page").click("Grading Schemes").select("Practical").doubleClick("Art and Design (ART)");
    tour.stop("view");

    tour.signIn(SampleSchool::instructor).click("Courses").select("Art and Design");
    tour.stop("list-instructor");
}};

} // namespace
