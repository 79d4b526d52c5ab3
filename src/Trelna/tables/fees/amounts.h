#pragma once

#include "platform/system/numbers.h"

/// How payments and invoices hold an amount: "1500.000000". Invoices are matched by these texts.
inline std::wstring storedAmountText(double amount)
{
    return formatFixed(amount, 6);
}

/// What an invoice still asks for: the total less what was paid, negative after an overpayment. Within half a cent it
/// is 0, so that the residue of adding amounts up is neither owed nor overpaid, and never "-0.000000".
inline double invoicePending(double total, double paid)
{
    const double pending = total - paid;
    return pending < 0.005 && pending > -0.005 ? 0.0 : pending;
}
