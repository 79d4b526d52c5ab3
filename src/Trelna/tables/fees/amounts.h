#pragma once

#include "platform/system/numbers.h"

// Money is made in whole cents wherever it is made: an amount typed, read from a table or worked out is taken to the
// cent at once, so that every total is the sum of the figures shown beside it. A half cent rounds away from zero:
// 0.125 is 0.13 and -0.125 is -0.13. Amounts are kept as doubles that hold whole cents; a sum of them is taken to the
// cent again, so that the residue of binary fractions never shows. Stored texts are read as they are: an amount of
// more than two decimals that an earlier release stored is taken to the cent where it is used, not rewritten.

/// The one rule for a half cent.
double roundedToCent(double amount);

/// A sum of money, to the cent.
inline double addedCents(double first, double second)
{
    return roundedToCent(first + second);
}

/// An amount held as text, typed or stored, to the cent. A text that does not start with a number is 0.
double amountOf(std::wstring_view text);

/// What a percentage of an amount comes to, to the cent.
double percentageOf(double amount, double percent);

/// Two decimals, as every page and document shows money: "1500.00", "-236.33".
std::wstring moneyText(double amount);

/// Whether the number that a typed text starts with has at most two decimals. "12.5.3" reads as 12.5 and has one.
bool hasWholeCents(std::wstring_view typed);

/// What a page says when a typed amount has more decimals than cents.
inline const std::wstring notWholeCents = L"An amount of money can have at most two decimals";

/// How payments and invoices hold an amount: "1500.000000". Invoices are matched by these texts.
inline std::wstring storedAmountText(double amount)
{
    return formatFixed(amount, 6);
}

/// What an invoice still asks for: the total less what was paid, negative after an overpayment.
inline double invoicePending(double total, double paid)
{
    return roundedToCent(total - paid);
}
