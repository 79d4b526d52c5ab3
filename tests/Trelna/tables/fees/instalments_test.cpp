/*
 * Checks how fees are cut into dated instalments, for a fee structure alone and together with the
 * cost of a student's courses. The fixed items are added up, shared out in whole cents according
 * to the split and its switches, and given due dates spread evenly over the term. A question mark
 * in the text stands for course costs that are not known until a student's plan is built.
 */
#include "Trelna/tables/fees/instalments.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"

#include <gmock/gmock.h>

#include <cmath>

using testing::ElementsAre;
using testing::Field;

namespace {

using Instalment = FeeStructure::paymentItem;

// The items add up to 300: the number at the start of each text counts and the words after it do
// not, so 350.5 - 50.5 + 0 for the one without a number.
FeeStructure feesOf300(int split, bool splitFixed, bool chargePerCourse)
{
    return {.chargePerCourse = chargePerCourse,
            .fixedFeeItems = {{L"Tuition", L"350.5 a term"}, {L"Refund", L"-50.5"}, {L"Trip", L"free"}},
            .split = split,
            .splitFixed = splitFixed,
            .termStart = L"5-Jan-2015",
            .termEnd = L"27-Mar-2015"};
}

} // namespace

TEST(Instalments, FollowTheTwoSwitches)
{
    // Paid at once, the fees fall due on the term's start as it was typed, 5-Jan-2015, whereas
    // divided plans write the day with two digits.
    const std::vector<Instalment> allAtOnce{{300, 0, L"300.00", L"5-Jan-2015"}};
    // The term runs 81 days. In four parts that is 20.25 days each, cut to whole days from the
    // start: 0, 20, 40 and 60, the last on 6 March. If the fixed fees are not split but courses
    // are charged, the first instalment carries all 300 and the later ones just the courses. A
    // split below 1 means paying at once.
    const std::pair<FeeStructure, std::vector<Instalment>> cases[] = {
        {feesOf300(4, true, false),
         {{75, 0, L"75.00", L"05-Jan-2015"},
          {75, 0, L"75.00", L"25-Jan-2015"},
          {75, 0, L"75.00", L"14-Feb-2015"},
          {75, 0, L"75.00", L"06-Mar-2015"}}},
        {feesOf300(2, true, true), {{150, 0, L"150.00 + ?", L"05-Jan-2015"}, {150, 0, L"150.00 + ?", L"14-Feb-2015"}}},
        {feesOf300(3, false, true),
         {{300, 0, L"300.00 + ?", L"05-Jan-2015"}, {0, 0, L"?", L"01-Feb-2015"}, {0, 0, L"?", L"28-Feb-2015"}}},
        {feesOf300(3, false, false), allAtOnce},
        {feesOf300(0, true, false), allAtOnce},
        {feesOf300(-2, true, false), allAtOnce},
    };
    for (const auto& [fees, plan] : cases)
        EXPECT_EQ(buildInstalmentPlan(fees), plan) << fees.split << fees.splitFixed << fees.chargePerCourse;
}

TEST(Instalments, AreWholeCentsThatAddUpAndFallDueOnWholeDays)
{
    // 10000 cents in three parts are 3333 each with one left over, which the first takes. The 11
    // days give offsets of 3.67 and 7.33, cut to 3 and 7.
    const auto plan = buildInstalmentPlan({.fixedFeeItems = {{L"Tuition", L"100"}},
                                           .split = 3,
                                           .splitFixed = true,
                                           .termStart = L"01-Sep-2021",
                                           .termEnd = L"12-Sep-2021"});
    EXPECT_THAT(plan, ElementsAre(Instalment{33.34, 0, L"33.34", L"01-Sep-2021"},
                                  Instalment{33.33, 0, L"33.33", L"04-Sep-2021"},
                                  Instalment{33.33, 0, L"33.33", L"08-Sep-2021"}));

    // The first instalments take the cents that do not divide evenly.
    const std::pair<const wchar_t*, std::vector<std::wstring>> cases[] = {
        {L"80.00", {L"26.67", L"26.67", L"26.66"}},   {L"1000.00", {L"333.34", L"333.33", L"333.33"}},
        {L"-100", {L"-33.34", L"-33.33", L"-33.33"}}, {L"0.02", {L"0.01", L"0.01", L"0.00"}},
        {L"90", {L"30.00", L"30.00", L"30.00"}},
    };
    for (const auto& [total, texts] : cases) {
        std::vector<std::wstring> shown;
        // The sum is kept in whole cents, so rounding errors of doubles can neither hide nor fake
        // a lost cent.
        long long cents = 0;
        for (const auto& instalment :
             buildInstalmentPlan({.fixedFeeItems = {{L"Fees", total}}, .split = 3, .splitFixed = true})) {
            shown.push_back(instalment.amountText);
            cents += std::llround(instalment.amount * 100);
        }
        EXPECT_EQ(shown, texts) << toNarrow(total);
        EXPECT_EQ(cents, std::llround(toDouble(total) * 100)) << toNarrow(total);
    }
}

