#include "Trelna/tables/fees/receipts.h"

#include "Trelna/tables/fees/storage.h"

namespace {

using Receipt = CReceipts::receipt;

void setStatus(Receipt& receipt, const std::wstring& word)
{
    using enum CReceipts::receiptStatus;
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

/// Stores the receipt under the next number, unless the same read finds one that `issued` matches.
bool store(Receipt record, const std::optional<Where>& issued, std::wstring& receiptID, std::wstring& error)
{
    Rows rows;
    TableSight sight;
    if (!nextDocumentNumber(receiptTable, receiptID, rows, sight, error, issued))
        return false;
    const auto found =
        std::ranges::find_if(rows, [&](const Row& row) { return valueOf(row, "PaymentID") == record.paymentID; });
    if (issued && found != rows.end()) {
        receiptID = valueOf(*found, receiptTable.keyColumn());
        return true;
    }
    record.receiptID = receiptID;
    return receiptTable.insert(record, error, sight);
}

} // namespace

bool CReceipts::insertReceipt(const receipt& record, std::wstring& receiptID, std::wstring& error)
{
    return store(record, {}, receiptID, error);
}

bool CReceipts::issueReceipt(const receipt& record, std::wstring& receiptID, std::wstring& error)
{
    return store(record, Where{{"PaymentID", record.paymentID}}, receiptID, error);
}

bool CReceipts::readReceipt(const std::wstring& receiptID, receipt& record, std::wstring& error)
{
    return receiptID.empty() || receiptTable.readOne(receiptTable.withKey(receiptID), record, error);
}

bool CReceipts::withdrawReceipt(const std::wstring& receiptID, std::wstring& error)
{
    return receiptTable.remove(receiptID, error);
}
