/*
 * Stores a student's fee payment together with its receipt, and reads payments back as rows,
 * counts or sums by currency. The readers and the numbering share the conditions built by
 * paymentsFor and paymentsOf, so a payment's number counts the same rows that the sums add up.
 * Storing builds two conditional inserts and a select as SQL text first, and then runs the three
 * as one transaction, with the receipt before the payment. Readers given an incomplete key succeed
 * with an empty result and send no query.
 */
#include "Trelna/tables/fees/payments.h"

#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/stamp_columns.h"
#include "Trelna/tables/fees/receipts.h"
#include "Trelna/tables/fees/storage.h"
#include "Trelna/tables/stored_under.h"
#include "platform/system/uuid.h"

namespace {

using Payment = CStudentPayments::studentPayment;
using ClassTerm = CStudentPayments::classTerm;
using Totals = CStudentPayments::currencyTotals;

// The entry mark takes the column Other1, so the spare columns start at 2. Putting another spare
// to use means moving that start again.
const Table<Payment> paymentTable{"StudentPayments",
                                  "01",
                                  {
                                      key("StudentPaymentID", &Payment::studentPaymentID),
                                      required("PaymentNumber", &Payment::paymentNumber),
                                      studentAndClassColumns<Payment>(),
                                      optional("Description", &Payment::description),
                                      optional("Category", &Payment::category),
                                      required("Amount", &Payment::amount),
                                      required("Currency", &Payment::currency),
                                      stampColumns<Payment>(),
                                      required("ReceiptNumber", &Payment::receiptNumber),
                                      optional("Other1", &Payment::entryMark),
                                      spares("Other", 2, 10),
                                  }};

// keyPrefix writes the texts in this order, so another order would give new payments keys unlike
// those already stored.
std::vector<std::wstring> textsOf(const ClassTerm& paidFor)
{
    return {paidFor.year, paidFor.termID, paidFor.programmeID, paidFor.streamID, paidFor.classID};
}

bool isComplete(const ClassTerm& paidFor)
{
    return std::ranges::count(textsOf(paidFor), L"") == 0;
}

// The same five texts as in textsOf: a text added to one belongs in the other too, or the key and
// the numbering would cover different payments.
Where paymentsFor(const ClassTerm& paidFor)
{
    return {{"Year", paidFor.year},
            {"TermID", paidFor.termID},
            {"ProgrammeID", paidFor.programmeID},
            {"StreamID", paidFor.streamID},
            {"ClassID", paidFor.classID}};
}

Where paymentsOf(const std::wstring& studentID, const ClassTerm& paidFor)
{
    return Where{{"StudentID", studentID}} && paymentsFor(paidFor);
}

/// Each payment to the cent as it is added: an earlier release stored amounts as typed, with any number of decimals.
void addPayment(Totals& totals, const Payment& payment)
{
    // A linear search over a vector keeps the currencies in the order in which they are met.
    // Payments of USD 10, ZAR 50 and USD 5 give USD 15, then ZAR 50.
    const auto total = std::ranges::find(totals, payment.currency, &Totals::value_type::first);
    if (total == totals.end())
        totals.emplace_back(payment.currency, amountOf(payment.amount));
    else
        total->second = addedCents(total->second, amountOf(payment.amount));
}

// Adds to whatever `totals` holds, so callers pass an empty map. Only three columns are asked for,
// and addPayment must not rely on other fields of these records.
bool sumByStudent(const Where& where, std::map<std::wstring, Totals>& totals, std::wstring& error)
{
    std::vector<Payment> payments;
    if (!paymentTable.select(where, payments, error, {{"StudentID", "Amount", "Currency"}}))
        return false;
    for (const Payment& payment : payments)
        addPayment(totals[payment.studentID], payment);
    return true;
}

/// The receipt of a payment, whose key the transaction that stores them works out.
CReceipts::receipt receiptFor(const Payment& payment)
{
    // The receipt's number and payment ID stay empty here, since issuingReceipt supplies both as
    // computed columns.
    return {.paymentType = L"Student Fees",
            .year = payment.year,
            .date = payment.dateCreated,
            .accessedBy = payment.modifiedBy,
            .dateAccessed = payment.dateModified};
}

// Ends in a space because the number is put directly after it. Both buildStudentPaymentId and
// insertStudentPayment start from this text, which keeps their keys alike.
std::wstring keyPrefix(const std::wstring& studentID, const ClassTerm& paidFor)
{
    return studentID + L" <" + join(textsOf(paidFor), L" | ") + L"> ";
}

} // namespace

std::wstring CStudentPayments::buildStudentPaymentId(const std::wstring& studentID, const classTerm& paidFor,
                                                     int number)
{
    return keyPrefix(studentID, paidFor) + std::to_wstring(number);
}

bool CStudentPayments::countStudentPayments(const std::wstring& studentID, const classTerm& paidFor, int& count,
                                            std::wstring& error)
{
    // Set before the checks, so an incomplete key answers 0.
    count = 0;
    return studentID.empty() || !isComplete(paidFor) ||
           paymentTable.count(paymentsOf(studentID, paidFor), count, error);
}

