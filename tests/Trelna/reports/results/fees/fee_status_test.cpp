/*
 * Checks how fee structures, discounts and payments turn into what each student owes, on records
 * built in memory without a server. The fixture's constructor fills in the class, the set helpers
 * add structures, discounts and payments to the shared records, and computeFeeStatus turns these
 * into the shared status, which student() reads. The helpers must therefore run before the
 * computation, and a changed record has no effect until the next one. Some tests compare plain
 * doubles, others the amounts as they are displayed, in whole cents. The last tests call
 * settleFees and combineFeeSummaries directly.
 */
#include "Trelna/reports/results/fees/fee_status.h"
#include "platform/system/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

namespace {

using Discount = CStudentDiscount::studentDiscount;

// An empty charge leaves the charge per course switched off, so structure({}) charges nothing but
// still has a currency, which is what the currency cases below need.
FeeStructure structure(std::vector<FeeStructure::fixedFeeItem> items, std::wstring charge = {})
{
    FeeStructure fees;
    fees.currency = L"US$";
    fees.fixedFeeItems = std::move(items);
    // Set before the next line moves the text away, since a moved-from string has no dependable
    // content.
    fees.chargePerCourse = !charge.empty();
    fees.chargePerCourseAmount = std::move(charge);
    return fees;
}

/// Three students in a class of two courses; Banda also takes an optional one.
class FeeStatusTest : public testing::Test {
protected:
    FeeStatusTest()
    {
        records.termID = L"T1";
        records.classInfo.classID = L"F1A";
        records.classInfo.students = {{L"S1", L"Ann", L"Banda"}, {L"S2", L"Ben", L"Chola"}, {L"S3", L"Cy", L"Daka"}};
        // These two courses count for all three students and Art for S1 alone, so a charge of 50
        // per course comes to 150 for S1 and 100 each for S2 and S3.
        records.classInfo.courses = {{L"Maths (M)"}, {L"English (E)"}};
        records.classInfo.studentCourses = {{{L"Art (A)"}, {{L"S1", L"Ann", L"Banda"}}}};
    }

    void setStream(FeeStructure fees) { records.structures.streamFees = {{fees}}; }
    void setClass(FeeStructure fees) { records.structures.classFees = {{fees}}; }
    void setStudent(const std::wstring& studentID, FeeStructure fees)
    {
        records.structures.studentFees[studentID] = {{fees}};
    }

    // Builds the key from the term and class that the constructor stored, and takes US$ where the
    // test names no currency, so a test names one just to provoke a mismatch. A second call for
    // the same student replaces the first.
    void setDiscount(const std::wstring& studentID, Discount discount)
    {
        discount.studentDiscountID = studentFeeKey(L"T1", L"F1A", studentID);
        if (discount.currency.empty())
            discount.currency = L"US$";
        records.discounts[studentID] = discount;
    }

    // Appends a total instead of adding to an earlier one, so that a student can have totals in
    // two currencies.
    void setPaid(const std::wstring& studentID, double amount, const std::wstring& currency = L"US$")
    {
        records.payments[studentID].push_back({currency, amount});
    }

    // The result of find is dereferenced unchecked, so the student must be in the combined fees of
    // the last successful computation.
    const studentFeeSummary& student(const std::wstring& studentID) const
    {
        return *status.combinedFees.find(studentID);
    }

    /// Pays each instalment of the plan as its text shows it, as the payments' reader adds them up.
    void payAsShown(const std::wstring& studentID, const std::vector<FeeStructure::paymentItem>& plan)
    {
        auto& totals = records.payments[studentID];
        // The first call opens a US$ total at zero and later calls add to it, so two plans paid by
        // one student end up in a single total.
        if (totals.empty())
            totals.emplace_back(L"US$", 0);
        // Reads back the displayed text, not an exact share of the fees. Three instalments shown
        // as 333.33 would leave 0.01 of 1000.00 unpaid, and the student would not count as
        // settled.
        for (const auto& instalment : plan)
            totals.front().second = addedCents(totals.front().second, toDouble(instalment.amountText));
    }

