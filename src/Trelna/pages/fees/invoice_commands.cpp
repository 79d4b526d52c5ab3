#include "Trelna/core/texts.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/exported_file.h"
#include "Trelna/pages/common/fees_selection.h"
#include "Trelna/pages/common/frame.h"
#include "Trelna/pages/common/mail_handover.h"
#include "Trelna/pages/common/print_preview.h"
#include "Trelna/pages/common/school_mail.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/fees/fee_pages.h"
#include "Trelna/reports/documents/fees/fee_documents.h"
#include "Trelna/tables/fees/student_invoices.h"
#include "platform/system/dates.h"
#include "platform/system/files.h"
#include "platform/wux/desktop.h"
#include "platform/wux/print_dialog.h"

namespace {

using Invoice = CInvoice::invoice;

constexpr const wchar_t* sendingFailed = L"Sending Invoice Failed";

std::wstring invoiceName(const Invoice& invoice)
{
    return L"Invoice " + zeroPaddedNumber(toInt(invoice.invoiceID));
}

/// What the invoice requests of the students have in common: the Fees page's term and class, and the user.
struct InvoiceBasis {
    FeesChoice fees;
    CClass::classInfo classInfo;
    std::wstring author;
};

std::optional<InvoiceBasis> readBasis(const Action& action)
{
    const auto fees = chosenFeesClass(action);
    if (!fees)
        return std::nullopt;
    InvoiceBasis basis{*fees};
    if (std::wstring error; !CClass::readClass(fees->classID, basis.classInfo, error) ||
                            !readAuthor(stateOf(action.page.window()), basis.author, error))
        return action.refuse(error);
    return basis;
}

/// The student's invoice for what the last computation says: the one issued for these figures, or a new one.
bool invoiceOf(const CAppState& state, const InvoiceBasis& basis, const std::wstring& studentID, Invoice& invoice,
               std::wstring& error)
{
    const studentFeeSummary* found = state.fees.combinedFees.find(studentID);
    const studentFeeSummary summary = found ? *found : studentFeeSummary{};
    const std::wstring stamp = currentTimeStampText();
    CStudentInvoices::studentInvoice request{.studentID = studentID,
                                             .year = basis.classInfo.classYear,
                                             .termID = basis.fees.termID,
                                             .programmeID = textInParentheses(basis.classInfo.programme),
                                             .streamID = basis.classInfo.stream,
                                             .classID = basis.fees.classID,
                                             .details = basis.fees.classID + L", " + basis.classInfo.programme,
                                             .total = storedAmountText(summary.totalFees),
                                             .pending =
                                                 storedAmountText(invoicePending(summary.totalFees, summary.paid)),
                                             .currency = state.fees.combinedFees.currency,
                                             .createdBy = basis.author,
                                             .dateCreated = stamp,
                                             .modifiedBy = basis.author,
                                             .dateModified = stamp};
    return CStudentInvoices::getOrCreateStudentInvoice(
        request, summary, invoice, error,
        inFeesCurrency(state.fees, basis.fees.termID, basis.classInfo.stream, L"ask for the invoice"));
}

/// The invoices of every chosen student, in the list's order. The first that cannot be had is shown, and ends the
/// list there: the command goes on with those before it, if any. None when the choice itself is wrong.
std::optional<std::vector<Invoice>> chosenInvoices(const Action& action)
{
    const auto basis = readBasis(action);
    if (!basis)
        return std::nullopt;
    std::vector<std::wstring> studentIDs;
    for (const auto& row : chosenFeesStudents(action.page.window()))
        if (const std::wstring id = row.text(L"Student ID"); !id.empty())
            studentIDs.push_back(id);
    if (studentIDs.empty())
        return action.refuse(L"Check to make sure at least one student is selected in the list");
    const CAppState& state = stateOf(action.page.window());
    std::vector<Invoice> invoices;
    for (const auto& studentID : studentIDs) {
        wux::keep_alive();
        Invoice invoice;
        if (std::wstring error; !invoiceOf(state, *basis, studentID, invoice, error)) {
            action.fail(error);
            break;
        }
        invoices.push_back(std::move(invoice));
    }
    return invoices;
}

std::optional<Invoice> chosenInvoice(const Action& action)
{
    const auto basis = readBasis(action);
    if (!basis)
        return std::nullopt;
    const auto student = chosenFeesStudent(action);
    if (!student)
        return std::nullopt;
    if (student->text(L"Name").empty() || student->text(L"Surname").empty())
        return action.refuse(L"Check to make sure a single Student is selected in the list");
    Invoice invoice;
    if (std::wstring error;
        !invoiceOf(stateOf(action.page.window()), *basis, student->text(L"Student ID"), invoice, error))
        return action.refuse(error);
    return invoice;
}

void printInvoices(const Action& action, const std::vector<Invoice>& invoices)
{
    int copies = 0;
    const Printer printer = choosePrinter(copies);
    if (!printer)
        return;
    for (const Invoice& invoice : invoices)
        for (int copy = 0; copy < copies; ++copy)
            if (std::wstring error; !CPrintStudentInvoice{}.Print(printer, invoice, {}, {}, error))
                return action.fail(error);
}

/// Hands each invoice to the outbox, one e-mail each. False when none could be written.
bool emailInvoices(wux_raw& window, const std::vector<Invoice>& invoices, std::wstring& error, MailWarning& warning)
{
    const auto mail = SchoolMail::open(window, sendingFailed, error);
    if (!mail)
        return false;
    const CAppState& state = stateOf(window);
    for (const Invoice& invoice : invoices) {
        wux::keep_alive();
        std::wstring reason;
        CStudent::student student;
        if (!CStudent::readStudent(invoice.invoiceRef, student, reason)) {
            warning.note(reason);
            continue;
        }
        if (student.guardianEmail.empty()) {
            warning.note(noGuardianAddress);
            continue;
        }
        const auto file = state.tempFile(invoiceName(invoice) + L".pdf");
        if (!CPDFStudentInvoice{}.Create(file, invoice, {}, {}, reason)) {
            warning.note(reason);
            continue;
        }
        const std::wstring who = student.firstNames() + L" " + student.surname;
        const std::wstring number = zeroPaddedNumber(toInt(invoice.invoiceID));
        mail->handOver(window, student, L"Invoice for " + who + L" (# " + number + L")",
                       L"Please find attached an electronic copy of the invoice for " + who +
                           L". A hard copy will be issued seperately upon request or as per school policy.",
                       file, warning);
    }
    entry::outbox(window);
    startOutboxTimer(window);
    return true;
}

} // namespace

