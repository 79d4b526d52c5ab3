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

} // namespace

bool CReceipts::insertReceipt(receipt record, std::wstring& receiptID, std::wstring& error)
{
    if (!nextDocumentNumber(receiptTable, receiptID, error))
        return false;
    record.receiptID = receiptID;
    return receiptTable.insert(record, error);
}

bool CReceipts::readReceipt(const std::wstring& receiptID, receipt& record, std::wstring& error)
{
    return receiptID.empty() || receiptTable.readOne(receiptTable.withKey(receiptID), record, error);
}

bool CReceipts::findReceiptOfPayment(const std::wstring& paymentID, std::wstring& receiptID, std::wstring& error)
{
    receiptID.clear();
    std::vector<std::wstring> numbers;
    if (!receiptTable.selectColumn(receiptTable.keyColumn(), {{"PaymentID", paymentID}}, numbers, error))
        return false;
    if (!numbers.empty())
        receiptID = numbers.front();
    return true;
}

bool CReceipts::withdrawReceipt(const std::wstring& receiptID, std::wstring& error)
{
    return receiptTable.remove(receiptID, error);
}
