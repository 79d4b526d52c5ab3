#pragma once

#include "Trelna/reports/documents/fees/fee_layout.h"
#include "Trelna/tables/fees/payments.h"
#include "Trelna/tables/fees/receipts.h"

/// The receipt of one payment: for whom, by whom and when on the first page, then the payment in a ruled box, then
/// what was paid and, if the receipt is to show it, what is still owed.
class ReceiptLayout final : public FeeLayout {
public:
    /// The records must outlive it. `studentName` is the student's first names and surname; an empty `pendingText`
    /// leaves out what is owed.
    ReceiptLayout(const Letterhead& letterhead, const CStudentPayments::studentPayment& payment,
                  const CReceipts::receipt& receipt, std::wstring studentName, std::wstring pendingText,
                  std::wstring itemsFootnote, std::wstring footerNote);

private:
    double writeFirstPageBlock(const PageFrame& frame, double top) const override;
    bool writeItems(const PageFrame& frame, XRECT& area, std::size_t& next) const override;
    bool writeTotals(const PageFrame& frame, const XRECT& area) const override;

    const CStudentPayments::studentPayment& payment;
    const CReceipts::receipt& receipt;
    const std::wstring studentName;
    const std::wstring pendingText;
};

/// "Receipt 000123": its print job, and its preview pages.
std::wstring receiptDocumentName(const CReceipts::receipt& receipt);
