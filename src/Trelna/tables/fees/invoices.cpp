#include "Trelna/tables/fees/invoices.h"

#include "Trelna/tables/common/stamp_columns.h"
#include "Trelna/tables/fees/amounts.h"
#include "Trelna/tables/fees/storage.h"

template <class Archive>
void serialize(Archive& archive, CInvoice::paymentItem& line)
{
    archive(line.category, line.currency, line.description, line.quantity, line.unitCost, line.amount);
}

namespace {

using Invoice = CInvoice::invoice;

Field<Invoice> amount(double Invoice::*member)
{
    return computed<Invoice>(
        [member](const Invoice& invoice) { return storedAmountText(invoice.*member); },
        [member](Invoice& invoice, const std::wstring& text) { invoice.*member = toDouble(text); });
}

const Table<Invoice> invoiceTable{"Invoices",
                                  "01",
                                  {
                                      key("InvoiceID", &Invoice::invoiceID),
                                      required("InvoiceRef", &Invoice::invoiceRef),
                                      required("Year", &Invoice::year),
                                      required("Date", &Invoice::date),
                                      required("IssuedTo", &Invoice::issuedTo),
                                      required("ClientAddress", &Invoice::clientAddress),
                                      required("ClientEmail", &Invoice::clientEmail),
                                      required("ClientPhone", &Invoice::clientPhone),
                                      required("ClientDetails", &Invoice::clientDetails),
                                      required("Category", &Invoice::category),
                                      required("Currency", &Invoice::currency),
                                      required("PaymentItems", itemList(&Invoice::paymentItems)),
                                      required("Total", amount(&Invoice::total)),
                                      required("Paid", amount(&Invoice::paid)),
                                      required("Pending", amount(&Invoice::pending)),
                                      stampColumns<Invoice>(),
                                      spares("Other", 1, 10),
                                  }};

} // namespace

bool CInvoice::insertInvoice(invoice record, std::wstring& invoiceID, std::wstring& error)
{
    Rows largest;
    TableSight sight;
    if (!nextDocumentNumber(invoiceTable, invoiceID, largest, sight, error))
        return false;
    record.invoiceID = invoiceID;
    return invoiceTable.insert(record, error, sight);
}

bool CInvoice::readInvoice(const std::wstring& invoiceID, invoice& record, std::wstring& error)
{
    return invoiceID.empty() || invoiceTable.readOne(invoiceTable.withKey(invoiceID), record, error);
}

bool CInvoice::withdrawInvoice(const std::wstring& invoiceID, std::wstring& error)
{
    return invoiceTable.remove(invoiceID, error);
}
