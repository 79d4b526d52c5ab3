#include "Trelna/tables/fees/student_invoices.h"

#include "Trelna/tables/common/stamp_columns.h"
#include "Trelna/tables/fees/storage.h"
#include "Trelna/tables/students.h"

namespace {

using StudentInvoice = CStudentInvoices::studentInvoice;

const Table<StudentInvoice> studentInvoiceTable{"StudentInvoices",
                                                "01",
                                                {
                                                    key("StudentInvoiceID", &StudentInvoice::studentInvoiceID),
                                                    studentAndClassColumns<StudentInvoice>(),
                                                    optional("Details", &StudentInvoice::details),
                                                    optional("Category", &StudentInvoice::category),
                                                    required("Total", &StudentInvoice::total),
                                                    required("Pending", &StudentInvoice::pending),
                                                    required("Currency", &StudentInvoice::currency),
                                                    stampColumns<StudentInvoice>(),
                                                    spares("Other", 1, 10),
                                                }};

bool isComplete(const StudentInvoice& request)
{
    return !request.studentID.empty() && !request.termID.empty() && !request.classID.empty() &&
           !request.total.empty() && !request.pending.empty();
}

Where matching(const StudentInvoice& request)
{
    return {{"StudentID", request.studentID},
            {"TermID", request.termID},
            {"ClassID", request.classID},
            {"Total", request.total},
            {"Pending", request.pending}};
}

/// Two clients that ask at the same moment each store a row; from then on the later invoice holds.
bool findStudentInvoice(const StudentInvoice& request, std::optional<StudentInvoice>& found, std::wstring& error)
{
    std::vector<StudentInvoice> rows;
    if (!studentInvoiceTable.select(matching(request), rows, error))
        return false;
    if (!rows.empty())
        found = std::ranges::max(rows, {}, [](const StudentInvoice& row) { return toInt(row.studentInvoiceID); });
    return true;
}

CInvoice::invoice draftInvoice(const StudentInvoice& request, const CStudent::student& student,
                               const studentFeeSummary& summary)
{
    return {.invoiceRef = request.studentID,
            .year = request.year,
            .date = request.dateModified,
            .issuedTo = student.displayName(),
            .clientAddress = student.guardianAd,
            .clientEmail = student.guardianEmail,
            .clientPhone = student.guardianPhone,
            .clientDetails = request.details,
            .category = L"School Fees",
            .currency = request.currency,
            .paymentItems = summary.items,
            .createdBy = request.createdBy,
            .dateCreated = request.dateCreated,
            .modifiedBy = request.modifiedBy,
            .dateModified = request.dateModified,
            .total = summary.totalFees,
            .paid = summary.paid,
            .pending = invoicePending(summary.totalFees, summary.paid)};
}

bool issueInvoice(StudentInvoice row, CInvoice::invoice draft, CInvoice::invoice& issued, std::wstring& error)
{
    if (!CInvoice::insertInvoice(draft, draft.invoiceID, error))
        return false;
    row.studentInvoiceID = draft.invoiceID;
    const auto withdraw = [&](std::wstring& reason) { return CInvoice::withdrawInvoice(draft.invoiceID, reason); };
    const Where itsRow = studentInvoiceTable.withKey(row.studentInvoiceID) && matching(row);
    if (!insertOrWithdraw(studentInvoiceTable, row, itsRow, withdraw, error))
        return false;
    issued = std::move(draft);
    return true;
}

} // namespace

bool CStudentInvoices::getOrCreateStudentInvoice(studentInvoice& request, const studentFeeSummary& summary,
                                                 CInvoice::invoice& invoice, std::wstring& error)
{
    if (!isComplete(request))
        return fail(error, L"An invoice needs a student, a term, a class, a total and a pending amount");

    // Both readers succeed on a missing table and read nothing; an invoice must not come out without a name or number.
    CStudent::student student;
    if (!CStudent::readStudent(request.studentID, student, error))
        return false;
    if (student.studentID.empty())
        return fail(error, unexpectedResults);

    std::optional<studentInvoice> found;
    if (!findStudentInvoice(request, found, error))
        return false;
    if (!found)
        return issueInvoice(request, draftInvoice(request, student, summary), invoice, error);

    CInvoice::invoice stored;
    if (!CInvoice::readInvoice(found->studentInvoiceID, stored, error))
        return false;
    if (stored.invoiceID.empty())
        return fail(error, unexpectedResults);
    request = *found;
    invoice = std::move(stored);
    return true;
}
