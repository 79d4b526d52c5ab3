/*
 * Walks the Users page under Admin: the administrator's own account, another account, and the form
 * for a new user, which is filled in but not submitted. It ends on an instructor's own profile.
 */
#include "tour.h"

namespace {

const Tour::Family users{[](Tour& tour) {
    WindowDriver& user = tour.user;

    user.click("Admin").click("Users").type("New Password:", "admin2026");
    tour.stop("own-account");

    user.click("Refresh this page").select("teacher");
    tour.stop("other-account");

    user.click("Click to add a new user").type("Username:", "librarian").choose("Position:", "Instructor");
    // Takes the last of the credentials on offer, so the form must list at least one by now.
    user.choose("Instructor Credentials:", user.choices("Instructor Credentials:").back());
    user.type("Password:", "quiet-heron-atlas").type("Confirm Password:", "quiet-heron-atlas");
    tour.stop("new");

    tour.signIn(SampleSchool::instructor).click("Click to access your user profile");
    tour.stop("profile");
}};

} // namespace
