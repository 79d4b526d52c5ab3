#include "Trelna/tables/fees/instalments.h"

#include "platform/system/dates.h"
#include "platform/system/numbers.h"

#include <algorithm>

namespace {

std::wstring dueDateOf(const FeeStructure& fees, int instalment, int count)
{
    if (count == 1)
        return fees.termStart;
    const Date start = storedDate(fees.termStart);
    const long long termDays = std::max(0, daysBetween(start, storedDate(fees.termEnd)));
    return dateToText(addDays(start, static_cast<int>(termDays * instalment / count)));
}

} // namespace

double fixedFeeTotal(const FeeStructure& fees)
{
    double total = 0;
    for (const auto& item : fees.fixedFeeItems)
        total += toDouble(item.amount);
    return total;
}

std::vector<FeeStructure::paymentItem> buildInstalmentPlan(const FeeStructure& fees)
{
    const int count = fees.splitFixed || fees.chargePerCourse ? std::max(1, fees.split) : 1;
    const double share = fixedFeeTotal(fees) / (fees.splitFixed ? count : 1);
    const std::wstring shareText = formatFixed(share, 2) + (fees.chargePerCourse ? L" + ?" : L"");

    std::vector<FeeStructure::paymentItem> plan;
    for (int instalment = 0; instalment < count; ++instalment) {
        const bool hasShare = fees.splitFixed || instalment == 0;
        plan.push_back({.amount = hasShare ? share : 0,
                        .amountText = hasShare ? shareText : L"?",
                        .dueDate = dueDateOf(fees, instalment, count)});
    }
    return plan;
}

std::vector<FeeStructure::paymentItem> buildStudentInstalmentPlan(const FeeStructure& fees, double courseTotal)
{
    auto plan = buildInstalmentPlan(fees);
    const double courseShare = courseTotal / static_cast<double>(plan.size());
    for (auto& instalment : plan) {
        instalment.secondAmount = courseShare;
        instalment.amountText = formatFixed(instalment.amount + courseShare, 2);
    }
    return plan;
}
