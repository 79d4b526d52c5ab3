/*
 * Checks how money amounts are rounded to cents, written as text and read back, and which typed
 * amounts keep to two decimals. The tables run every row through the same expectations, and a
 * failing row prints its own input.
 */
#include "Trelna/tables/fees/amounts.h"
#include "platform/system/text.h"

#include <gtest/gtest.h>

TEST(Amounts, AHalfCentRoundsAwayFromZeroWhateverTheDoubleHolds)
{
    const std::pair<double, const wchar_t*> cases[] = {
        {236.325, L"236.33"}, // 15 % of 1575.50, held as 236.32499999999998863...
        {744.975, L"744.98"}, {0.125, L"0.13"},   {-0.125, L"-0.13"}, {0.005, L"0.01"}, {-0.005, L"-0.01"},
        {0.0049, L"0.00"},    {-0.0001, L"0.00"}, {1.115, L"1.12"},   {2.675, L"2.68"}, {1e7 + 0.005, L"10000000.01"},
        {0.1 + 0.2, L"0.30"},
    };
    for (const auto& [amount, text] : cases) {
        EXPECT_EQ(moneyText(amount), text) << amount;
        EXPECT_EQ(roundedToCent(amount), toDouble(text)) << amount;
    }
    EXPECT_EQ(amountOf(L"744.975000"), 744.98);
    // Reading stops at the second point, so 12.5.3 counts as 12.5.
    EXPECT_EQ(amountOf(L"12.5.3"), 12.5);
    EXPECT_EQ(percentageOf(1575.50, 15), 236.33);
    // As doubles, 0.1 + 0.2 is slightly more than 0.3, so a bare subtraction would leave a tiny
    // negative remainder instead of 0.
    EXPECT_EQ(invoicePending(0.3, 0.1 + 0.2), 0);
    // Negative zero compares equal to 0, so the sign can be seen in the text alone.
    EXPECT_EQ(storedAmountText(invoicePending(450.10 + 120.20, 570.30)), L"0.000000") << "never -0.000000";
}

TEST(Amounts, ATypedAmountHasAtMostTwoDecimals)
{
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"744.975", false}, {L".125", false},  {L"1.500", false}, {L"744.97", true},
        {L"744.9", true},    {L"20", true},     {L"20.", true},    {L"", true},
        {L".", true},        {L"12.5.3", true}, {L" 3.14 ", true}, {L"3.14159", false},
    };
    for (const auto& [typed, whole] : cases)
        EXPECT_EQ(hasWholeCents(typed), whole) << toNarrow(typed);
}