    FeeRecords records;
    FeeStatus status;
    std::wstring error;
};

TEST_F(FeeStatusTest, AddsTheLevelsTakesDiscountsOffAndSettlesEachStudent)
{
    setStream(structure({{L"Tuition", L"1000"}, {L"Levy", L"200"}}, L"50"));
    setClass(structure({{L"Trip", L"100"}}));
    setStudent(L"S2", structure({{L"Boarding", L"300"}}));
    setDiscount(L"S1", {.type = CStudentDiscount::discountType::percentage,
                        .percentage = L"10",
                        .discountClassFees = false,
                        .description = L"Sibling"});
    setDiscount(L"S3", {.type = CStudentDiscount::discountType::fixed, .fixedAmount = L"150", .description = L"Staff"});
    setPaid(L"S1", 500);
    setPaid(L"S2", 1700);
    // The euros are left out of the sums: S2 still owes exactly 0, and the paid total below is 500
    // + 1700 = 2200.
    setPaid(L"S2", 99, L"EUR");
    ASSERT_TRUE(computeFeeStatus(records, status, error)) << error;

    // S1: stream 1200 + 3 courses x 50, less 10% of that; class 100. S3: 1200 + 100 + 100 less 150.
    EXPECT_DOUBLE_EQ(student(L"S1").grossTotal, 1450);
    EXPECT_DOUBLE_EQ(student(L"S1").totalFees, 1450 - 135);
    EXPECT_DOUBLE_EQ(student(L"S1").owed, 815);
    // S2 is charged 1200 + 2 courses x 50 + 100 for the class + 300 from the own structure, which
    // is just what was paid in US$.
    EXPECT_DOUBLE_EQ(student(L"S2").totalFees, 1700);
    EXPECT_DOUBLE_EQ(student(L"S2").owed, 0);
    EXPECT_DOUBLE_EQ(student(L"S3").totalFees, 1250);
    EXPECT_DOUBLE_EQ(student(L"S3").owed, 1250);
    EXPECT_EQ(paymentStatus(student(L"S1")), L"partial");
    EXPECT_EQ(paymentStatus(student(L"S2")), L"paid");
    EXPECT_EQ(paymentStatus(student(L"S3")), L"not paid");

    EXPECT_DOUBLE_EQ(status.combinedFees.expectedTotal, 1315 + 1700 + 1250);
    EXPECT_DOUBLE_EQ(status.combinedFees.paidTotal, 2200);
    // S2 adds 0 here. The 4265 expected less the 2200 paid gives the same 2065.
    EXPECT_DOUBLE_EQ(status.combinedFees.owedTotal, 815 + 1250);
    EXPECT_EQ(status.combinedFees.currency, L"US$");
    // Each level keeps its own gross figures from before the discount: 1350 and 100 make up S1's
    // combined 1450.
    EXPECT_DOUBLE_EQ(status.streamFees.find(L"S1")->grossTotal, 1350);
    EXPECT_DOUBLE_EQ(status.classFees.find(L"S1")->grossTotal, 100);

    // The percentage discount stands under the stream's heading, after its charges, because it is
    // taken off that level. The lines add up to what S1 is charged: 1000 + 200 + 150 - 135 + 100 =
    // 1315.
    EXPECT_THAT(student(L"S1").items,
                ElementsAre(CInvoice::paymentItem{L"Stream Fees", L"US$", L"Tuition", 1, 1000, 1000},
                            CInvoice::paymentItem{L"Stream Fees", L"US$", L"Levy", 1, 200, 200},
                            CInvoice::paymentItem{L"Stream Fees", L"US$", L"Stream Course Fee", 3, 50, 150},
                            CInvoice::paymentItem{L"Stream Fees", L"US$", L"Sibling", 1, -135, -135},
                            CInvoice::paymentItem{L"Class Fees", L"US$", L"Trip", 1, 100, 100}));
    // A fixed discount comes off the combined fees, so it follows the lines of both levels under a
    // heading of its own.
    EXPECT_EQ(student(L"S3").items.back(), (CInvoice::paymentItem{L"Fixed Discount", L"US$", L"Staff", 1, -150, -150}));
}

/// A figure as the Fees page and the invoices show it, in cents.
long long shown(double amount)
{
    // Rounds because cutting off would lose cents: 4.35 * 100 is 434.99999999999994 as a double
    // and would become 434.
    return std::llround(toDouble(moneyText(amount)) * 100);
}

/// Whatever a reader adds up of what is shown, he finds the total shown beside it.
void expectShownFiguresAddUp(const classFeeSummary& fees)
{
    // Summed as whole cents, so the additions are exact and a gap of one cent is a real one.
    long long expected = 0, paid = 0, owed = 0, overpaid = 0;
    for (const auto& student : fees.students) {
        long long lines = 0;
        for (const auto& item : student.items)
            lines += shown(item.amount);
        EXPECT_EQ(lines, shown(student.totalFees)) << toNarrow(student.studentId) << ": the invoice's lines";
        EXPECT_EQ(shown(student.paid) + shown(student.owed) - shown(student.overpayment), shown(student.totalFees))
            << toNarrow(student.studentId);
        // There is no term for an overpayment here, so for an overpaid student this holds only if
        // invoicePending goes below zero.
        EXPECT_EQ(shown(student.totalFees) - shown(student.paid),
                  shown(invoicePending(student.totalFees, student.paid)))
            << toNarrow(student.studentId) << ": the invoice's totals";
        expected += shown(student.totalFees);
        paid += shown(student.paid);
        owed += shown(student.owed);
        overpaid += shown(student.overpayment);
    }
    // Adding unrounded amounts and rounding once at the end can miss the sum of the displayed
    // figures by a cent, which these four comparisons would show.
    EXPECT_EQ(expected, shown(fees.expectedTotal));
    EXPECT_EQ(paid, shown(fees.paidTotal));
    EXPECT_EQ(owed, shown(fees.owedTotal));
    EXPECT_EQ(overpaid, shown(fees.overpaymentTotal));
}

TEST_F(FeeStatusTest, APercentageDiscountIsMadeInWholeCentsSoThatEveryFigureAddsUp)
{
    setStream(structure({{L"Tuition", L"1200.00"}, {L"Books", L"150.50"}, {L"Sports", L"225.00"}}));
    setClass(structure({{L"Trip", L"80.00"}}));
    // 15% of 1575.50 is 236.325, which is made 236.33, so S1 and S2 are charged 1575.50 - 236.33 +
    // 80.00 = 1419.17 each. S3 has no discount and is charged 1655.50.
    for (const auto* id : {L"S1", L"S2"})
        setDiscount(id, {.type = CStudentDiscount::discountType::percentage,
                         .percentage = L"15",
                         .discountClassFees = false,
                         .description = L"Bursary"});
    // A payment that an earlier release stored as typed, with three decimals.
    setPaid(L"S3", 744.975);
    ASSERT_TRUE(computeFeeStatus(records, status, error)) << error;

    std::vector<std::wstring> lines;
    for (const auto& item : student(L"S1").items)
        lines.push_back(moneyText(item.amount));
    EXPECT_THAT(lines, ElementsAre(L"1200.00", L"150.50", L"225.00", L"-236.33", L"80.00"));
    EXPECT_EQ(moneyText(student(L"S1").totalFees), L"1419.17");
    // This is 2 x 1419.17 + 1655.50. With the discount left at 236.325 it would come to 4493.85
    // instead.
    EXPECT_EQ(moneyText(status.combinedFees.expectedTotal), L"4493.84");
    // The stored 744.975 is rounded before it is subtracted: 1655.50 - 744.98 = 910.52.
    // Subtracting it as stored would leave 910.525, which cannot be shown in whole cents.
    EXPECT_EQ(moneyText(student(L"S3").paid), L"744.98");
    EXPECT_EQ(moneyText(student(L"S3").owed), L"910.52");
    expectShownFiguresAddUp(status.combinedFees);
}

TEST_F(FeeStatusTest, PayingEachInstalmentAsShownSettlesTheFees)
{
    // None of these totals divides into three equal amounts of whole cents, so the plan has to
    // place the odd cents somewhere.
    for (const auto* total : {L"80.00", L"1000.00", L"100.01"}) {
        // payAsShown adds to what is already there, so payments kept from the previous total would
        // make the next one overpaid.
        records.payments.clear();
        records.structures.studentFees.clear();
        auto fees = structure({{L"Tuition", total}});
        fees.split = 3;
        fees.splitFixed = true;
        setStream(fees);
        payAsShown(L"S1", buildInstalmentPlan(fees));
        // A student's own plan splits his courses too: Banda takes three at 10.01.
        auto own = structure({{L"Boarding", L"500.00"}}, L"10.01");
        own.split = 3;
        own.splitFixed = true;
        setStudent(L"S2", own);
        payAsShown(L"S2", buildInstalmentPlan(fees));
        // S2 takes the two class courses, so 2 x 10.01 = 20.02 is split together with the 500.00,
        // for 520.02 in all. The stream's plan is paid just before, because S2 is charged both.
        payAsShown(L"S2", buildStudentInstalmentPlan(own, 2 * 10.01));
        ASSERT_TRUE(computeFeeStatus(records, status, error)) << error;

        for (const auto* id : {L"S1", L"S2"}) {
            EXPECT_EQ(paymentStatus(student(id)), L"paid") << toNarrow(total) << " " << toNarrow(id);
            EXPECT_EQ(moneyText(student(id).owed), L"0.00") << toNarrow(total) << " " << toNarrow(id);
            // Compared exactly, so even a fraction of a cent left over from the additions would
            // fail.
            EXPECT_EQ(student(id).overpayment, 0) << toNarrow(total) << " " << toNarrow(id);
        }
        expectShownFiguresAddUp(status.combinedFees);
    }
}

TEST_F(FeeStatusTest, AClassStructureWithoutAStreamStructureStillCharges)
{
    setClass(structure({{L"Trip", L"100"}}));
    ASSERT_TRUE(computeFeeStatus(records, status, error)) << error;
    // The stream level has no students at all, yet the combined fees still list the three of them
    // at 100 each.
    EXPECT_THAT(status.streamFees.students, IsEmpty());
    ASSERT_EQ(status.combinedFees.students.size(), 3U);
    EXPECT_DOUBLE_EQ(status.combinedFees.expectedTotal, 300);
}

TEST_F(FeeStatusTest, WhatIsPaidToTheCentIsPaidAndAFullDiscountOwesNothing)
{
    // Doubles hold neither of these amounts exactly, so their sum need not equal 570.30 to the
    // last digit. The exact comparisons with 0 below pass only if the result is brought to whole
    // cents.
    setStream(structure({{L"Tuition", L"450.10"}, {L"Levy", L"120.20"}}));
    setPaid(L"S1", 570.30);
    setPaid(L"S2", 570.29);
    // The discount equals the whole charge, so S3 counts as paid without having paid anything.
    setDiscount(L"S3", {.type = CStudentDiscount::discountType::fixed, .fixedAmount = L"570.30"});
    ASSERT_TRUE(computeFeeStatus(records, status, error)) << error;

    for (const auto* id : {L"S1", L"S3"}) {
        EXPECT_EQ(student(id).owed, 0) << id;
        EXPECT_EQ(student(id).overpayment, 0) << id;
        EXPECT_EQ(paymentStatus(student(id)), L"paid") << id;
    }
    // S2 is one cent short. The difference of two doubles is not exactly 0.01, hence the
    // tolerance.
    EXPECT_NEAR(student(L"S2").owed, 0.01, 1e-9);
    EXPECT_EQ(paymentStatus(student(L"S2")), L"partial");
}

TEST_F(FeeStatusTest, NegativeAmountsChargeNothingExceptInAStudentsOwnStructure)
{
    setStream(structure({{L"Tuition", L"100"}, {L"Refund", L"-30"}}, L"-5"));
    setStudent(L"S1", structure({{L"Bursary", L"-40"}}));
    ASSERT_TRUE(computeFeeStatus(records, status, error)) << error;
    // The refund and the charge of -5 per course take nothing off the 100, though the refund keeps
    // its line with -30. S1's own -40 does count, which gives 60.
    EXPECT_DOUBLE_EQ(student(L"S2").totalFees, 100);
    EXPECT_DOUBLE_EQ(student(L"S2").items[1].amount, -30);
    EXPECT_DOUBLE_EQ(student(L"S1").totalFees, 60);
}

TEST_F(FeeStatusTest, FailuresEndTheRunAndKeepTheLastResult)
{
    setStream(structure({{L"Tuition", L"100"}}));
    ASSERT_TRUE(computeFeeStatus(records, status, error));
    const FeeStatus last = status;

    struct Case {
        const char* name;
        std::function<void()> change;
        std::wstring message;
        // Names the level whose computation fails in this case. Where it is null, the test
        // compares just the combined fees.
        classFeeSummary FeeStatus::*failedLevel = nullptr; ///< Kept as it was, not half computed.
    };
    const Case cases[]{
        {"no structure", [&] { records.structures.streamFees.reset(); },
         L"Neither the Stream nor the Class Fee Structure is defined for the selected Class."},
        {"class in another currency",
         [&] {
             // A structure without items is enough, as the currencies are compared even when
             // nothing is charged.
             auto fees = structure({});
             fees.currency = L"EUR";
             setClass(fees);
         },
         L"Incompatible fee structures"},
        {"discount in another currency, even of no kind", [&] { setDiscount(L"S2", {.currency = L"EUR"}); },
         L"The currency in the Student Discount Structure does not match that of the Stream Fee Structure",
         &FeeStatus::streamFees},
        {"students in two currencies",
         [&] {
             auto fees = structure({});
             fees.currency = L"EUR";
             setStudent(L"S1", structure({}));
             setStudent(L"S2", fees);
         },
         L"Incompatible fee structures", &FeeStatus::studentFees},
    };
    for (const Case& failure : cases) {
        // Each case changes the shared records through its lambda. Putting them back at the end of
        // the round leaves the next case with just its own fault.
        const FeeRecords kept = records;
        failure.change();
        EXPECT_FALSE(computeFeeStatus(records, status, error)) << failure.name;
        EXPECT_EQ(error, failure.message) << failure.name;
        EXPECT_EQ(status.combinedFees, last.combinedFees) << failure.name;
        if (failure.failedLevel) {
            EXPECT_EQ(status.*failure.failedLevel, last.*failure.failedLevel) << failure.name;
        }
        records = kept;
    }
}

TEST_F(FeeStatusTest, SettlingRefusesADiscountInAnotherCurrency)
{
    setStream(structure({{L"Tuition", L"100"}}));
    classFeeSummary fees;
    ASSERT_TRUE(computeLevelFees(FeeLevel::stream, records, fees, error));
    // Added after the stream level was computed, so that settleFees is the one to meet the
    // mismatch. Present earlier, it would have stopped the computation of the level, which words
    // its error differently.
    setDiscount(L"S2", {.currency = L"EUR"});
    EXPECT_FALSE(settleFees(records, fees, error));
    EXPECT_EQ(error, L"The currency in the Student Discount Structure does not match that of the other fee structures");
}

TEST(CombineFeeSummaries, KeepsOnlyTheStudentsOfTheFirstThatHaveAPartner)
{
    const classFeeSummary first{
        {{.studentId = L"A", .grossTotal = 10, .totalFees = 10}, {.studentId = L"B"}}, 10, 10, 0, 0, 0, L"K"};
    // A is in both lists and gets 10 + 4 = 14, while B and C are each in one and drop out. The
    // empty currency does not clash with K, which the result takes over.
    const classFeeSummary second{
        {{.studentId = L"C"}, {.studentId = L"A", .grossTotal = 5, .totalFees = 4}}, 5, 4, 0, 0, 0, L""};
    classFeeSummary result;
    std::wstring error;
    ASSERT_TRUE(combineFeeSummaries(first, second, result, error));
    EXPECT_THAT(result.students, ElementsAre(Field(&studentFeeSummary::totalFees, 14)));
    EXPECT_EQ(result.currency, L"K");
    EXPECT_DOUBLE_EQ(result.expectedTotal, 14);

    // An empty first summary is the exception to the rule above: the second comes through whole,
    // though none of its students has a partner.
    ASSERT_TRUE(combineFeeSummaries({}, first, result, error));
    EXPECT_EQ(result, first);
}

} // namespace
