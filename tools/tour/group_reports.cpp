/*
 * Walks through the report pages of a class and of a stream, then prints report tables without
 * using the window. On the pages, a user picks year, term and group, generates the report and
 * looks into its parts. The printing collects the stream report for itself, so it needs nothing
 * that the pages have generated. Both ways take their IDs from the tour's school.
 */
#include "Trelna/reports/documents/group_report/group_report.h"
#include "platform/system/text.h"
#include "tour.h"

namespace {

WindowDriver& chooseTerm(Tour& tour)
{
    return tour.user.choose("Year", toNarrow(tour.school.year)).choose("Term", toNarrow(tour.school.termIDs.front()));
}

void visitTermReports(Tour& tour)
{
    WindowDriver& user = tour.user;
    const std::string classID = toNarrow(tour.school.classIDs.front());

    user.click("Reports").click("Term Reports").click("Class Term Reports");
    chooseTerm(tour).choose("Class", classID);
    tour.stop("class-form");
    user.click("Generate");
    tour.stop("class");
    user.click("View class term report as a bar chart");
    tour.stop("bar-chart");
    user.click("Go to previous page").click("Course Reports").select("Mathematics");
    tour.stop("class-courses");
    user.click("Preview class course term report");
    tour.stop("preview");

    tour.signIn(SampleSchool::head).click("Reports").click("Term Reports").click("Stream Term Reports");
    chooseTerm(tour).choose("Stream", toNarrow(tour.school.streams.front()));
    tour.stop("stream-form");
    user.click("Generate");
    tour.stop("stream");
    // The class that was reported on above is picked from the stream's list, so the first class
    // has to belong to the first stream.
    user.click("Class Reports").select(classID);
    tour.stop("stream-classes");
    user.click("Course Reports").select("Mathematics");
    tour.stop("stream-courses");
}

void visitPickedCourses(Tour& tour, const std::string& tile, const std::string& box, const std::wstring& group,
                        const std::string& name)
{
    // Each call signs in and starts from Reports again, so it does not depend on the page where
    // the last one ended.
    WindowDriver& user = tour.signIn(SampleSchool::head).click("Reports").click(tile);
    chooseTerm(tour).choose(box, toNarrow(group));
    auto courses = user.column("Course ID");
    // The form has to offer at least four courses, since resize would pad a shorter list with
    // empty texts.
    courses.resize(4);
    user.selectRows(courses);
    tour.stop(name + "-form");
    user.click("Generate");
    user.select(user.column("Student ID").front());
    tour.stop(name);
}

void printEachForm(Tour& tour)
{
    std::wstring error;
    Letterhead letterhead;
    CTermReportEngine::streamResult stream;
    require(letterhead.read(error) &&
                CTermReportEngine{false}.CollectStream(tour.school.streams.front(), tour.school.termIDs.front(), {},
                                                       stream, {}, error),
            error);
    const auto& best = stream.classes.front();
    // Three tables come from one class and four from the whole stream. The kind names the file, in
    // lower case with hyphens for spaces, so two tables of the same kind would share a name.
    for (const ReportTable& table :
         {studentsTable(best), coursesTable(best), courseTable(best, best.courses.front()), studentsTable(stream),
          classesTable(stream), coursesTable(stream), courseTable(stream, stream.courses.front())})
        tour.stopAtDocument("printed-" + replaceAll(toNarrow(toLower(table.kind())), " ", "-"), [&](const auto& file) {
            require(CStreamReport{letterhead, table}.PrintStreamReport(Printer::toPdfFile(file), error), error);
        });
}

const Tour::Family groupReports{[](Tour& tour) {
    visitTermReports(tour);
    visitPickedCourses(tour, "Streaming Report", "Stream", tour.school.streams.front(), "streaming");
    visitPickedCourses(tour, "Class Schedule Report", "Class", tour.school.classIDs.front(), "class-schedule");
    printEachForm(tour);
}};

} // namespace
