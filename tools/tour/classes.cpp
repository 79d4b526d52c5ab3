/*
 * Walks through the class pages, from the list to creating, viewing and editing a class, and marks
 * a named stop at each. Every step starts on the page where the last one ended, so steps can't be
 * moved or dropped alone.
 */
#include "platform/system/text.h"
#include "tour.h"

namespace {

const Tour::Family classes{[](Tour& tour) {
    WindowDriver& user = tour.user;
    const std::string classID = toNarrow(tour.school.classIDs.front());
    // Returns the driver, so that a step can go back and carry on in one chain.
    const auto back = [&]() -> WindowDriver& { return user.click("Go to previous page"); };

    user.click("Classes").click("Manage Classes").choose("Year", toNarrow(tour.school.year)).select(classID);
    tour.stop("list");

    user.click("Click to upgrade the selected class");
    tour.stop("new");

    user.click("Click to add the Class Instructor").select("T-02");
    tour.stop("select-instructor");

    back().click("Click to add a Student to the Class").select("2", "Student ID");
    tour.stop("select-students");

    back();
    back().doubleClick("French (FRE)");
    tour.stop("view-course");

    user.click("French (FRE)").click("View Analytics").rightClick(classID).click("View Class");
    tour.stop("view");

    user.click("Edit");
    tour.stop("edit");

    user.doubleClick("French (FRE)");
    tour.stop("edit-course");

    // ST-0002 has an odd number in the sample school, 1, and so does not take French yet, which
    // leaves the course free to be chosen here.
    back().rightClick("ST-0002").click("Enroll to Course").click("Click to select a Course").select("FRE");
    tour.stop("select-course");

    user.rightClick("FRE").click("Select Course");
    user.click("Click to select an Instructor").rightClick("T-10").click("Select Instructor");
    tour.stop("student-course");

    back().click("Click to add a Course to the Class");
    tour.stop("class-course");

    back().rightClick("ST-0002").click("Move Student to Another Class");
    tour.stop("move-student");
}};

} // namespace
