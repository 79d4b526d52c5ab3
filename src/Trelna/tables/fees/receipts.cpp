/*
 * Stores receipts under the number after the largest one stored, either in a request of their own
 * or through a statement that a payment's transaction runs, and reads them back by number.
 */
#include "Trelna/tables/fees/receipts.h"

#include "Trelna/tables/fees/storage.h"

namespace {

using Receipt = CReceipts::receipt;

void setStatus(Receipt& receipt, const std::wstring& word)
{
    using enum CReceipts::receiptStatus;
    // Any other word reads as unknown and does not fail the read.
    receipt.status = word == L"Made" ? made : word == L"Issued" ? issued : word == L"Deleted" ? deleted : unknown;
}

const Table<Receipt> receiptTable{
    "Receipts",
    "01",
    {
        key("ReceiptID", &Receipt::receiptID),
        required("PaymentID", &Receipt::paymentID),
        required("PaymentType", &Receipt::paymentType),
        required("ReceiptStatus", computed<Receipt>([](const Receipt&) { return L"Made"; }, setStatus)),
        required("Year", &Receipt::year),
        required("Date", &Receipt::date),
        required("AccessedBy", &Receipt::accessedBy),
        required("DateAccessed", &Receipt::dateAccessed),
        spares("Other", 1, 10),
    }};

// After receipt 57 comes 58. Both ways of storing use this, so they share one sequence.
Computed nextReceiptNumber()
{
    return Computed::nextNumber(receiptTable.name(), receiptTable.keyColumn());
}

} // namespace

bool CReceipts::insertReceipt(const receipt& record, std::wstring& receiptID, std::wstring& error)
{
    const std::string& number = receiptTable.keyColumn();
    return receiptTable.insertComputed(record, {{number, nextReceiptNumber()}}, number, receiptID, error);
}

bool CReceipts::issuingReceipt(const receipt& record, const Computed& paymentID, const Where& condition,
                               std::string& sql, std::wstring& error)
{
    // The payment's key contains a number worked out inside the transaction, so it is passed as a
    // computed column and not as text in the record.
    return receiptTable.inserting(record, {{receiptTable.keyColumn(), nextReceiptNumber()}, {"PaymentID", paymentID}},
                                  condition, sql, error);
}

Computed CReceipts::lastReceiptNumber()
{
    // Belongs after the receipt's insert: before it, this would still give the previous receipt's
    // number.
    return Computed::largestNumber(receiptTable.name(), receiptTable.keyColumn());
}

const RawTable& CReceipts::table()
{
    return receiptTable;
}

bool CReceipts::readReceipt(const std::wstring& receiptID, receipt& record, std::wstring& error)
{
    return receiptID.empty() || receiptTable.readOne(receiptTable.withKey(receiptID), record, error);
}
