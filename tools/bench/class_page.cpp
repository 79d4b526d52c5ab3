// Whether opening Edit Class takes more requests as the class grows.

#include "local_client/local_client.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "sample_school/sample_school.h"

namespace {

double requestsToOpen(int students)
{
    const LocalServer server;
    server.connectClient();
    const SampleSchoolOptions options{.students = students, .studentsPerClass = students, .termsWithMarks = 0};
    const SampleSchool school = fillSampleSchool(options);
    LocalClient client{server};
    WindowDriver& user = client.signIn(SampleSchool::administrator, options.password);
    user.click("Classes").click("Manage Classes").choose("Year", toNarrow(school.year));
    user.select(toNarrow(school.classIDs.front()));

    const auto before = requestCount();
    user.click("Click to edit the selected class");
    const auto requests = requestCount() - before;
    require(user.page() == "Edit Class" && std::ssize(user.rows("Student ID")) == students,
            L"The students were not all listed");
    return static_cast<double>(requests);
}

} // namespace

int main()
{
    const double few = requestsToOpen(40);
    report("class_page_extra_requests", requestsToOpen(400) - few);
}
