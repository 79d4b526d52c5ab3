// Whether e-mailing a class's invoices takes more than its share of time as the class grows. Each run issues every
// invoice anew, so that the invoice numbers are looked up as often as when they are first sent.

#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/keys.h"
#include "fee_classes.h"
#include "local_client/local_client.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "sample_school/sample_school.h"

#include <stdexcept>

int main()
{
    LocalServer server;
    server.connectClient();
    const auto [options, school, largeClass, smallClass] =
        fillFeeClasses({.currency = L"US$", .fixedFeeItems = {{L"Tuition", L"1200"}, {L"Levy", L"150.50"}}});
    const ClientSettings settings = ClientSettings::encrypted();
    settings.write(setting::emailAddress, L"office@school.example");
    settings.write(setting::emailSignature, L"true");
    settings.write(setting::emailAutoSync, ClientSettings::flagText(false));

    LocalClient client{server};
    WindowDriver& user = client.signIn(SampleSchool::administrator, options.password);
    user.click("Admin").click("Fees").choose("Year", toNarrow(school.year));
    user.choose("Term/Semester", toNarrow(school.termIDs[0]));
    const auto emailClass = [&](const CClass::classInfo& classInfo) {
        try {
            server.sql("DELETE FROM StudentInvoices01");
        } catch (const std::runtime_error&) {
            // Before the first invoice there is no table.
        }
        client.state().outbox.clear();
        client.state().outboxStatus.clear();
        user.select(toNarrow(classInfo.classID));
        std::vector<std::string> students;
        for (const auto& student : classInfo.students)
            students.push_back(toNarrow(student.studentID));
        user.selectRows(students).rightClick(students.front()).click("Email Invoice");
        require(client.state().outbox.size() + client.state().outboxStatus.size() == classInfo.students.size(),
                L"The invoices were not handed over");
        user.click("Go to previous page");
    };
    report("bulk_invoice_growth", medianRatio(
                                      3, [&] { emailClass(largeClass); }, [&] { emailClass(smallClass); }));
}
