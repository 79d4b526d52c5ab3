#pragma once

#include "Trelna/tables/fees/invoices.h"

/// What one student has to pay for a term in a class, and has paid, in whole cents: each amount is made to the cent
/// where it is made (see amounts.h), so that the lines of an invoice add up to its total.
struct studentFeeSummary {
    std::wstring studentId;
    std::wstring name;
    std::wstring surname;
    int courses = 0; ///< Those of the whole class, and the optional ones that the student takes.
    double fixedFees = 0;
    double courseFees = 0;
    double grossTotal = 0; ///< Before discounts.
    double totalFees = 0;  ///< After discounts.
    double paid = 0;       ///< In the currency of the fees.
    double owed = 0;       ///< Never negative, like `overpayment`.
    double overpayment = 0;
    std::vector<CInvoice::paymentItem> items;

    bool operator==(const studentFeeSummary&) const = default;
};
