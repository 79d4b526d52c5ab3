#pragma once

#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/fees/amounts.h"
#include "Trelna/tables/fees/fee_summary.h"

/// Which invoices were issued to a student for a term in a class.
class CStudentInvoices {
public:
    struct studentInvoice {
        std::wstring studentInvoiceID; ///< The invoice's number.
        std::wstring studentID;
        std::wstring year;
        std::wstring termID;
        std::wstring programmeID;
        std::wstring streamID;
        std::wstring classID;
        std::wstring details;
        std::wstring category;
        std::wstring total;   ///< The storedAmountText of the fees after discounts.
        std::wstring pending; ///< The storedAmountText of invoicePending: negative after an overpayment.
        std::wstring currency;
        std::wstring createdBy;
        std::wstring dateCreated;
        std::wstring modifiedBy;
        std::wstring dateModified;

        bool operator==(const studentInvoice&) const = default;
    };

    /// Gives the invoice that was issued for the request's student, term, class, total and pending texts, as it was
    /// stored then, and replaces the request by its row. Without such an invoice, issues one from the summary, only
    /// while the class lists the student and the parents `besides` exist too, such as the stream's structure in the
    /// invoice's currency. After a failure the request and the invoice are as they were.
    static bool getOrCreateStudentInvoice(studentInvoice& request, const studentFeeSummary& summary,
                                          CInvoice::invoice& invoice, std::wstring& error, const Parents& besides = {});
};
