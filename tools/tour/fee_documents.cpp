/*
 * Builds one invoice and one payment towards it for a student of the sample school, saves both,
 * and has the PDF classes write them as documents. The figures are linked: the payment is what the
 * invoice shows as paid, and the receipt shows the balance that the invoice leaves. Each failed
 * call ends the tour step through require with the shared error text.
 */
#include "Trelna/reports/documents/fees/fee_documents.h"

#include "Trelna/tables/fees/amounts.h"
#include "Trelna/tables/students.h"
#include "tour.h"

namespace {

// The amount is always quantity times cost, so a negative cost makes a deduction: 1 * -1500 lowers
// the total.
CInvoice::paymentItem item(const std::wstring& category, const std::wstring& description, int quantity, double cost)
{
    return {category, L"KES", description, quantity, cost, quantity * cost};
}

/// The first student's invoice for the first term, and the receipt of a payment towards it.
const Tour::Family feeDocuments{[](Tour& tour) {
    std::wstring error;
    std::vector<CStudent::student> students;
    // The check for an empty list guards front() below, which needs at least one student.
    require(CStudent::readStudentsEnrolledInYear(tour.school.year, students, error) && !students.empty(), error);
    const auto& student = students.front();

    // The items include a long description and one with a line break, so the document has to lay
    // out more than single short lines. `paid` has to match the payment made further down.
    CInvoice::invoice invoice{.invoiceRef = student.studentID,
                              .year = tour.school.year,
                              .date = L"09:05 Hrs, 05-Mar-" + tour.school.year,
                              .clientAddress = student.guardianAd,
                              .clientEmail = student.guardianEmail,
                              .clientPhone = student.guardianPhone,
                              .currency = L"KES",
                              .paymentItems = {item(L"Stream Fees", L"Tuition", 3, 4500),
                                               item(L"Stream Fees",
                                                    L"Mathematics, Physics, Chemistry, Biology, English, "
                                                    L"Geography, History, Music and Art: the course "
                                                    L"fees of the whole term",
                                                    9, 350),
                                               item(L"Class Fees", L"Trip to the coast\r\nwith the choir", 1, 1250.5),
                                               item(L"Student Fees", L"Sibling discount", 1, -1500)},
                              .modifiedBy = SampleSchool::administrator,
                              .paid = 8000};
    // 13500 + 3150 + 1250.5 - 1500 gives a total of 16400.5, and 8000 paid leaves 8400.5 pending.
    // The sum must come before the insert, which stores the invoice as it stands.
    for (const auto& line : invoice.paymentItems)
        invoice.total += line.amount;
    invoice.pending = invoice.total - invoice.paid;
    require(CInvoice::insertInvoice(invoice, invoice.invoiceID, error), error);
    tour.stopAtDocument("invoice", [&](const auto& file) {
        require(CPDFStudentInvoice{}.Create(file, invoice, L"", L"", error), error);
    });

    // The 8000 is given as text in the form that the tables store, and the dates repeat the
    // invoice's.
    CStudentPayments::studentPayment payment{.studentID = student.studentID,
                                             .year = tour.school.year,
                                             .termID = tour.school.termIDs.front(),
                                             .classID = tour.school.classIDs.front(),
                                             .description = L"First part of the term's fees",
                                             .category = L"Student Fees",
                                             .amount = storedAmountText(8000),
                                             .currency = L"KES",
                                             .createdBy = SampleSchool::administrator,
                                             .dateCreated = invoice.date,
                                             .modifiedBy = SampleSchool::administrator,
                                             .dateModified = invoice.date};
    CReceipts::receipt receipt;
    // The receipt is looked up by the number that the insert puts into the payment, so the order
    // matters. If the insert fails, && skips the lookup and `error` keeps the first message.
    require(CStudentPayments::insertStudentPayment(payment, payment.paymentNumber, payment.receiptNumber, error) &&
                CReceipts::readReceipt(payment.receiptNumber, receipt, error),
            error);
    tour.stopAtDocument("receipt", [&](const auto& file) {
        // The balance comes from the invoice, not from the payment, and is written with two
        // decimals: 8400.50.
        require(CPDFStudentReceipt{}.Create(file, payment, receipt, formatFixed(invoice.pending, 2),
                                            L"Terms and Conditions Apply", L"Thank you, please call again", error),
                error);
    });
}};

} // namespace
