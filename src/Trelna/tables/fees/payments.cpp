#include "Trelna/tables/fees/payments.h"

#include "Trelna/tables/common/stamp_columns.h"
#include "Trelna/tables/fees/receipts.h"
#include "Trelna/tables/fees/storage.h"

namespace {

using Payment = CStudentPayments::studentPayment;
using ClassTerm = CStudentPayments::classTerm;
using Totals = CStudentPayments::currencyTotals;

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
                                      spares("Other", 1, 10),
                                  }};

std::vector<std::wstring> textsOf(const ClassTerm& paidFor)
{
    return {paidFor.year, paidFor.termID, paidFor.programmeID, paidFor.streamID, paidFor.classID};
}

bool isComplete(const ClassTerm& paidFor)
{
    return std::ranges::count(textsOf(paidFor), L"") == 0;
}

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

void addPayment(Totals& totals, const Payment& payment)
{
    const auto total = std::ranges::find(totals, payment.currency, &Totals::value_type::first);
    if (total == totals.end())
        totals.emplace_back(payment.currency, toDouble(payment.amount));
    else
        total->second += toDouble(payment.amount);
}

bool sumByStudent(const Where& where, std::map<std::wstring, Totals>& totals, std::wstring& error)
{
    std::vector<Payment> payments;
    if (!paymentTable.select(where, payments, error, {{"StudentID", "Amount", "Currency"}}))
        return false;
    for (const Payment& payment : payments)
        addPayment(totals[payment.studentID], payment);
    return true;
}

CReceipts::receipt receiptFor(const Payment& payment)
{
    return {.paymentID = payment.studentPaymentID,
            .paymentType = L"Student Fees",
            .year = payment.year,
            .date = payment.dateCreated,
            .accessedBy = payment.modifiedBy,
            .dateAccessed = payment.dateModified};
}

/// The same entry, made by the same user at the same moment.
bool isSameEntry(const Payment& stored, const Payment& payment)
{
    return stored.createdBy == payment.createdBy && stored.dateCreated == payment.dateCreated &&
           stored.amount == payment.amount && stored.currency == payment.currency &&
           stored.description == payment.description && stored.category == payment.category;
}

} // namespace

std::wstring CStudentPayments::buildStudentPaymentId(const std::wstring& studentID, const classTerm& paidFor,
                                                     int number)
{
    return studentID + L" <" + join(textsOf(paidFor), L" | ") + L"> " + std::to_wstring(number);
}

bool CStudentPayments::countStudentPayments(const std::wstring& studentID, const classTerm& paidFor, int& count,
                                            std::wstring& error)
{
    count = 0;
    return studentID.empty() || !isComplete(paidFor) ||
           paymentTable.count(paymentsOf(studentID, paidFor), count, error);
}

bool CStudentPayments::insertStudentPayment(studentPayment payment, std::wstring& paymentNumber,
                                            std::wstring& receiptNumber, std::wstring& error)
{
    std::vector<Payment> earlier;
    TableSight sight;
    if (!payment.studentID.empty() && isComplete(payment.paidFor()) &&
        !paymentTable.select(paymentsOf(payment.studentID, payment.paidFor()), earlier, sight, error))
        return false;
    // An entry whose reply was lost is stored already; sending it again must not pay twice.
    const auto stored = std::ranges::find_if(earlier, [&](const Payment& row) { return isSameEntry(row, payment); });
    if (stored != earlier.end()) {
        paymentNumber = stored->paymentNumber;
        receiptNumber = stored->receiptNumber;
        return true;
    }
    const int number = static_cast<int>(earlier.size()) + 1;
    payment.paymentNumber = paymentNumber = std::to_wstring(number);
    payment.studentPaymentID = buildStudentPaymentId(payment.studentID, payment.paidFor(), number);

    // A receipt without its payment was left by an entry that was cut off before the payment was stored: that entry
    // goes on with it, so that the school's receipts keep one number for each payment.
    if (!CReceipts::issueReceipt(receiptFor(payment), receiptNumber, error))
        return false;
    payment.receiptNumber = receiptNumber;
    const auto withdraw = [&](std::wstring& reason) { return CReceipts::withdrawReceipt(receiptNumber, reason); };
    const Where itsRow{{"StudentPaymentID", payment.studentPaymentID}, {"ReceiptNumber", receiptNumber}};
    return insertOrWithdraw(paymentTable, payment, itsRow, withdraw, error, sight);
}

bool CStudentPayments::readStudentPaymentAmounts(const std::wstring& studentID, const classTerm& paidFor,
                                                 currencyTotals& totals, std::wstring& error)
{
    std::map<std::wstring, currencyTotals> byStudent;
    const bool answered =
        studentID.empty() || !isComplete(paidFor) || sumByStudent(paymentsOf(studentID, paidFor), byStudent, error);
    totals = byStudent[studentID];
    return answered;
}

bool CStudentPayments::readPaymentAmountsOfClass(const classTerm& paidFor,
                                                 std::map<std::wstring, currencyTotals>& totals, std::wstring& error)
{
    totals.clear();
    return !isComplete(paidFor) || sumByStudent(paymentsFor(paidFor), totals, error);
}

bool CStudentPayments::readStudentPayments(const std::wstring& studentID, const std::wstring& termID,
                                           const std::wstring& classID, std::vector<studentPayment>& payments,
                                           std::wstring& error)
{
    payments.clear();
    return studentID.empty() || termID.empty() || classID.empty() ||
           paymentTable.select({{"StudentID", studentID}, {"TermID", termID}, {"ClassID", classID}}, payments, error);
}
