/*
 * Prepares fee structures, a discount and payments through the table modules, then tours the fee
 * pages as a user would. The data is spread over the first four students of the first class so
 * that each page finds a fitting case: the first pays in full, the second has a discount and pays
 * half, the third has a structure of their own, and the fourth has neither payment nor structure.
 * Later steps count on these roles and on the page left by the step before.
 */
#include "Trelna/core/texts.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/discounts.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/payments.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "tour.h"

namespace {

constexpr const char* back = "Go to previous page";

// Fills in the part that stream, class and student structures share, for the first term. Without a
// charge the fee for each course is switched off.
FeeStructure feesOf(const SampleSchool& school, std::vector<FeeStructure::fixedFeeItem> items, std::wstring charge = {})
{
    FeeStructure fees;
    fees.year = school.year;
    fees.termID = school.termIDs[0];
    fees.currency = L"US$";
    // Must be read before the next line, which moves the text out of `charge`.
    fees.chargePerCourse = !charge.empty();
    fees.chargePerCourseAmount = std::move(charge);
    fees.fixedFeeItems = std::move(items);
    fees.split = 3;
    fees.splitFixed = true;
    return fees;
}

/// A stream structure, one class's, one student's, a discount, and payments in full, in part and none.
void setUpFees(const SampleSchool& school, const CClass::classInfo& classInfo)
{
    std::wstring error;
    const std::wstring& termID = school.termIDs[0];
    // The common fees are the first part of each structure, followed by its key and the names of
    // its holder. The key joins the term with that holder, so it has to be built from the same ids
    // as the fields beside it.
    CStreamFeeStructure::streamFeeStructure stream{feesOf(school, {{L"Tuition", L"1200"}, {L"Levy", L"150.50"}}, L"25"),
                                                   feeStructureKey(termID, L"Form 1"), L"Form 1"};
    CClassFeeStructure::classFeeStructure ofClass{feesOf(school, {{L"Laboratory", L"80"}}),
                                                  feeStructureKey(termID, classInfo.classID), classInfo.classID,
                                                  L"Form 1"};
    // The third student, on whom the student pages of the tour depend. Another position here needs
    // the same change there.
    const auto& third = classInfo.students[2].studentID;
    CStudentFeeStructure::studentFeeStructure ofStudent{feesOf(school, {{L"Boarding", L"400"}}),
                                                        studentFeeKey(termID, classInfo.classID, third),
                                                        classInfo.classID, third};
    // The second student gets 10 percent off, which the discount page shows later.
    const auto& second = classInfo.students[1].studentID;
    const CStudentDiscount::studentDiscount discount{.studentDiscountID =
                                                         studentFeeKey(termID, classInfo.classID, second),
                                                     .year = school.year,
                                                     .termID = termID,
                                                     .classID = classInfo.classID,
                                                     .studentID = second,
                                                     .type = CStudentDiscount::discountType::percentage,
                                                     .currency = L"US$",
                                                     .percentage = L"10",
                                                     .description = L"Sibling discount"};
    // Stops at the first insert that fails, so `error` belongs to that one and the rest are not
    // tried.
    require(CStreamFeeStructure::insertStreamFeeStructure(stream, error) &&
                CClassFeeStructure::insertClassFeeStructure(ofClass, error) &&
                CStudentFeeStructure::insertStudentFeeStructure(ofStudent, error) &&
                CStudentDiscount::insertStudentDiscount(discount, error),
            error);
}

// Stores a payment directly, without going through the client's pages. `student` is a position in
// the class list and is not checked, so the class must have that many students.
void pay(const SampleSchool& school, const CClass::classInfo& classInfo, int student, double amount)
{
    // The programme's id is taken from the brackets in the class's programme text. The amount is
    // written with six decimals, so 300 becomes 300.000000.
    CStudentPayments::studentPayment payment{.studentID = classInfo.students[student].studentID,
                                             .year = classInfo.classYear,
                                             .termID = school.termIDs[0],
                                             .programmeID = textInParentheses(classInfo.programme),
                                             .streamID = classInfo.stream,
                                             .classID = classInfo.classID,
                                             .description = L"School fees",
                                             .category = L"Student Fees",
                                             .amount = formatFixed(amount, 6),
                                             .currency = L"US$",
                                             .createdBy = L"admin"};
    // The insert hands back both numbers, but nothing here needs them.
    std::wstring number, receipt, error;
    require(CStudentPayments::insertStudentPayment(payment, number, receipt, error), error);
}

// Views and then edits a structure that must already exist for `holder`, and goes back to the page
// where it began. `level` goes into the menu text as it is, so it must be "Class" or "Student";
// anything but "Class" gets the student stop names.
void visitStructures(Tour& tour, const std::string& level, const std::string& holder)
{
    WindowDriver& user = tour.user;
    user.rightClick(holder).click("View " + level + " Fee Structure");
    tour.stop(level == "Class" ? "class" : "student");
    user.click(back).rightClick(holder).click("Edit " + level + " Fee Structure");
    tour.stop(level == "Class" ? "class-edit" : "student-edit");
    user.click(back);
}

const Tour::Family fees{[](Tour& tour) {
    WindowDriver& user = tour.user;
    const SampleSchool& school = tour.school;
    CClass::classInfo classInfo;
    std::wstring error;
    require(CClass::readClass(school.classIDs[0], classInfo, error), error);
    // Runs before the fee pages are opened, so that they find the structures in the database.
    setUpFees(school, classInfo);

    user.click("Admin").click("School").click("Stream Fee Structure");
    user.choose("Year", toNarrow(school.year)).choose("Term", toNarrow(school.termIDs[0])).select("Form 1");
    tour.stop("stream");
    user.rightClick("Form 1").click("Edit Fee Structure");
    tour.stop("stream-edit");
    // setUpFees fills the first term alone, so the second has no structure for Form 1 yet and a
    // new one can be added.
    user.click(back).choose("Term", toNarrow(school.termIDs[1])).select("Form 1");
    user.click("Click to add a new fee structure to the database");
    user.type("e.g. US$", "US$").type(byId(208), "2").type("e.g. Tuition", "Tuition").type("e.g. Levy", "Levy");
    user.type(byId(240), "900").type(byId(241), "75.25");
    tour.stop("stream-new");
    user.click(back).click(back).click(back);

    user.click("Fees").choose("Year", toNarrow(school.year)).choose("Term/Semester", toNarrow(school.termIDs[0]));
    user.select(toNarrow(school.classIDs[0]));
    // These are the fees that the client has worked out for the class just selected, so this can't
    // be read any earlier.
    const auto& students = tour.client.state().fees.combinedFees.students;
    require(students.size() > 3, L"The class has too few students");
    // The totals are the client's own, so the first student owes nothing and the second still owes
    // half. Positions are used in both lists alike, which needs the client to keep the class's
    // order.
    pay(school, classInfo, 0, students[0].totalFees);
    pay(school, classInfo, 1, students[1].totalFees / 2);
    pay(school, classInfo, 2, 300);
    // The payments did not pass through the client, so the class is left and selected again before
    // the stop shows them.
    user.select(toNarrow(school.classIDs[1])).select(toNarrow(school.classIDs[0]));
    user.select(toNarrow(classInfo.students[2].studentID));
    tour.stop("status");

    visitStructures(tour, "Class", toNarrow(school.classIDs[0]));
    const std::string third = toNarrow(classInfo.students[2].studentID);
    user.select(third);
    // Works for the third student because setUpFees gave that one a structure to view and edit.
    visitStructures(tour, "Student", third);

    // The fourth student has no structure, so there is one to add.
    const std::string fourth = toNarrow(classInfo.students[3].studentID);
    user.select(fourth).rightClick(fourth).click("Add Student Fee Structure");
    tour.stop("student-new");
    user.click(back);

    const std::string second = toNarrow(classInfo.students[1].studentID);
    user.select(second).rightClick(second).click("Student Discount");
    tour.stop("discount");
    // The second class has no structure of its own either, as setUpFees wrote one for the first
    // class. The sample school therefore needs at least two classes.
    user.click(back).select(toNarrow(school.classIDs[1])).rightClick(toNarrow(school.classIDs[1]));
    user.click("Add Class Fee Structure");
    tour.stop("class-new");
}};

} // namespace