bool CStudentPayments::insertStudentPayment(studentPayment payment, std::wstring& paymentNumber,
                                            std::wstring& receiptNumber, std::wstring& error, const Parents& besides)
{
    // A mark that came with the entry must stay, or a resend would pass for a new payment. The
    // payment is a copy, so a mark made here does not reach the caller: one who wants to retry has
    // to set the mark before the first send.
    if (payment.entryMark.empty())
        payment.entryMark = generateUuidText();
    const Where thisEntry{{"Other1", payment.entryMark}};
    const Parents parents = parentsOf({{payment.termID, payment.classID, {}, payment.studentID}});
    // The parents `besides`, and the student's place in the class, keep only a new entry from being stored: one sent
    // again finds itself stored, and gives back its numbers whatever changed since. So a payment is never stored
    // under a class that no longer lists its student, where its Fees page would not show it.
    Parents newEntryUnder = besides;
    // Without a student or a class there is no place in a class to ask for.
    if (!payment.studentID.empty() && !payment.classID.empty())
        newEntryUnder.push_back(CClass::placeOf(payment.studentID, payment.classID));
    // Both inserts carry this one condition, so they store two rows or none.
    const Where notStoredYet = Where::noneIn(paymentTable.name(), thisEntry) && allExist(newEntryUnder);

    // Both are numbered from what is stored when the transaction runs, which no other client's write can enter. A
    // payment without a student, class or term counts no others, as the readers see none.
    const ClassTerm paidFor = payment.paidFor();
    const Computed number =
        !payment.studentID.empty() && isComplete(paidFor)
            ? Computed::nextNumber(paymentTable.name(), "PaymentNumber", paymentsOf(payment.studentID, paidFor))
            : Computed::number(1);
    const Computed key = number.after(keyPrefix(payment.studentID, paidFor));
    // The receipt number is the largest one stored, which is this payment's own only because its
    // receipt is inserted earlier in the same transaction.
    const std::vector<ComputedColumn> worked{
        {"StudentPaymentID", key}, {"PaymentNumber", number}, {"ReceiptNumber", CReceipts::lastReceiptNumber()}};

    std::string receiptSql, paymentSql;
    Rows rows;
    // The receipt has to go first. Were the payment stored before it, its mark would make the
    // receipt's condition false. With payments 1 and 2 and receipt 57 stored, the receipt becomes
    // 58 for the key ending in 3, then the payment takes number 3 and reads 58 back.
    if (!CReceipts::issuingReceipt(receiptFor(payment), key, notStoredYet, receiptSql, error) ||
        !paymentTable.inserting(payment, worked, notStoredYet, paymentSql, error) ||
        !runUnder(parents, {&CReceipts::table(), &paymentTable},
                  {receiptSql, paymentSql,
                   buildSelectSql(paymentTable.name(), thisEntry, {"PaymentNumber", "ReceiptNumber"})},
                  rows, error))
        return false;
    // An insert whose condition fails stores nothing and raises no error, so a missing row is the
    // sign that a parent was gone.
    if (rows.empty() && !newEntryUnder.empty())
        return fail(error, firstGoneOf(newEntryUnder));
    if (rows.size() != 1)
        return fail(error, L"The payment of " + payment.studentID +
                               L" could not be read back after it was sent, so Trelna cannot tell whether it was "
                               L"stored. Please look at the student's payments before you pay again.");
    // Taken from the stored row and not from this attempt, so a resend gets the numbers of the
    // first send.
    paymentNumber = valueOf(rows.front(), "PaymentNumber");
    receiptNumber = valueOf(rows.front(), "ReceiptNumber");
    return true;
}

bool CStudentPayments::readStudentPaymentAmounts(const std::wstring& studentID, const classTerm& paidFor,
                                                 currencyTotals& totals, std::wstring& error)
{
    std::map<std::wstring, currencyTotals> byStudent;
    const bool answered =
        studentID.empty() || !isComplete(paidFor) || sumByStudent(paymentsOf(studentID, paidFor), byStudent, error);
    // The index operator gives an empty list where the student has no payments or the read failed,
    // so old sums never stay in `totals`.
    totals = byStudent[studentID];
    return answered;
}

bool CStudentPayments::readPaymentAmountsOfClass(const classTerm& paidFor,
                                                 std::map<std::wstring, currencyTotals>& totals, std::wstring& error)
{
    // Cleared because sumByStudent adds to the map: a second call with the same one would
    // otherwise double the sums.
    totals.clear();
    return !isComplete(paidFor) || sumByStudent(paymentsFor(paidFor), totals, error);
}

bool CStudentPayments::readStudentPayments(const std::wstring& studentID, const std::wstring& termID,
                                           const std::wstring& classID, std::vector<studentPayment>& payments,
                                           std::wstring& error)
{
    payments.clear();
    // Matches by student, term and class alone; unlike paymentsOf, it does not compare the year,
    // programme and stream.
    return studentID.empty() || termID.empty() || classID.empty() ||
           paymentTable.select({{"StudentID", studentID}, {"TermID", termID}, {"ClassID", classID}}, payments, error);
}