void invoiceCommand(wux_raw& window, int command)
{
    const wux::Page fees{window, feesPageName};
    switch (command) {
    case invoiceCommands::print: {
        const Action action{fees, sendingFailed, {backId}};
        if (const auto invoices = chosenInvoices(action))
            printInvoices(action, *invoices);
        return;
    }
    case invoiceCommands::preview: {
        const Action action{fees, L"Preview Failed", {backId}};
        const auto invoice = chosenInvoice(action);
        if (!invoice)
            return;
        wux_raw* owner = &window;
        const PrintPreview preview{
            .name = L"Student Invoice - Print Preview",
            .description = L"Preview or print student invoice",
            .tint = Tint::fees,
            .printTooltip = L"Print invoice",
            .render =
                [document = *invoice](const std::filesystem::path& folder, std::vector<std::filesystem::path>& files,
                                      std::wstring& error) {
                    return CPrintStudentInvoice{}.Preview(folder, files, document, {}, {}, error);
                },
            .print = [owner] { invoiceCommand(*owner, invoiceCommands::print); }};
        if (std::wstring error; !showPrintPreview(window, preview, error))
            action.fail(error);
        return;
    }
    case invoiceCommands::pdf: {
        const Action action{fees, L"Exporting to PDF Failed", {backId}};
        const auto invoice = chosenInvoice(action);
        if (!invoice)
            return;
        const auto file = window.saveFile({L"Export Invoice to PDF", {{L"pdf", L"PDF"}}},
                                          pathText(nameAsFileName(invoiceName(*invoice))));
        if (file.empty())
            return;
        if (std::wstring error; !CPDFStudentInvoice{}.Create(file, *invoice, {}, {}, error))
            return action.fail(error);
        offerToOpen(window, L"PDF", file);
        return;
    }
    case invoiceCommands::email: {
        const Action action{fees, sendingFailed, {backId}};
        const auto invoices = chosenInvoices(action);
        if (!invoices)
            return;
        std::wstring error;
        MailWarning warning;
        if (!emailInvoices(window, *invoices, error, warning)) {
            if (!error.empty())
                action.fail(error);
        } else if (warning.raised)
            showError(window, {L"At Least One Invoice Failed", warning.text});
        return;
    }
    default: return;
    }
}
