/*
 * Opens a student's term report by three routes, through the student, class and stream reports,
 * then previews and exports the last one. The first two routes run as the administrator whom the
 * tour has signed in, the third as the head.
 */
#include "platform/system/text.h"
#include "tour.h"

namespace {

const Tour::Family studentReports{[](Tour& tour) {
    WindowDriver& user = tour.user;
    // Returns the driver, so that each caller can go on in the same chain to choose a class or a
    // stream.
    const auto chooseTerm = [&]() -> WindowDriver& {
        return user.choose("Year", toNarrow(tour.school.year)).choose("Term", toNarrow(tour.school.termIDs.front()));
    };
    const auto openFirstStudent = [&] { user.doubleClick(user.column("Student ID").front()); };
    const std::string classID = toNarrow(tour.school.classIDs.front());

    user.click("Reports").click("Term Reports");
    tour.stop("hub");

    user.click("Student Term Reports");
    chooseTerm().choose("Class", classID);
    tour.stop("list");

    openFirstStudent();
    tour.stop("view");

    // The first step back leaves the report, the second the list, which leads to the hub where the
    // other kinds of report are.
    user.click("Go to previous page").click("Go to previous page").click("Class Term Reports");
    chooseTerm().choose("Class", classID).click("Generate");
    openFirstStudent();
    tour.stop("view-in-class");

    // The client starts afresh here, so the way to the reports begins again from the home page.
    tour.signIn(SampleSchool::head).click("Reports").click("Term Reports").click("Stream Term Reports");
    chooseTerm().choose("Stream", toNarrow(tour.school.streams.front())).click("Generate");
    openFirstStudent();
    tour.stop("view-in-stream");

    user.click("Preview student stream term report");
    tour.stop("preview");

    user.click("Cancel").click("Export student stream term report to a PDF");
    tour.stopAtPdfExport("document");
}};

} // namespace
