#pragma once

#include "platform/system/numbers.h"

/// How payments and invoices hold an amount: "1500.000000". Invoices are matched by these texts.
inline std::wstring storedAmountText(double amount)
{
    return formatFixed(amount, 6);
}
