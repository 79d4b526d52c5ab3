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

Computed nextInvoiceNumber()
{
    return Computed::nextNumber(invoiceTable.name(), invoiceTable.keyColumn());
}

} // namespace

bool CInvoice::insertInvoice(invoice record, std::wstring& invoiceID, std::wstring& error)
{
    const std::string& number = invoiceTable.keyColumn();
    return invoiceTable.insertComputed(record, {{number, nextInvoiceNumber()}}, number, invoiceID, error);
}

bool CInvoice::issuingInvoice(const invoice& record, const Where& condition, std::string& sql, std::wstring& error)
{
    return invoiceTable.inserting(record, {{invoiceTable.keyColumn(), nextInvoiceNumber()}}, condition, sql, error);
}

Computed CInvoice::lastInvoiceNumber()
{
    return Computed::largestNumber(invoiceTable.name(), invoiceTable.keyColumn());
}

std::string CInvoice::readingInvoice(const Computed& invoiceID)
{
    return buildSelectSql(invoiceTable.name(), Where::is(invoiceTable.keyColumn(), invoiceID));
}

bool CInvoice::decodeInvoice(const Row& row, invoice& record, std::wstring& error)
{
    return invoiceTable.decode(row, record, error);
}

const RawTable& CInvoice::table()
{
    return invoiceTable;
}

bool CInvoice::readInvoice(const std::wstring& invoiceID, invoice& record, std::wstring& error)
{
    return invoiceID.empty() || invoiceTable.readOne(invoiceTable.withKey(invoiceID), record, error);
}
