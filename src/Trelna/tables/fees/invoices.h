#pragma once

#include "Trelna/tables/common/raw_table.h"

#include <string>
#include <vector>

/// The invoices that the school has issued, numbered from 1. An invoice never changes.
class CInvoice {
public:
    /// One line of an invoice.
    struct paymentItem {
        std::wstring category;
        std::wstring currency;
        std::wstring description;
        int quantity = 0;
        double unitCost = 0;
        double amount = 0; ///< Negative for a discount.

        bool operator==(const paymentItem&) const = default;
    };

    struct invoice {
        std::wstring invoiceID;
        std::wstring invoiceRef;
        std::wstring year;
        std::wstring date;
        std::wstring issuedTo;
        std::wstring clientAddress;
        std::wstring clientEmail;
        std::wstring clientPhone;
        std::wstring clientDetails;
        std::wstring category;
        std::wstring currency;
        std::vector<paymentItem> paymentItems;
        std::wstring createdBy;
        std::wstring dateCreated;
        std::wstring modifiedBy;
        std::wstring dateModified;
        double total = 0;
        double paid = 0;
        double pending = 0; ///< Negative after an overpayment.

        bool operator==(const invoice&) const = default;
    };

    /// Stores the invoice under the next number, whatever number the record has. The number is decided as the row is
    /// stored, in one request, so that two clients at once never take the same one; it is written only on success.
    static bool insertInvoice(invoice record, std::wstring& invoiceID, std::wstring& error);

    /// For a transaction: the statement that stores the invoice as insertInvoice does, only where the condition holds.
    static bool issuingInvoice(const invoice& record, const Where& condition, std::string& sql, std::wstring& error);

    /// The number of the invoice stored last, within the transaction that stored it.
    static Computed lastInvoiceNumber();

    /// For a transaction: the statement that reads the invoice whose number the server works out.
    static std::string readingInvoice(const Computed& invoiceID);

    /// A row that readingInvoice gave.
    static bool decodeInvoice(const Row& row, invoice& record, std::wstring& error);

    static const RawTable& table();

    /// A number without a row fails. An empty number or a missing table leaves the record as it was.
    static bool readInvoice(const std::wstring& invoiceID, invoice& record, std::wstring& error);
};
