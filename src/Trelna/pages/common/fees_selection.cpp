/*
 * Reads the term, class and students from the controls of the Fees page, whichever page the action
 * runs on, and ties a save to the currency of the fees. Nothing is cached, so two calls may see
 * different choices. The readers of a single choice give an empty optional when the action must
 * stop, and the caller has to test for it.
 */
#include "Trelna/pages/common/fees_selection.h"

namespace {

wux::Page feesPage(const Action& action)
{
    return {action.page.window(), feesPageName};
}

} // namespace

std::optional<std::wstring> chosenFeesTerm(const Action& action)
{
    std::wstring termID = feesPage(action).comboText(feesControl::term);
    if (termID.empty())
        return action.refuse(L"Please select a term/semester");
    return termID;
}

std::optional<FeesChoice> chosenFeesClass(const Action& action)
{
    const auto termID = chosenFeesTerm(action);
    if (!termID)
        return std::nullopt;
    const auto rows = feesPage(action).selectedRows(feesControl::classList);
    if (rows.empty())
        return std::nullopt;
    // The list can hold several selected rows, and a row may have an empty ID. Both are refused
    // here, so `front()` below is the one definite class.
    if (rows.size() > 1 || rows.front().text(L"Class ID").empty())
        return action.refuse(L"Check to make sure a single Class is selected in the list");
    return FeesChoice{*termID, rows.front().text(L"Class ID")};
}

std::vector<wux::listviewRow> chosenFeesStudents(wux_raw& window)
{
    return wux::Page{window, feesPageName}.selectedRows(feesControl::studentList);
}

std::optional<wux::listviewRow> chosenFeesStudent(const Action& action)
{
    const auto rows = chosenFeesStudents(action.page.window());
    if (rows.empty())
        return std::nullopt;
    if (rows.size() > 1 || rows.front().text(L"Student ID").empty())
        return action.refuse(L"Check to make sure a single Student is selected in the list");
    return rows.front();
}

Parents inFeesCurrency(const FeeStatus& fees, const std::wstring& termID, const std::wstring& stream,
                       const std::wstring& doAgain)
{
    const std::wstring& currency = fees.streamFees.currency;
    // With no currency or no stream there is nothing to hold the save to, so it gets no parent
    // from here.
    if (currency.empty() || stream.empty())
        return {};
    Parent parent = CStreamFeeStructure::inCurrency(termID, stream, currency);
    // Worded for a changed currency, since the structure itself may still exist.
    parent.gone = L"Another user stored the Fee Structure of Stream " + stream +
                  L" anew meanwhile, in another currency than " + currency + L". Nothing is saved: please " + doAgain +
                  L" again from the Fees page.";
    return {std::move(parent)};
}
