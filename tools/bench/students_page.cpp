// How the requests and the time for listing a year's students grow with their number.

#include "Trelna/tables/users.h"
#include "local_client/local_client.h"
#include "measure/measure.h"
#include "sample_school/people.h"

#include <algorithm>

namespace {

const std::wstring userName = L"admin";
const std::wstring password = L"marble-otter-lantern";
constexpr int few = 500;
constexpr int many = 5000;
// Odd, so that the sorted growths have a middle one: index 7 of 15.
constexpr int rounds = 15;

// The end is not included: 0 and 500 give the numbers 0 to 499.
void addStudents(int first, int end)
{
    std::vector<CStudent::student> students;
    for (int number = first; number < end; ++number)
        students.push_back(sampleStudent(number, 2026, 13, L"Ordinary Level (OL)"));
    std::wstring error;
    require(CStudent::insertStudents(students, error), error);
}

/// Exchanges the school's students for those that were set aside.
void swapStudents(LocalServer& server)
{
    // Two tables cannot bear one name, so the exchange goes through a third. Doing it twice
    // restores the start.
    server.sql("ALTER TABLE Students03 RENAME TO Swapped");
    server.sql("ALTER TABLE SetAside RENAME TO Students03");
    server.sql("ALTER TABLE Swapped RENAME TO SetAside");
}

struct Cost {
    double requests;
    double seconds;
};

// The first refresh is counted and checked but not timed. It brings the page to the table just
// swapped in, so the three timed ones list the same students again.
Cost costOfListing(WindowDriver& user, std::size_t students)
{
    const auto list = [&] { user.click("Refresh this page"); };
    const auto before = requestCount();
    list();
    const auto requests = requestCount() - before;
    require(user.rows().size() == students, L"The students were not all listed");
    return {static_cast<double>(requests), medianSeconds(3, list)};
}

} // namespace

int main()
{
    LocalServer server;
    server.connectClient();
    std::wstring error;
    require(CUser::insertUser(userName, password, positionName(userPosition::administrator), {}, error), error);
    LocalClient client{server};
    // The page is opened on the year before it has students; each refresh then lists those of the
    // current table.
    WindowDriver& user = client.signIn(userName, password).click("Students").choose("Year", "2026");

    addStudents(0, many);
    // Leaves no Students03, so the few go into a table of their own. Their numbers repeat those
    // set aside without clashing.
    server.sql("ALTER TABLE Students03 RENAME TO SetAside");
    addStudents(0, few);

    // The two sizes take turns, so that both meet the same load.
    double extraRequests = 0;
    std::vector<double> growths;
    for (int round = 0; round < rounds; ++round) {
        const Cost base = costOfListing(user, few);
        swapStudents(server);
        const Cost tenfold = costOfListing(user, many);
        // Puts the few back, which the next round expects to find first.
        swapStudents(server);
        extraRequests = tenfold.requests - base.requests;
        // Compared within the round, so a slow spell of the machine touches both sides: 0.2 s
        // against 0.02 s gives 10.
        growths.push_back(tenfold.seconds / base.seconds);
    }
    std::ranges::sort(growths);
    report("students_page_extra_requests", extraRequests);
    report("students_page_growth", growths[rounds / 2]);
}
