/*
 * Issues invoices on a test server and checks both what the call returns and the rows it stores.
 * The fixture stores one student, two terms and two classes that list her; the tests then vary a
 * shared request and summary and call getInvoice(). Issuing writes a row to Invoices01 and one to
 * StudentInvoices01, while a request that matches a stored StudentInvoices01 row gets the invoice
 * of that row back. The invoice ID tells the two outcomes apart, because a new invoice takes the
 * next number.
 */
#include "../parents_fixture.h"
#include "Trelna/tables/fees/student_invoices.h"
#include "Trelna/tables/students.h"
#include "column_texts.h"
#include "support/server/server_test.h"

using namespace std::string_literals;

namespace {

class InvoicesTest : public ServerTest, protected CStudentInvoices {
protected:
    void SetUp() override
    {
        const CStudent::student student{.studentID = L"S1",
                                        .name = L"Mary",
                                        .secondName = L"Růžena",
                                        .surname = L"O'Brien",
                                        .guardianPhone = L"555",
                                        .guardianEmail = L"pa@home.example",
                                        .guardianAd = L"1 High St"};
        ASSERT_OK(CStudent::insertStudents({student}, error));
        // T11 and 1 Green1 are there for the reuse test, which appends "1" to the term and the
        // class and must still name stored ones.
        storeParents({L"T1", L"T11"}, {L"1 Green", L"1 Green1"});
        // A new invoice is refused for a class that does not list the student, so S1 is put in
        // both classes.
        listInClasses({L"1 Green", L"1 Green1"}, {L"S1"});
    }

    bool getInvoice() { return getOrCreateStudentInvoice(request, summary, invoice, error); }

    // Filled by position, so a field added in the middle of the struct would shift the texts after
    // it. The first text, the invoice's own ID, stays empty because the call assigns the number.
    studentInvoice request{L"",
                           L"S1",
                           L"2021",
                           L"T1",
                           L"SCI",
                           L"Form 1",
                           L"1 Green",
                           L"1 Green, Science",
                           L"",
                           storedAmountText(1500),
                           storedAmountText(0),
                           L"Kč",
                           L"ann",
                           L"created",
                           L"bob",
                           L"modified"};
    // The item is 3 times 500, which makes the total of 1500; paying 1750.5 against it leaves
    // -250.5 pending.
    studentFeeSummary summary{.totalFees = 1500, .paid = 1750.5, .items = {{L"a", L"b", L"c", 3, 500, 1500}}};
    CInvoice::invoice invoice;
};

} // namespace

TEST_F(InvoicesTest, AreIssuedFromTheSummaryAndTheStudent)
{
    const studentInvoice asked = request;
    ASSERT_OK(getInvoice());
    // Issuing does not write the new ID into the request. Reuse does overwrite the request, as the
    // next test shows.
    EXPECT_EQ(request, asked);
    // The invoice's date is the request's modification date, and the client's address, e-mail and
    // phone are the guardian's.
    EXPECT_EQ(invoice,
              (CInvoice::invoice{L"1", L"S1", L"2021", L"modified", L"Mary Růžena O'Brien (S1)", L"1 High St",
                                 L"pa@home.example", L"555", L"1 Green, Science", L"School Fees", L"Kč", summary.items,
                                 L"ann", L"created", L"bob", L"modified", 1500, 1750.5, -250.5}));

    const std::string lastColumns =
        columnTexts("CreatedBy DateCreated ModifiedBy DateModified") + columnTexts(tenSpares, "", "text") + ")";
    EXPECT_EQ(createTextOf("Invoices01"),
              "CREATE TABLE Invoices01(InvoiceID text primary key not null" +
                  columnTexts("InvoiceRef Year Date IssuedTo ClientAddress ClientEmail ClientPhone ClientDetails "
                              "Category Currency PaymentItems Total Paid Pending") +
                  lastColumns);
    EXPECT_EQ(createTextOf("StudentInvoices01"),
              "CREATE TABLE StudentInvoices01(StudentInvoiceID text primary key not null" +
                  columnTexts("StudentID Year TermID ProgrammeID StreamID ClassID") +
                  columnTexts("Details Category", "", "text") + columnTexts("Total Pending Currency") + lastColumns);
    EXPECT_EQ(scalar("SELECT Total || ' ' || Paid || ' ' || Pending FROM Invoices01"),
              "1500.000000 1750.500000 -250.500000");
    // This Pending is the amount in the request, 0, and not the -250.5 worked out for the invoice,
    // because this row records what was asked for.
    EXPECT_EQ(scalar("SELECT StudentInvoiceID || ' ' || Pending FROM StudentInvoices01"), "1 0.000000");
    // The s suffix keeps the text whole past its NUL characters; a plain literal would end after
    // "a". The space after each \0 also keeps the next digit out of the escape.
    EXPECT_EQ(archiveOf("SELECT PaymentItems FROM Invoices01"),
              "0 0 1 0 0 0 1 a\0 1 b\0 1 c\0 3 5.00000000000000000e+02 1.50000000000000000e+03"s);
}

