#include "Trelna/tables/fees/instalments.h"

#include "Trelna/tables/fees/amounts.h"
#include "platform/system/dates.h"

#include <algorithm>
#include <cmath>

namespace {

std::wstring dueDateOf(const FeeStructure& fees, int instalment, int count)
{
    if (count == 1)
        return fees.termStart;
    const Date start = storedDate(fees.termStart);
    const long long termDays = std::max(0, daysBetween(start, storedDate(fees.termEnd)));
    return dateToText(addDays(start, static_cast<int>(termDays * instalment / count)));
}

/// An amount in `count` shares of whole cents that add up to it: the first shares take a cent more where the cents
/// do not divide evenly, so 80.00 in three is 26.67, 26.67 and 26.66.
std::vector<double> sharesOf(double amount, int count)
{
    const long long cents = std::llround(roundedToCent(amount) * 100);
    const long long share = cents / count, left = cents % count;
    std::vector<double> shares;
    for (long long instalment = 0; instalment < count; ++instalment) {
        const long long extra = instalment < std::abs(left) ? (left < 0 ? -1 : 1) : 0;
        shares.push_back(static_cast<double>(share + extra) / 100);
    }
    return shares;
}

} // namespace

double fixedFeeTotal(const FeeStructure& fees)
{
    double total = 0;
    for (const auto& item : fees.fixedFeeItems)
        total = addedCents(total, amountOf(item.amount));
    return total;
}

std::vector<FeeStructure::paymentItem> buildInstalmentPlan(const FeeStructure& fees)
{
    const int count = fees.splitFixed || fees.chargePerCourse ? std::max(1, fees.split) : 1;
    const std::vector<double> shares = sharesOf(fixedFeeTotal(fees), fees.splitFixed ? count : 1);
    const std::wstring open = fees.chargePerCourse ? L" + ?" : L"";

    std::vector<FeeStructure::paymentItem> plan;
    for (int instalment = 0; instalment < count; ++instalment) {
        const bool hasShare = fees.splitFixed || instalment == 0;
        const double share = hasShare ? shares[fees.splitFixed ? instalment : 0] : 0;
        plan.push_back({.amount = share,
                        .amountText = hasShare ? moneyText(share) + open : L"?",
                        .dueDate = dueDateOf(fees, instalment, count)});
    }
    return plan;
}

std::vector<FeeStructure::paymentItem> buildStudentInstalmentPlan(const FeeStructure& fees, double courseTotal)
{
    auto plan = buildInstalmentPlan(fees);
    const int count = static_cast<int>(plan.size());
    // Where the fixed items are spread too, the instalments as a whole are shared out, so that they differ by a cent
    // at most; the course charges are what is left of each once its fixed share is taken.
    const std::vector<double> wholes = sharesOf(addedCents(fixedFeeTotal(fees), courseTotal), count);
    const std::vector<double> courseShares = sharesOf(courseTotal, count);
    for (int instalment = 0; instalment < count; ++instalment) {
        auto& item = plan[instalment];
        item.secondAmount =
            fees.splitFixed ? roundedToCent(wholes[instalment] - item.amount) : courseShares[instalment];
        item.amountText = moneyText(item.amount + item.secondAmount);
    }
    return plan;
}
