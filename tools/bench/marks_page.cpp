// Whether Manage Marks takes more requests for a larger class, and whether typing a mark takes any.

#include "local_client/local_client.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "sample_school/sample_school.h"

namespace {

struct Requests {
    double listing = 0;
    double typing = 0;
};

double requestsFor(const std::function<void()>& steps)
{
    const auto before = requestCount();
    steps();
    return static_cast<double>(requestCount() - before);
}

Requests measureClassOf(int size)
{
    const LocalServer server;
    server.connectClient();
    const SampleSchoolOptions options{.students = size, .studentsPerClass = size, .termsWithMarks = 1};
    const SampleSchool school = fillSampleSchool(options);
    LocalClient client{server};
    WindowDriver& user = client.signIn(SampleSchool::instructor, options.password).click("Marks").click("Manage Marks");
    const auto chooseClass = [&] {
        user.choose("Year", toNarrow(school.year))
            .choose("Term", toNarrow(school.termIDs[0]))
            .choose("Class", toNarrow(school.classIDs[0]));
    };
    // The row count shows that the class is complete, and the last cell of the last row that the
    // marks were found down to the end of the list.
    const auto requireLastRow = [&](const std::string& exists) {
        const auto rows = user.rows("Student ID");
        require(std::ssize(rows) == size && rows.back().back() == exists, L"The marks were not all found");
    };

    Requests requests;
    // One figure covers both views, first the class's marks in all courses and then those in a
    // single course. Each view has its filters chosen anew.
    requests.listing = requestsFor([&] {
        user.click("Class Instructor");
        chooseClass();
        requireLastRow("9 of 9");
        user.click("Instructor");
        chooseClass();
        user.choose("Course", "Mathematics (MATH)");
        requireLastRow("yes");
    });

    // The form is opened before the count starts, so that its own requests are not blamed on the
    // typing.
    user.select(user.column("Student ID").front()).click("Click to edit the selected marks");
    requests.typing = requestsFor([&] { user.type("Paper 1", "60").type("Paper 2", "75").type("Comment", "Good"); });
    // Without this check, a form that ignored the typing would also report no requests and look
    // good.
    require(user.shows("75.0% [Grade B, 4 Points]"), L"The result did not follow the typing");
    return requests;
}

} // namespace

int main()
{
    const Requests small = measureClassOf(40);
    const Requests large = measureClassOf(400);
    // Listing needs some requests at any size, so only the difference counts. Typing is added up
    // instead, so that equal counts in the two classes cannot cancel out: 3 and 3 give 6, not 0.
    report("marks_page_extra_requests", large.listing - small.listing);
    report("marks_keystroke_requests", small.typing + large.typing);
}