TEST_F(InvoicesTest, AreReusedUntilTheTotalOrTheAmountOwedChanges)
{
    ASSERT_OK(getInvoice());
    const CInvoice::invoice first = invoice;
    studentInvoice firstRow = request;
    firstRow.studentInvoiceID = L"1";

    // Neither the author of the change nor the sum paid takes part in the match: 2000 paid would
    // leave -500, yet the first invoice comes back with its -250.5.
    request.modifiedBy = L"carol";
    summary = {.totalFees = 1500, .paid = 2000};
    ASSERT_OK(getInvoice());
    EXPECT_EQ(invoice, first);
    // The request now holds the stored row, with ID 1 and "bob" in place of "carol".
    EXPECT_EQ(request, firstRow);

    int issued = 1;
    // The changes pile up, so each pass asks for a combination that is not stored yet and gets ID
    // 2, 3, 4 and then 5. The ID left in the request by the reuse does not matter.
    for (auto* text : {&request.total, &request.pending, &request.termID, &request.classID}) {
        *text += L"1";
        ASSERT_OK(getInvoice());
        EXPECT_EQ(invoice.invoiceID, std::to_wstring(++issued));
    }
}

TEST_F(InvoicesTest, TheResidueOfAddingUpIsNothingPending)
{
    // 0.1 + 0.2 paid against 0.3 leaves -5.6e-17, which six decimals would write as "-0.000000".
    summary = {.totalFees = 0.3, .paid = 0.1 + 0.2};
    ASSERT_OK(getInvoice());
    // Negative zero equals 0.0, so this check alone would miss a kept sign; the stored text below
    // shows it.
    EXPECT_EQ(invoice.pending, 0.0);
    EXPECT_EQ(scalar("SELECT Pending FROM Invoices01"), "0.000000");
}

TEST_F(InvoicesTest, OfSeveralThatMatchTheHighestNumberIsReused)
{
    for (const wchar_t* total : {L"1", L"2", L"3"}) {
        request.total = total;
        ASSERT_OK(getInvoice());
    }
    // After these two updates the three rows match the same request, under the IDs 1, 10 and 3.
    // Compared as text "3" would be the highest, so the test passes only if IDs are compared as
    // numbers.
    server.sql("UPDATE Invoices01 SET InvoiceID = '10' WHERE InvoiceID = '2'");
    server.sql("UPDATE StudentInvoices01 SET Total = '3', StudentInvoiceID = replace(StudentInvoiceID, '2', '10')");
    ASSERT_OK(getInvoice());
    EXPECT_EQ(invoice.invoiceID, L"10");
    EXPECT_EQ(rowCount("Invoices01"), 3);
}

TEST_F(InvoicesTest, AnIncompleteRequestOrAnUnknownStudentFails)
{
    for (auto* text : {&request.studentID, &request.termID, &request.classID, &request.total, &request.pending}) {
        // Empties one required field and keeps its text, so that the next pass fails for its own
        // field alone.
        const std::wstring kept = std::exchange(*text, L"");
        const studentInvoice asked = request;
        EXPECT_FAILS_WITH(getInvoice(), L"An invoice needs");
        EXPECT_EQ(request, asked);
        *text = kept;
    }
    request.studentID = L"S2";
    EXPECT_FAILS_WITH(getInvoice(), L"The Student S2 no longer exists");
    // A missing student table is reported like a missing student, and none of the refused calls
    // has created Invoices01.
    server.sql("DROP TABLE Students03");
    EXPECT_FAILS_WITH(getInvoice(), L"The Student S2 no longer exists");
    EXPECT_EQ(createTextOf("Invoices01"), "");
}

// An invoice issued while the class listed the student stays his; a new one is issued there only while it lists him.
TEST_F(InvoicesTest, AreIssuedOnlyWhileTheClassListsTheStudent)
{
    ASSERT_OK(getInvoice());
    CClass::classInfo green;
    ASSERT_OK(CClass::readClass(L"1 Green", green, error));
    green.students.clear();
    ASSERT_OK(CClass::updateClass(green, {}, error));

    // The match is looked for before the class list is checked, so an invoice already issued is
    // still found.
    ASSERT_OK(getInvoice());
    EXPECT_EQ(invoice.invoiceID, L"1");
    // No stored row has this total, so a new invoice would be needed, and that takes a listed
    // student.
    request.total = storedAmountText(1400);
    EXPECT_FAILS_WITH(getInvoice(), L"The Student S1 is no longer listed in the Class 1 Green: another user moved or "
                                    L"removed the student meanwhile");
    EXPECT_EQ(rowCount("Invoices01"), 1);
    EXPECT_EQ(rowCount("StudentInvoices01"), 1);
}

TEST_F(InvoicesTest, AFailureLeavesNoInvoiceBehind)
{
    ASSERT_OK(getInvoice());
    // A new total forces an issue; the old request would be reused and insert nothing.
    request.total = L"1";
    refuse("INSERT ON StudentInvoices01");
    EXPECT_FAILS_WITH(getInvoice(), L"Refused");
    EXPECT_EQ(rowCount("Invoices01"), 1);

    server.sql("DROP TABLE StudentInvoices01");
    server.sql("CREATE TABLE StudentInvoices01(Damaged)");
    EXPECT_FAILS_WITH(getInvoice(), L"No such column");
    EXPECT_EQ(rowCount("Invoices01"), 1);
}

TEST_F(InvoicesTest, ARowWhoseInvoiceIsGoneFails)
{
    ASSERT_OK(getInvoice());
    // The StudentInvoices01 row survives both losses, so the request still matches. The call then
    // fails instead of issuing a second invoice, whether the table is empty or gone.
    for (const char* loss : {"DELETE FROM Invoices01", "DROP TABLE Invoices01"}) {
        server.sql(loss);
        EXPECT_FAILS_WITH(getInvoice(),
                          L"The invoice of S1 for T1 in the Class 1 Green could not be read back from the "
                          L"database, so it is neither sent nor shown. Please try again; if it happens "
                          L"again, the invoice may be damaged.");
    }
}
