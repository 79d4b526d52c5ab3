// Whether taking a payment takes more requests as the class grows. The Fees page's recomputation that follows it is
// left out: it is the same computation as choosing the class, which fees_status bounds.

#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/keys.h"
#include "fee_classes.h"
#include "local_client/local_client.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "sample_school/sample_school.h"

#include <algorithm>

int main()
{
    const LocalServer server;
    server.connectClient();
    const auto [options, school, largeClass, smallClass] =
        fillFeeClasses({.currency = L"US$", .fixedFeeItems = {{L"Tuition", L"1200"}}});

    LocalClient client{server};
    WindowDriver& user = client.signIn(SampleSchool::administrator, options.password);
    user.click("Admin").click("Fees").choose("Year", toNarrow(school.year));
    user.choose("Term/Semester", toNarrow(school.termIDs[0]));

    double requests = 0;
    for (const auto* classInfo : {&smallClass, &largeClass}) {
        const std::string classID = toNarrow(classInfo->classID);
        const std::string studentID = toNarrow(classInfo->students.back().studentID);
        user.select(classID).select(studentID).rightClick(studentID).click("Pay Fees");
        user.type("e.g. 20", "250").click("Make Payment");
        const auto before = requestCount();
        user.click("Yes");
        const auto paid = requestCount();
        require(!user.enabled("Make Payment"), L"The payment was not taken");
        // What the recomputation took: as much as choosing the class again.
        const std::string other = toNarrow((classInfo == &smallClass ? largeClass : smallClass).classID);
        user.click("Go to previous page").select(other);
        const auto chosen = requestCount();
        user.select(classID);
        const auto recomputation = requestCount() - chosen;
        requests = std::max(requests, static_cast<double>(paid - before - recomputation));
    }
    report("payment_requests", requests);
}
