// How the requests and the time for listing a year's students grow with their number.

#include "Trelna/tables/users.h"
#include "local_client/local_client.h"
#include "measure/measure.h"
#include "sample_school/people.h"

namespace {

const std::wstring userName = L"admin";
const std::wstring password = L"marble-otter-lantern";
constexpr int few = 500;
constexpr int many = 5000;

void addStudents(int first, int end)
{
    std::vector<CStudent::student> students;
    for (int number = first; number < end; ++number)
        students.push_back(sampleStudent(number, 2026, 13, L"Ordinary Level (OL)"));
    std::wstring error;
    require(CStudent::insertStudents(students, error), error);
}

struct Cost {
    double requests;
    double seconds;
};

Cost costOfListing(WindowDriver& user, std::size_t students)
{
    const auto list = [&] { user.click("Refresh this page"); };
    const auto before = requestCount();
    list();
    const auto requests = requestCount() - before;
    require(user.rows().size() == students, L"The students were not all listed");
    return {static_cast<double>(requests), medianSeconds(9, list)};
}

} // namespace

int main()
{
    const LocalServer server;
    server.connectClient();
    std::wstring error;
    require(CUser::insertUser(userName, password, positionName(userPosition::administrator), {}, error), error);
    LocalClient client{server};
    WindowDriver& user = client.signIn(userName, password).click("Students").choose("Year", "2026");

    addStudents(0, few);
    const Cost base = costOfListing(user, few);
    addStudents(few, many);
    const Cost tenfold = costOfListing(user, many);
    report("students_page_extra_requests", tenfold.requests - base.requests);
    report("students_page_growth", tenfold.seconds / base.seconds);
}
