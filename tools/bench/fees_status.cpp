// Whether the fees status of a class takes more requests, or more than its share of time, as the class grows.

#include "Trelna/core/texts.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/discounts.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/payments.h"
#include "fee_classes.h"
#include "local_client/local_client.h"
#include "measure/measure.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "sample_school/sample_school.h"

#include <algorithm>

namespace {

// Both the class's and the students' structures come from here and differ only in their fixed
// items. The items are taken by value and moved in, so each structure has its own.
FeeStructure feesOf(const SampleSchool& school, std::vector<FeeStructure::fixedFeeItem> items)
{
    FeeStructure fees;
    fees.year = school.year;
    fees.termID = school.termIDs[0];
    fees.currency = L"US$";
    fees.chargePerCourse = true;
    fees.chargePerCourseAmount = L"20";
    fees.fixedFeeItems = std::move(items);
    return fees;
}

/// Every level has a structure, and every tenth student a structure, a discount and a payment of his own.
void setUpFees(const SampleSchool& school, const CClass::classInfo& classInfo)
{
    std::wstring error;
    const std::wstring& termID = school.termIDs[0];
    // The stream's structure is already stored by fillFeeClasses; this adds the one of the class.
    // Its key contains the class ID, so the calls for the two classes do not collide.
    require(CClassFeeStructure::insertClassFeeStructure({feesOf(school, {{L"Laboratory", L"80"}}),
                                                         feeStructureKey(termID, classInfo.classID), classInfo.classID,
                                                         classInfo.stream},
                                                        error),
            error);
    // Takes the indexes 0, 10, 20 and so on: 4 students of 40, and 40 of 400. The share is the
    // same in both classes, so the growth measured later comes from the size and not from a
    // different mix of fees.
    for (std::size_t index = 0; index < classInfo.students.size(); index += 10) {
        const std::wstring& studentID = classInfo.students[index].studentID;
        // One key serves both the student's fee structure and his discount.
        const std::wstring key = studentFeeKey(termID, classInfo.classID, studentID);
        // The programme ID is the part in parentheses of the class's programme text. The year,
        // stream and class are copied from the class record, so that the payment belongs to the
        // same class and term as the fees.
        CStudentPayments::studentPayment payment{.studentID = studentID,
                                                 .year = classInfo.classYear,
                                                 .termID = termID,
                                                 .programmeID = textInParentheses(classInfo.programme),
                                                 .streamID = classInfo.stream,
                                                 .classID = classInfo.classID,
                                                 .category = L"Student Fees",
                                                 .amount = formatFixed(500, 6),
                                                 .currency = L"US$"};
        // The payment's insert takes these two as arguments; nothing here uses them afterwards.
        std::wstring number, receipt;
        // The first insert that fails skips the ones after it, so error is not overwritten by a
        // later call.
        require(CStudentFeeStructure::insertStudentFeeStructure(
                    {feesOf(school, {{L"Boarding", L"300"}}), key, classInfo.classID, studentID}, error) &&
                    CStudentDiscount::insertStudentDiscount({.studentDiscountID = key,
                                                             .year = school.year,
                                                             .termID = termID,
                                                             .classID = classInfo.classID,
                                                             .studentID = studentID,
                                                             .type = CStudentDiscount::discountType::fixed,
                                                             .currency = L"US$",
                                                             .fixedAmount = L"50"},
                                                            error) &&
                    CStudentPayments::insertStudentPayment(payment, number, receipt, error),
                error);
    }
}

} // namespace

int main()
{
    const LocalServer server;
    server.connectClient();
    // The names bind to the members of FeeClasses by position. Both classes have the same type, so
    // swapping the last two would still compile and would turn the growth ratio upside down.
    const auto [options, school, largeClass, smallClass] = fillFeeClasses({.currency = L"US$",
                                                                           .chargePerCourse = true,
                                                                           .chargePerCourseAmount = L"20",
                                                                           .fixedFeeItems = {{L"Tuition", L"1200"}}});
    setUpFees(school, largeClass);
    setUpFees(school, smallClass);

    LocalClient client{server};
    WindowDriver& user = client.signIn(SampleSchool::administrator, options.password);
    user.click("Admin").click("Fees").choose("Year", toNarrow(school.year));
    // The year and the term are set once, before any count or timing, so the measured steps only
    // select a class.
    user.choose("Term/Semester", toNarrow(school.termIDs[0]));
    // The number of students also tells the classes apart: with 400 in one and 40 in the other, a
    // status left over from the class shown before fails this check.
    const auto showClass = [&](const CClass::classInfo& classInfo) {
        user.select(toNarrow(classInfo.classID));
        require(client.state().fees.combinedFees.students.size() == classInfo.students.size(),
                L"The fees status was not computed");
    };

    double requests = 0;
    for (const auto* classInfo : {&smallClass, &largeClass}) {
        const auto before = requestCount();
        showClass(*classInfo);
        // Keeps the higher of the two counts, so that extra requests show whichever class causes
        // them: counts of 5 and 7 would be reported as 7.
        requests = std::max(requests, static_cast<double>(requestCount() - before));
    }
    report("fees_status_requests", requests);
    // The large class has ten times the students of the small one, so a ratio of about 10 is its
    // fair share of time, and more than that means that the cost per student rises.
    report("fees_status_growth", medianRatio(
                                     5, [&] { showClass(largeClass); }, [&] { showClass(smallClass); }));
}