TEST(Instalments, OfATermWithoutLengthAreAllDueAtItsStart)
{
    FeeStructure fees{.chargePerCourse = true, .split = 2};
    EXPECT_THAT(buildInstalmentPlan(fees),
                ElementsAre(Instalment{0, 0, L"0.00 + ?", L"31-Dec--2"}, Instalment{0, 0, L"?", L"31-Dec--2"}));

    fees.termStart = L"01-Sep-2021";
    // The end lies before the start, so the term has no length to spread over, and even the last
    // instalment is due at the start rather than before it.
    fees.termEnd = L"01-Jan-2021";
    EXPECT_EQ(buildInstalmentPlan(fees).back().dueDate, L"01-Sep-2021");
}

TEST(Instalments, OfAStudentSpreadTheCostOfHisCoursesOverAll)
{
    FeeStructure fees{.chargePerCourse = true,
                      .fixedFeeItems = {{L"Tuition", L"100"}, {L"Levy", L"50"}},
                      .split = 3,
                      .termStart = L"01-Jan-2024",
                      .termEnd = L"31-Mar-2024"};
    // Courses are shared over all instalments, 120 / 3 = 40, even while the fixed 150 falls on the
    // first. The term's 90 days give steps of 30, and as 2024 is a leap year the third date is 1
    // March.
    EXPECT_THAT(buildStudentInstalmentPlan(fees, 6 * 20),
                ElementsAre(Instalment{150, 40, L"190.00", L"01-Jan-2024"}, Instalment{0, 40, L"40.00", L"31-Jan-2024"},
                            Instalment{0, 40, L"40.00", L"01-Mar-2024"}));
    fees.splitFixed = true;
    EXPECT_THAT(buildStudentInstalmentPlan(fees, 6 * 20),
                ElementsAre(Instalment{50, 40, L"90.00", L"01-Jan-2024"}, Instalment{50, 40, L"90.00", L"31-Jan-2024"},
                            Instalment{50, 40, L"90.00", L"01-Mar-2024"}));

    // Each part adds up to what it shares out, and the instalments differ by a cent at most.
    fees.fixedFeeItems = {{L"Tuition", L"80.00"}};
    // 80.00 leaves two spare cents, which go to the first two instalments. The spare cent of
    // 100.00 goes to the third, so that each comes to 60.00 instead of the first being a cent or
    // two dearer.
    EXPECT_THAT(buildStudentInstalmentPlan(fees, 100), ElementsAre(Instalment{26.67, 33.33, L"60.00", L"01-Jan-2024"},
                                                                   Instalment{26.67, 33.33, L"60.00", L"31-Jan-2024"},
                                                                   Instalment{26.66, 33.34, L"60.00", L"01-Mar-2024"}));
    // The total of 180.01 cannot be divided evenly, and the odd cent falls on the first
    // instalment.
    EXPECT_THAT(buildStudentInstalmentPlan(fees, 100.01),
                ElementsAre(Field(&Instalment::amountText, L"60.01"), Field(&Instalment::amountText, L"60.00"),
                            Field(&Instalment::amountText, L"60.00")));
    fees.splitFixed = false;
    // With the fixed fees undivided, there are no uneven shares to balance, so the first
    // instalment takes the courses' spare cent: 33.34 + 80 = 113.34.
    EXPECT_THAT(buildStudentInstalmentPlan(fees, 100), ElementsAre(Instalment{80, 33.34, L"113.34", L"01-Jan-2024"},
                                                                   Instalment{0, 33.33, L"33.33", L"31-Jan-2024"},
                                                                   Instalment{0, 33.33, L"33.33", L"01-Mar-2024"}));
}
