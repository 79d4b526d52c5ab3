#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/reports/results/fees/fee_status.h"

// The Fees page owns the choice of term, class and students. The pages that it opens, those of the fee structures and
// discounts and those of payments and invoices, read that choice from its controls at the moment they act.

inline const std::wstring feesPageName = L"Fees";

namespace feesControl {
constexpr int term = 23007;
constexpr int classList = 23009;
constexpr int studentList = 23017;
} // namespace feesControl

/// The term and the one class chosen on the Fees page.
struct FeesChoice {
    std::wstring termID;
    std::wstring classID;
};

/// The term, or "Please select a term/semester" under the action's title.
std::optional<std::wstring> chosenFeesTerm(const Action& action);

/// The term and the class. With no class selected there is none and the user hears nothing; with several, "Check to
/// make sure a single Class is selected in the list".
std::optional<FeesChoice> chosenFeesClass(const Action& action);

/// What a save in the currency that the Fees page computed the class's fees in rests on: the stream's structure while
/// it is still in that currency, as the save is written, so that no discount or payment is stored in a currency that
/// the fees no longer have. The refusal asks to `doAgain`. Nothing where the stream has no structure.
Parents inFeesCurrency(const FeeStatus& fees, const std::wstring& termID, const std::wstring& stream,
                       const std::wstring& doAgain);

/// The selected rows of the student list, with their "Name", "Surname", "Student ID" and "Courses" cells.
std::vector<wux::listviewRow> chosenFeesStudents(wux_raw& window);

/// The one selected student's row. With none there is none and the user hears nothing; with several, or one without
/// a Student ID, "Check to make sure a single Student is selected in the list".
std::optional<wux::listviewRow> chosenFeesStudent(const Action& action);
