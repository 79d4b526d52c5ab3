/*
 * Takes marks through deleting, editing and adding as an instructor, then the comments on the
 * class, first as instructor and then as administrator. The list of student IDs is read once and
 * used to the end, so each later page has to show the same class.
 */
#include "platform/system/text.h"
#include "tour.h"

namespace {

/// Opens the tab that is in front on the first class, and gives its students' IDs.
WindowDriver::Texts openClass(Tour& tour, int term)
{
    return tour.user.choose("Year", toNarrow(tour.school.year))
        .choose("Term", toNarrow(tour.school.termIDs[term]))
        .choose("Class", toNarrow(tour.school.classIDs[0]))
        .column("Student ID", "Student ID");
}

const Tour::Family marks{[](Tour& tour) {
    WindowDriver& user = tour.user;

    tour.signIn(SampleSchool::instructor).click("Marks").click("Manage Marks");
    tour.stop("empty");

    const auto students = openClass(tour, 0);
    user.choose("Course", "English Language (ENG)").select(students[2]);
    // Leaves this student without marks in the course, which is what lets new ones be added
    // further down.
    user.click("Click to delete the selected marks").click("Yes").lastMessage();
    user.select(students[1]);
    tour.stop("list");

    user.click("Click to edit the selected marks");
    tour.stop("edit");

    user.click("Save").select(students[2]).click("Click to add new marks to the database");
    user.type("Essay", "41").type("Reading", "28.5").toggle("Preset comment", true);
    tour.stop("new");

    user.click("Go to previous page").click("Class Instructor");
    // The choices are made again for this tab. The IDs it gives are dropped, since students
    // already holds those of the same class.
    openClass(tour, 0);
    user.rightClick(students[2]).click("Class Instructor's comment");
    user.type("Comment", "A hard-working member of the class who should READ MUCH MORE");
    tour.stop("class-instructor-comment");

    user.click("Save");
    tour.stop("overall");

    tour.signIn(SampleSchool::administrator).click("Marks").click("Manage Marks").click("Class Instructor/Head");
    openClass(tour, 0);
    user.select(students[0]);
    tour.stop("overall-administrator");

    user.rightClick(students[0]).click("Head's comment");
    tour.stop("head-comment");
}};

} // namespace
