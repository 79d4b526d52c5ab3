// What a student's invoice and a payment's receipt cost as PDF files beyond an empty one.

#include "Trelna/reports/documents/fees/fee_documents.h"

#include "Trelna/tables/fees/amounts.h"
#include "Trelna/tables/students.h"
#include "blank_pdf.h"
#include "local_server/local_server.h"
#include "measure/measure.h"
#include "sample_school/sample_school.h"

namespace {

// The amount is worked out here, so 3 at 4500 give 13500. A negative cost gives a negative amount,
// which is how the discount lowers the total.
CInvoice::paymentItem item(const std::wstring& category, const std::wstring& description, int quantity, double cost)
{
    return {category, L"KES", description, quantity, cost, quantity * cost};
}

/// An invoice as a class's students get them: a few fixed items, the courses, a discount.
CInvoice::invoice invoiceOf(const CStudent::student& student)
{
    // The ID and the date are fixed texts, so the invoice reads the same in each run of the
    // benchmark.
    CInvoice::invoice invoice{.invoiceID = L"42",
                              .invoiceRef = student.studentID,
                              .date = L"09:05 Hrs, 05-Mar-2026",
                              .clientAddress = student.guardianAd,
                              .clientEmail = student.guardianEmail,
                              .clientPhone = student.guardianPhone,
                              .currency = L"KES",
                              .paymentItems = {item(L"Stream Fees", L"Tuition", 3, 4500),
                                               item(L"Stream Fees", L"Boarding", 3, 6000),
                                               item(L"Stream Fees",
                                                    L"Mathematics, Physics, Chemistry, Biology, "
                                                    L"English, Geography and History course fees",
                                                    7, 350),
                                               item(L"Class Fees", L"Trip to the coast", 1, 1250.5),
                                               item(L"Class Fees", L"Laboratory", 1, 800),
                                               item(L"Student Fees", L"Sibling discount", 1, -1500)},
                              .modifiedBy = L"bursar",
                              .paid = 8000};
    // The discount is a line like the others: 13500 + 18000 + 2450 + 1250.5 + 800 - 1500 =
    // 34500.5.
    for (const auto& line : invoice.paymentItems)
        invoice.total += line.amount;
    // Needs the finished total, so it follows the loop: 34500.5 - 8000 leaves 26500.5.
    invoice.pending = invoice.total - invoice.paid;
    return invoice;
}

/// Each document is one of its own, and so also pays for fetching the school, the student's name and the logo.
void measure()
{
    const LocalServer server;
    server.connectClient();
    fillSampleSchool({.students = 40, .studentsPerClass = 40, .termsWithMarks = 1});

    std::wstring error;
    std::vector<CStudent::student> students;
    Letterhead letterhead;
    // The year asked for is that of the local clock, so the sample school must have students
    // enrolled in it. An empty list has to stop the run here, because students.front() is used
    // below.
    require(CStudent::readStudentsEnrolledInYear(std::to_wstring(localTimeNow().date.year), students, error) &&
                !students.empty() && letterhead.read(error),
            error);
    // The blank PDFs are given the school's logo too. A letterhead without one ends the run here,
    // as value() throws.
    const auto& logo = letterhead.logo().value().file;

    const TempFolder folder{L"FeeDocuments_"};
    // One path serves both documents and the blank PDFs, so the runs must follow one another and
    // not overlap.
    const auto file = folder.file(L"document.pdf");
    const auto invoice = invoiceOf(students.front());
    // The invoice's data is put together once, beforehand, so the measured work is only the making
    // of the PDF, with a new CPDFStudentInvoice for each run. A ratio of 1 would mean that it
    // costs no more than the blank one.
    report("invoice_pdf_vs_blank",
           medianRatio(
               21, [&] { require(CPDFStudentInvoice{}.Create(file, invoice, L"", L"", error), error); },
               [&] { writeBlankPdf(file, logo); }));

    // Neither the payment nor its receipt is inserted into the database here. They only hand their
    // texts to Create.
    const CStudentPayments::studentPayment payment{.studentID = students.front().studentID,
                                                   .description = L"First part of the term's fees",
                                                   .amount = storedAmountText(8000),
                                                   .currency = L"KES"};
    const CReceipts::receipt receipt{.receiptID = L"123",
                                     .paymentType = L"Student Fees",
                                     .date = L"09:05 Hrs, 05-Mar-2026",
                                     .accessedBy = L"bursar"};
    report("receipt_pdf_vs_blank", medianRatio(
                                       21,
                                       [&] {
                                           // A failed Create stops the benchmark through require,
                                           // so that it cannot count as a fast run.
                                           require(CPDFStudentReceipt{}.Create(file, payment, receipt, L"7350.50",
                                                                               L"Terms and Conditions Apply",
                                                                               L"Thank you, please call again", error),
                                                   error);
                                       },
                                       [&] { writeBlankPdf(file, logo); }));
    // The server is a local of this function and is destroyed after this line, so the client
    // disconnects while it is still there.
    disconnectFromServer();
}

} // namespace

int main()
{
    measure();
}
