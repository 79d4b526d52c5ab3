#include "tour.h"

namespace {

const Tour::Family home{[](Tour& tour) {
    tour.stop("page");
    for (const char* hub : {"Instructors", "Classes", "Marks", "Reports", "Newsletters", "Admin", "Tools"}) {
        tour.user.click(hub);
        tour.stop(hub);
        tour.user.click("Go to previous page");
    }
}};

} // namespace
