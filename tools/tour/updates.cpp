/*
 * Pictures the Updates page under Admin once a check for updates has been asked for.
 */
#include "tour.h"

namespace {

const Tour::Family updates{[](Tour& tour) {
    tour.user.click("Admin").click("Updates").click("Check for Updates");
    tour.stop("page");
}};

} // namespace
