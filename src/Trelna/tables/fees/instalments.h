#pragma once

#include <string>
#include <vector>

/// What the fee structures of streams, classes and students have in common: the fees of one term, and when they fall
/// due.
struct FeeStructure {
    struct fixedFeeItem {
        std::wstring description;
        std::wstring amount; ///< As typed.

        bool operator==(const fixedFeeItem&) const = default;
    };

    /// One instalment.
    struct paymentItem {
        double amount = 0;       ///< Its share of the fixed items, in whole cents.
        double secondAmount = 0; ///< Its share of the course charges, which only a student's own structure can know.
        std::wstring amountText;
        std::wstring dueDate;

        bool operator==(const paymentItem&) const = default;
    };

    std::wstring year;
    std::wstring termID;
    std::wstring currency;
    bool chargePerCourse = false; ///< Not stored: a reader sets it when the amount is not empty.
    std::wstring chargePerCourseAmount;
    std::vector<fixedFeeItem> fixedFeeItems;
    int split = 1;           ///< The number of instalments.
    bool splitFixed = false; ///< The fixed items are spread over all instalments, not due with the first.
    std::wstring termStart;  ///< With `termEnd`, the dates for which the instalments were planned.
    std::wstring termEnd;
    std::vector<paymentItem> paymentItems;

    bool operator==(const FeeStructure&) const = default;
};

/// To the cent. Negative amounts count as they are.
double fixedFeeTotal(const FeeStructure& fees);

/// The instalments, at equal steps from `termStart` towards `termEnd`. There are `split` of them, or one when there is
/// nothing to split. They are in whole cents and add up to the fixed items exactly: where the cents do not divide
/// evenly, the first instalments take one more. Course charges depend on the student, so the texts leave them open as
/// "?".
std::vector<FeeStructure::paymentItem> buildInstalmentPlan(const FeeStructure& fees);

/// The same for one student's own structure, which knows what the student's courses cost: that is spread evenly over
/// all instalments, and every text is a whole amount. Instalments that share the fixed items differ by a cent at most.
std::vector<FeeStructure::paymentItem> buildStudentInstalmentPlan(const FeeStructure& fees, double courseTotal);
