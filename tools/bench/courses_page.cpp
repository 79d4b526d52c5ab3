// Whether opening the Courses page takes more requests as the courses grow in number.

#include "Trelna/tables/courses.h"
#include "Trelna/tables/users.h"
#include "local_client/local_client.h"
#include "measure/measure.h"

namespace {

const std::wstring userName = L"admin";
const std::wstring password = L"marble-otter-lantern";

// The end is left out, so addCourses(0, 20) and then addCourses(20, 200) give C0 to C199 with no
// course number twice.
void addCourses(int first, int end)
{
    std::wstring error;
    for (int number = first; number < end; ++number)
        require(
            CCourse::insertCourse({L"Science", L"C" + std::to_wstring(number), {}, false, {{L"Theory", L"80"}}}, error),
            error);
}

double requestsToOpen(LocalClient& client, std::size_t courses)
{
    // Signing in comes before the first count, so that its requests are not taken for those of the
    // page.
    WindowDriver& user = client.signIn(userName, password);
    const auto before = requestCount();
    user.click("Courses");
    const auto requests = requestCount() - before;
    require(user.rows().size() == courses, L"The courses were not all listed");
    return static_cast<double>(requests);
}

} // namespace

int main()
{
    const LocalServer server;
    server.connectClient();
    std::wstring error;
    require(CUser::insertUser(userName, password, positionName(userPosition::administrator), {}, error), error);
    LocalClient client{server};

    addCourses(0, 20);
    const double few = requestsToOpen(client, 20);
    // Adds 180 courses to the 20 already stored, so the second opening must list 200. One request
    // for each course would show as 180 extra.
    addCourses(20, 200);
    report("courses_page_extra_requests", requestsToOpen(client, 200) - few);
}
