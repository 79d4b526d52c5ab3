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

/// Issues the invoice and stores the student's row for it unless one matches the request already, and reads the row
/// that matches and its invoice, in one transaction: two clients that ask at once for the same invoice get one, and
/// never is a number given twice.
bool issueOrRead(StudentInvoice& request, const CInvoice::invoice& draft, CInvoice::invoice& invoice,
                 std::wstring& error)
{
    const Where noneYet = Where::noneIn(studentInvoiceTable.name(), matching(request));
    // Rows that an earlier release stored for the same request, at the same moment, are told apart by their numbers.
    const Computed itsNumber =
        Computed::largestNumber(studentInvoiceTable.name(), "StudentInvoiceID", matching(request));
    const std::vector<ComputedColumn> itsInvoice{{"StudentInvoiceID", CInvoice::lastInvoiceNumber()}};
    std::string invoiceSql, rowSql;
    if (!CInvoice::issuingInvoice(draft, noneYet, invoiceSql, error) ||
        !studentInvoiceTable.inserting(request, itsInvoice, noneYet, rowSql, error))
        return false;
    const std::vector<std::string> statements{
        invoiceSql, rowSql, "SELECT changes() AS Stored",
        buildSelectSql(studentInvoiceTable.name(), Where::is("StudentInvoiceID", itsNumber)),
        CInvoice::readingInvoice(itsNumber)};
    Rows rows;
    if (!runTransaction({&CInvoice::table(), &studentInvoiceTable}, statements, rows, error))
        return false;
    // Whether this request stored the row, the row, then its invoice.
    StudentInvoice row;
    CInvoice::invoice stored;
    if (rows.size() != 3)
        return fail(error, unexpectedResults);
    if (!studentInvoiceTable.decode(rows[1], row, error) || !CInvoice::decodeInvoice(rows[2], stored, error))
        return false;
    // A request that finds its invoice takes the row that it found; one that issues it stays as it was.
    if (valueOf(rows[0], "Stored") == L"0")
        request = std::move(row);
    invoice = std::move(stored);
    return true;
}

} // namespace

bool CStudentInvoices::getOrCreateStudentInvoice(studentInvoice& request, const studentFeeSummary& summary,
                                                 CInvoice::invoice& invoice, std::wstring& error)
{
    if (!isComplete(request))
        return fail(error, L"An invoice needs a student, a term, a class, a total and a pending amount");

    // The reader succeeds on a missing table and reads nothing; an invoice must not come out without a name.
    CStudent::student student;
    if (!CStudent::readStudent(request.studentID, student, error))
        return false;
    if (student.studentID.empty())
        return fail(error, unexpectedResults);

    return issueOrRead(request, draftInvoice(request, student, summary), invoice, error);
}
