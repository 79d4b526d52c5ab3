/*
 * Sets up fees and a discount through the tables, then pays part of them in the window and looks
 * at the receipt, the history and the invoice. The first student of the first class is used
 * throughout, so the fees, the discount and the payment meet in one account. The fees have to be
 * stored before the page is opened, and the payment made before its receipt and history are
 * visited.
 */
#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/discounts.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/keys.h"
#include "platform/system/text.h"
#include "tour.h"

namespace {

const Tour::Family payments{[](Tour& tour) {
    WindowDriver& user = tour.user;
    const SampleSchool& school = tour.school;
    CClass::classInfo classInfo;
    std::wstring error;
    require(CClass::readClass(school.classIDs[0], classInfo, error), error);
    FeeStructure fees;
    fees.year = school.year;
    fees.termID = school.termIDs[0];
    fees.currency = L"US$";
    fees.fixedFeeItems = {{L"Tuition", L"1200.00"}, {L"Books", L"150.50"}, {L"Sports", L"225.00"}};
    // Copied to keep the year, term and currency the same; only the items are replaced.
    FeeStructure classFees = fees;
    classFees.fixedFeeItems = {{L"Trip", L"80.00"}};
    // Refers into classInfo, which therefore has to stay alive and unchanged while this is in use.
    const std::wstring& first = classInfo.students[0].studentID;
    // 15 % of 1575.50 is 236.325: the invoice's lines add up to its total only when that is made in whole cents.
    const CStudentDiscount::studentDiscount discount{.studentDiscountID =
                                                         studentFeeKey(school.termIDs[0], classInfo.classID, first),
                                                     .year = school.year,
                                                     .termID = school.termIDs[0],
                                                     .classID = classInfo.classID,
                                                     .studentID = first,
                                                     .type = CStudentDiscount::discountType::percentage,
                                                     .currency = L"US$",
                                                     .percentage = L"15",
                                                     .discountClassFees = false,
                                                     .description = L"Bursary"};
    // The stream's items come to 1200.00 + 150.50 + 225.00 = 1575.50, and the class adds 80.00.
    // The discount is marked as not covering class fees, so its 15 % is taken of 1575.50 alone.
    // Each fee structure's key is made from the same ID that is stored beside it, and the first
    // insert to fail stops the rest.
    require(
        CStreamFeeStructure::insertStreamFeeStructure(
            {fees, feeStructureKey(school.termIDs[0], classInfo.stream), classInfo.stream}, error) &&
            CClassFeeStructure::insertClassFeeStructure(
                {classFees, feeStructureKey(school.termIDs[0], classInfo.classID), classInfo.classID, classInfo.stream},
                error) &&
            CStudentDiscount::insertStudentDiscount(discount, error),
        error);

    user.click("Admin").click("Fees").choose("Year", toNarrow(school.year));
    user.choose("Term/Semester", toNarrow(school.termIDs[0])).select(toNarrow(school.classIDs[0]));
    const std::string student = toNarrow(classInfo.students[0].studentID);
    user.select(student).rightClick(student).click("Pay Fees");
    // Less than the fees after the discount, so the invoice visited later still has an amount to
    // pay.
    user.type("e.g. 20", "500").type("Payment description:", "First part of the term's fees, paid in cash");
    tour.stop("payment");
    user.click("Make Payment").click("Yes");
    tour.stop("payment-made");
    user.click("Preview receipt");
    tour.stop("receipt-preview");
    // Closes the preview, so that the export is clicked on the payment page beneath it.
    user.click("Cancel");
    user.click("Export receipt to a PDF");
    tour.stopAtPdfExport("receipt");
    user.click("Go to previous page").rightClick(student).click("View Payments");
    tour.stop("history");
    user.click("Go to previous page").rightClick(student).click("Preview Invoice");
    tour.stop("invoice-preview");
    user.click("Cancel").rightClick(student).click("Publish Invoice to PDF");
    tour.stopAtPdfExport("invoice");
}};

} // namespace
