/*
 * Seeds a sixteen-band grading scheme straight through the tables, then drives the window to the
 * school schemes and, signed in as administrator, to the course schemes, stopping at the lists and
 * forms on the way.
 */
#include "Trelna/tables/marks/grading.h"

#include "tour.h"

namespace {

/// The fullest scheme that there can be.
void addSixteenGrades()
{
    CGrading::gradingScheme scheme{L"Sixteen Steps", L"45"};
    // Step 6 gives 25 + 5 * 6 = 55, letter 6 / 4 = 1 and sign 6 % 4 = 2, so a plain C; step 15
    // ends at 100 with A+. Four letters by four signs name sixteen bands and no more.
    for (int step = 0; auto& band : scheme.bands) {
        const std::wstring letter(1, L"DCBA"[step / 4]);
        const wchar_t* const signs[]{L"--", L"-", L"", L"+"};
        band = {25 + 5 * step, letter + signs[step % 4], std::to_wstring(step)};
        ++step;
    }
    std::wstring error;
    require(CGrading::insertGrading(SchemeKind::school, scheme, error), error);
}

const Tour::Family grading{[](Tour& tour) {
    WindowDriver& user = tour.user;
    addSixteenGrades();

    user.click("Admin").click("School").click("Grading Schemes").select("Sixteen Steps");
    tour.stop("list");

    user.click("Click to edit the selected Grading Scheme");
    tour.stop("edit");

    user.click("Go to previous page").click("Click to add a new Grading Scheme");
    tour.stop("new");

    tour.signIn(SampleSchool::administrator).click("Courses").click("Grading Schemes").select("Practical");
    tour.stop("course-tab");

    user.click("Click to edit the selected Course Grading Scheme");
    tour.stop("course-edit");

    user.click("Go to previous page").click("Click to add a new Course Grading Scheme");
    user.click("Clone School Grading Scheme").select("Standard");
    tour.stop("clone");

    user.rightClick("Sixteen Steps").click("Clone Scheme");
    tour.stop("course-new");
}};

} // namespace
