/*
 * Turns an invoice or the receipt of a payment into a protected PDF, a print job or preview pages.
 * Each public method hands its way of output as a lambda to produceInvoice or produceReceipt,
 * which read the letterhead and the student's name, build the layout and pass it to that lambda. A
 * failure at any of these steps comes back as false, with its message in the caller's `error`. The
 * layout lives only as long as the call of the lambda, so an output must be done with it on
 * return.
 */
#include "Trelna/reports/documents/fees/fee_documents.h"

#include "Trelna/reports/documents/fees/invoice_layout.h"
#include "Trelna/reports/documents/fees/receipt_layout.h"
#include "Trelna/tables/students.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

namespace {

using Output = std::function<bool(PagedDocument& document)>;

// Sets `name` only on success, as the given names, a space and the surname: "A B" and "C" become
// "A B C".
bool readStudentName(const std::wstring& studentID, std::wstring& name, std::wstring& error)
{
    std::wstring names, surname;
    if (!CStudent::readStudentFullName(studentID, names, surname, error))
        return false;
    name = names + L" " + surname;
    return true;
}

bool produceInvoice(Letterhead& letterhead, const CInvoice::invoice& invoice, const std::wstring& itemsFootnote,
                    const std::wstring& footerNote, std::wstring& error, const Output& output)
{
    // Also what goes wrong before the drawing begins is the caller's failure, and not the program's end.
    return withoutThrowing(error, [&] {
        std::wstring name;
        // The letterhead is read before the layout is made, as the layout keeps a reference to it
        // and takes the school's data from there. The invoice's invoiceRef serves as the student
        // ID.
        if (!letterhead.read(error) || !readStudentName(invoice.invoiceRef, name, error))
            return false;
        // A new layout for each output: it counts the items it has written and has no way back to
        // the first.
        InvoiceLayout layout{letterhead, invoice, name, itemsFootnote, footerNote};
        return output(layout);
    });
}

// Follows the same steps as produceInvoice, but finds the student through the payment and not
// through the receipt.
bool produceReceipt(Letterhead& letterhead, const CStudentPayments::studentPayment& payment,
                    const CReceipts::receipt& receipt, const std::wstring& pendingText,
                    const std::wstring& itemsFootnote, const std::wstring& footerNote, std::wstring& error,
                    const Output& output)
{
    return withoutThrowing(error, [&] {
        std::wstring name;
        if (!letterhead.read(error) || !readStudentName(payment.studentID, name, error))
            return false;
        // The last four arguments are all wide strings, so two of them in the wrong order would
        // still compile and show up only on the page.
        ReceiptLayout layout{letterhead, payment, receipt, name, pendingText, itemsFootnote, footerNote};
        return output(layout);
    });
}

// The path becomes the title, and the subject is also added in lower case as the last keyword:
// "Receipt" gives "receipt".
CPdf::PDFProperties feePdfProperties(const std::filesystem::path& file, const std::wstring& subject)
{
    return pdfProperties(pathText(file), subject,
                         L"tarnwick, trelna, student, class, stream, term, " + toLower(subject));
}

} // namespace

bool CPDFStudentInvoice::Create(const std::filesystem::path& file, const CInvoice::invoice& invoice,
                                const std::wstring& itemsFootnote, const std::wstring& footerNote, std::wstring& error)
{
    // The lambda captures the same `error` that produceInvoice fills, so the caller finds the
    // message in one place whether reading or writing failed.
    return produceInvoice(letterhead, invoice, itemsFootnote, footerNote, error, [&](PagedDocument& document) {
        return writeProtectedPdf(document, feePdfProperties(file, L"Invoice"), file, error);
    });
}

bool CPrintStudentInvoice::Print(const Printer& printer, const CInvoice::invoice& invoice,
                                 const std::wstring& itemsFootnote, const std::wstring& footerNote, std::wstring& error)
{
    return produceInvoice(letterhead, invoice, itemsFootnote, footerNote, error, [&](PagedDocument& document) {
        // The job is named by the invoice number, with the same name that Preview uses.
        return printDocument(document, invoiceDocumentName(invoice), printer, error);
    });
}

bool CPrintStudentInvoice::Preview(const std::filesystem::path& folder, std::vector<std::filesystem::path>& pageFiles,
                                   const CInvoice::invoice& invoice, const std::wstring& itemsFootnote,
                                   const std::wstring& footerNote, std::wstring& error)
{
    // `pageFiles` goes by reference through the lambda, so the pages are added to the caller's own
    // list.
    return produceInvoice(letterhead, invoice, itemsFootnote, footerNote, error, [&](PagedDocument& document) {
        return previewDocument(document, invoiceDocumentName(invoice), folder, pageFiles, error);
    });
}

bool CPDFStudentReceipt::Create(const std::filesystem::path& file, const CStudentPayments::studentPayment& payment,
                                const CReceipts::receipt& receipt, const std::wstring& pendingText,
                                const std::wstring& itemsFootnote, const std::wstring& footerNote, std::wstring& error)
{
    return produceReceipt(letterhead, payment, receipt, pendingText, itemsFootnote, footerNote, error,
                          [&](PagedDocument& document) {
                              // `file` is used twice, for the title in the properties and as the
                              // place to write to.
                              return writeProtectedPdf(document, feePdfProperties(file, L"Receipt"), file, error);
                          });
}

bool CPrintStudentReceipt::Print(const Printer& printer, const CStudentPayments::studentPayment& payment,
                                 const CReceipts::receipt& receipt, const std::wstring& pendingText,
                                 const std::wstring& itemsFootnote, const std::wstring& footerNote, std::wstring& error)
{
    return produceReceipt(
        letterhead, payment, receipt, pendingText, itemsFootnote, footerNote, error,
        [&](PagedDocument& document) { return printDocument(document, receiptDocumentName(receipt), printer, error); });
}

bool CPrintStudentReceipt::Preview(const std::filesystem::path& folder, std::vector<std::filesystem::path>& pageFiles,
                                   const CStudentPayments::studentPayment& payment, const CReceipts::receipt& receipt,
                                   const std::wstring& pendingText, const std::wstring& itemsFootnote,
                                   const std::wstring& footerNote, std::wstring& error)
{
    return produceReceipt(letterhead, payment, receipt, pendingText, itemsFootnote, footerNote, error,
                          [&](PagedDocument& document) {
                              return previewDocument(document, receiptDocumentName(receipt), folder, pageFiles, error);
                          });
}
