#include "Trelna/tables/fees/student_invoices.h"

#include "Trelna/tables/common/stamp_columns.h"
#include "Trelna/tables/fees/storage.h"
#include "Trelna/tables/stored_under.h"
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

/// The statements that read the row that matches the request, of those the one with the largest number, and its
/// invoice. Two clients of an earlier release could each store a row for the same request; the later one holds.
std::vector<std::string> readingIssued(const StudentInvoice& request)
{
    const Computed itsNumber =
        Computed::largestNumber(studentInvoiceTable.name(), "StudentInvoiceID", matching(request));
    return {buildSelectSql(studentInvoiceTable.name(), Where::is("StudentInvoiceID", itsNumber)),
            CInvoice::readingInvoice(itsNumber)};
}

/// What a request is told where the invoice issued for it cannot be read back whole, as where its row lost its invoice.
std::wstring unreadableInvoiceText(const StudentInvoice& request)
{
    return L"The invoice of " + request.studentID + L" for " + request.termID + L" in the Class " + request.classID +
           L" could not be read back from the database, so it is neither sent nor shown. Please try again; if it "
           L"happens again, the invoice may be damaged.";
}

/// Runs the statements, with readingIssued after them, as one transaction, under the parents; see runUnder. `before`
/// are the rows of the statements, which give `rowsBefore` rows; `rows` those of readingIssued: none, or the row and
/// its invoice.
bool runAndReadIssued(std::vector<std::string> statements, std::size_t rowsBefore, const StudentInvoice& request,
                      Rows& before, Rows& rows, std::wstring& error, const Parents& parents = {})
{
    std::ranges::move(readingIssued(request), std::back_inserter(statements));
    if (!runUnder(parents, {&CInvoice::table(), &studentInvoiceTable}, statements, rows, error))
        return false;
    if (rows.size() != rowsBefore && rows.size() != rowsBefore + 2)
        return fail(error, unreadableInvoiceText(request));
    before.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rowsBefore));
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rowsBefore));
    return true;
}

bool decodeIssued(const Rows& rows, StudentInvoice& row, CInvoice::invoice& invoice, std::wstring& error)
{
    return studentInvoiceTable.decode(rows[0], row, error) && CInvoice::decodeInvoice(rows[1], invoice, error);
}

/// Issues the invoice and stores the student's row for it unless one matches the request by now, in one transaction:
/// two clients that ask at once for the same invoice get one, and never is a number given twice.
bool issue(StudentInvoice& request, CInvoice::invoice draft, CInvoice::invoice& invoice, std::wstring& error,
           const Parents& besides)
{
    // Only while its term, class and student exist, and the class lists the student.
    Parents parents = parentsOfNew({{request.termID, request.classID, {}, request.studentID}});
    parents.insert(parents.end(), besides.begin(), besides.end());
    const Where noneYet = Where::noneIn(studentInvoiceTable.name(), matching(request));
    const std::vector<ComputedColumn> itsInvoice{{"StudentInvoiceID", CInvoice::lastInvoiceNumber()}};
    std::string invoiceSql, rowSql;
    Rows stored, issued;
    if (!CInvoice::issuingInvoice(draft, noneYet, invoiceSql, error) ||
        !studentInvoiceTable.inserting(request, itsInvoice, noneYet, rowSql, error) ||
        !runAndReadIssued({invoiceSql, rowSql, "SELECT changes() AS Stored"}, 1, request, stored, issued, error,
                          parents))
        return false;
    StudentInvoice row;
    CInvoice::invoice found;
    if (issued.empty())
        return fail(error, unreadableInvoiceText(request));
    if (!decodeIssued(issued, row, found, error))
        return false;
    // This request issued it: the built invoice with its new number, and the request as it was.
    if (valueOf(stored.front(), "Stored") == L"1") {
        draft.invoiceID = row.studentInvoiceID;
        invoice = std::move(draft);
        return true;
    }
    request = std::move(row);
    invoice = std::move(found);
    return true;
}

} // namespace

bool CStudentInvoices::getOrCreateStudentInvoice(studentInvoice& request, const studentFeeSummary& summary,
                                                 CInvoice::invoice& invoice, std::wstring& error,
                                                 const Parents& besides)
{
    if (!isComplete(request))
        return fail(error, L"An invoice needs a student, a term, a class, a total and a pending amount");

    // The reader succeeds on a missing table and reads nothing; an invoice must not come out without a name.
    CStudent::student student;
    if (!CStudent::readStudent(request.studentID, student, error))
        return false;
    if (student.studentID.empty())
        return fail(error, goneText(CStudent::asParent(request.studentID)));

    // An invoice issued already is read, and nothing is stored for it.
    Rows none, issued;
    StudentInvoice row;
    CInvoice::invoice found;
    if (!runAndReadIssued({}, 0, request, none, issued, error))
        return false;
    if (issued.empty())
        return issue(request, draftInvoice(request, student, summary), invoice, error, besides);
    if (!decodeIssued(issued, row, found, error))
        return false;
    request = std::move(row);
    invoice = std::move(found);
    return true;
}
