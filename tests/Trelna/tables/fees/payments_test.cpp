/*
 * Stores fee payments with their receipts on a test server and checks the rows, the numbers handed
 * back and the totals read from them. Tests change the fixture's payment and send it with pay(),
 * which gives it a fresh entry mark, or with sendAgain(), which keeps the mark it has. A mark that
 * is already stored makes the call return the first numbers and store nothing, so the choice of
 * helper decides whether a new payment is expected. storedRows() shows whether payments and
 * receipts still pair up, also after a write was cut off halfway.
 */
#include "../parents_fixture.h"
#include "Trelna/tables/common/results.h"
#include "Trelna/tables/fees/payments.h"
#include "Trelna/tables/fees/receipts.h"
#include "column_texts.h"
#include "support/server/server_test.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

namespace {

class PaymentsTest : public ServerTest, protected CStudentPayments, protected CReceipts {
protected:
    PaymentsTest()
    {
        // The names that end in an apostrophe let the numbering test append one to the student,
        // term or class and still name a stored parent. They also take a quote through the SQL.
        storeParents({L"T1", L"T1'", L"T2"}, {L"1 Green", L"1 Green'"}, {}, {L"S1", L"S1'", L"S2"}, true);
    }

    /// A new entry each time, with a mark of its own: "entry 1", "entry 2" and so on. What it says stays the same.
    bool pay()
    {
        // The counter rises even if the send then fails, so a failed entry and the next one never
        // share a mark. Tests that set a mark by hand raise the same counter.
        payment.entryMark = L"entry " + std::to_wstring(++entries);
        return sendAgain();
    }

    /// The last entry once more, as after a failure.
    bool sendAgain(const Parents& besides = {})
    {
        // The numbers come back through the fixture's fields, for a new entry and for a repeated
        // one alike. The parents in besides are further conditions that must hold for a new entry.
        return insertStudentPayment(payment, paymentNumber, receiptNumber, error, besides);
    }

    // Gives payments, receipts and matching pairs, in that order. A pair must agree both ways, by
    // receipt number and by payment ID, so "2 2 2" means that nothing is left over, while "2 3 2"
    // would mean a receipt without its payment.
    std::string storedRows()
    {
        return scalar("SELECT count(*) || ' ' || (SELECT count(*) FROM Receipts01) || ' ' || (SELECT count(*) FROM "
                      "StudentPayments01 p JOIN Receipts01 r ON r.ReceiptID = p.ReceiptNumber AND r.PaymentID = "
                      "p.StudentPaymentID) FROM StudentPayments01");
    }

    int entries = 0;

    // Filled by position. The ID "unused" and the numbers 7 and 8 are there to be ignored, as the
    // insert assigns its own. The entry mark is not among these texts and starts empty.
    studentPayment payment{L"unused",
                           L"7",
                           L"S1",
                           L"2021",
                           L"T1",
                           L"SCI",
                           L"Form 1",
                           L"1 Green",
                           L"Uncle's cheque",
                           L"c",
                           storedAmountText(100),
                           L"Kč",
                           L"ann",
                           L"created",
                           L"bob",
                           L"modified",
                           L"8"};
    std::wstring paymentNumber, receiptNumber;
    std::vector<studentPayment> payments;
    receipt read;
};

} // namespace

TEST_F(PaymentsTest, AreStoredWithTheirReceipt)
{
    ASSERT_OK(pay());
    EXPECT_EQ(createTextOf("StudentPayments01"),
              "CREATE TABLE StudentPayments01(StudentPaymentID text primary key not null" +
                  columnTexts("PaymentNumber StudentID Year TermID ProgrammeID StreamID ClassID") +
                  columnTexts("Description Category", "", "text") +
                  columnTexts("Amount Currency CreatedBy DateCreated ModifiedBy DateModified ReceiptNumber") +
                  columnTexts(tenSpares, "", "text") + ")");
    EXPECT_EQ(createTextOf("Receipts01"),
              "CREATE TABLE Receipts01(ReceiptID text primary key not null" +
                  columnTexts("PaymentID PaymentType ReceiptStatus Year Date AccessedBy DateAccessed") +
                  columnTexts(tenSpares, "", "text") + ")");

    // The key is made of the student, the year, term, programme, stream and class in angle
    // brackets, and the payment number.
    payment.studentPaymentID = L"S1 <2021 | T1 | SCI | Form 1 | 1 Green> 1";
    payment.paymentNumber = payment.receiptNumber = L"1";
    // Spelled out so that the stored form itself is checked: 100 is kept with six decimals.
    payment.amount = L"100.000000";
    ASSERT_OK(readStudentPayments(L"S1", L"T1", L"1 Green", payments, error));
    EXPECT_THAT(payments, ElementsAre(payment));
    ASSERT_OK(readReceipt(L"1", read, error));
    // The receipt points back to the payment by its whole key, and takes its date from the
    // payment's creation and its last access from the payment's modification.
    EXPECT_EQ(read, (receipt{L"1", payment.studentPaymentID, L"Student Fees", receiptStatus::made, L"2021", L"created",
                             L"bob", L"modified"}));
}

TEST_F(PaymentsTest, AreNumberedByStudentAndClassTermAndReceiptsByTheSchool)
{
    ASSERT_OK(pay());
    ASSERT_OK(pay());
    EXPECT_EQ(paymentNumber + L" " + receiptNumber, L"2 2");

    // Receipts 12 and 2 are left, and the highest is neither the last one inserted nor the highest
    // as text. The next must be 13.
    server.sql("UPDATE Receipts01 SET ReceiptID = '12' WHERE ReceiptID = '1'");
    int lastReceipt = 12;
    // Each pass changes one more part of the key and leaves it changed. Any such change starts the
    // payment numbers at 1 again, while the receipts run on from 13 to 18.
    for (auto* text : {&payment.studentID, &payment.year, &payment.termID, &payment.programmeID, &payment.streamID,
                       &payment.classID}) {
        *text += L"'";
        ASSERT_OK(pay());
        EXPECT_EQ(paymentNumber, L"1");
        EXPECT_EQ(receiptNumber, std::to_wstring(++lastReceipt));
    }
}

TEST_F(PaymentsTest, AreSummedByCurrency)
{
    // Starts with a stale entry to show that the read clears the totals even when nothing was
    // paid.
    currencyTotals totals{{L"stale", 1}};
    ASSERT_OK(readStudentPaymentAmounts(L"S1", payment.paidFor(), totals, error));
    EXPECT_THAT(totals, IsEmpty());

    // For S1 in T1 the USD payments make 100 + 50.5 = 150.5; the 900 belongs to another term and
    // the 7 to another student. "none" is no number and counts as 0, but its currency is still
    // listed, and "usd" stays apart from "USD".
    const std::array<const wchar_t*, 4> paid[] = {{L"S1", L"T2", L"900", L"USD"},  {L"S1", L"T1", L"100", L"USD"},
                                                  {L"S2", L"T1", L"7", L"USD"},    {L"S1", L"T1", L"20", L"EUR"},
                                                  {L"S1", L"T1", L"50.5", L"USD"}, {L"S1", L"T1", L"none", L"usd"}};
    for (const auto& texts : paid) {
        // tuple_cat turns the array into a tuple that can be assigned to the four tied fields.
        std::tie(payment.studentID, payment.termID, payment.amount, payment.currency) = std::tuple_cat(texts);
        ASSERT_OK(pay());
    }
    // paidFor() follows the payment's present fields, so the last row of the table above must
    // leave T1 there.
    ASSERT_OK(readStudentPaymentAmounts(L"S1", payment.paidFor(), totals, error));
    EXPECT_THAT(totals, ElementsAre(Pair(L"USD", 150.5), Pair(L"EUR", 20), Pair(L"usd", 0)));

    std::map<std::wstring, currencyTotals> byStudent;
    ASSERT_OK(readPaymentAmountsOfClass(payment.paidFor(), byStudent, error));
    // The class read splits the same term by student, so here S2's 7 appears, and the 900 of T2
    // still does not.
    EXPECT_THAT(byStudent, ElementsAre(Pair(L"S1", totals), Pair(L"S2", currencyTotals{{L"USD", 7}})));
}

TEST_F(PaymentsTest, AmountsThatAnEarlierReleaseStoredAsTypedCountToTheCentAndStayAsTheyWere)
{
    for (const wchar_t* amount : {L"744.975000", L"0.105", L"0.004"}) {
        payment.amount = amount;
        ASSERT_OK(pay());
    }
    currencyTotals totals;
    ASSERT_OK(readStudentPaymentAmounts(L"S1", payment.paidFor(), totals, error));
    // Each amount is rounded before it is added: 744.98 + 0.11 + 0.00 = 745.09. Rounding the sum
    // 745.084 instead would give 745.08.
    EXPECT_THAT(totals, ElementsAre(Pair(L"Kč", 745.09)));
    ASSERT_OK(readStudentPayments(L"S1", L"T1", L"1 Green", payments, error));
    std::vector<std::wstring> amounts;
    for (const auto& stored : payments)
        amounts.push_back(stored.amount);
    // Rounding is for the sum alone; the stored texts come back unchanged.
    EXPECT_THAT(amounts, ElementsAre(L"744.975000", L"0.105", L"0.004"));
}

TEST_F(PaymentsTest, ARefusalLeavesNeitherPaymentNorReceipt)
{
    ASSERT_OK(pay());
    refuse("INSERT ON Receipts01");
    EXPECT_FAILS_WITH(pay(), L"Refused");
    stopRefusing();

    // A description that equals a column name, letter case aside, is refused.
    payment.description = L"amount";
    EXPECT_FAILS_WITH(pay(), L"Value conflict with column Amount");

    // A key that is taken, however that came about, leaves nothing of the entry either.
    payment.description = L"cash";
    // The stored payment keeps its number 1 but takes the key that number 2 will get, so the next
    // insert meets a duplicate primary key.
    server.sql("UPDATE StudentPayments01 SET StudentPaymentID = 'S1 <2021 | T1 | SCI | Form 1 | 1 Green> 2'");
    EXPECT_FAILS_WITH(pay(), L"UNIQUE");

    EXPECT_EQ(rowCount("StudentPayments01"), 1);
    EXPECT_EQ(scalar("SELECT group_concat(ReceiptID) FROM Receipts01"), "1");
}

TEST_F(PaymentsTest, ReceiptsAreStoredAsMadeAndReadWithAnyStatus)
{
    ASSERT_OK(readReceipt(L"1", read, error));
    // The ID 9 and the status given here are ignored: the receipt is stored as number 1 with the
    // status Made.
    ASSERT_OK(insertReceipt({.receiptID = L"9", .status = receiptStatus::deleted}, receiptNumber, error));
    EXPECT_EQ(scalar("SELECT ReceiptID || ReceiptStatus FROM Receipts01"), "1Made");
    EXPECT_FAILS_WITH(readReceipt(L"9", read, error), unexpectedResults);

    // The stored words are matched with their case, so "made" reads as unknown, without an error.
    const std::pair<std::string, receiptStatus> words[] = {
        {"Issued", receiptStatus::issued}, {"Deleted", receiptStatus::deleted}, {"made", receiptStatus::unknown}};
    for (const auto& [word, status] : words) {
        server.sql("UPDATE Receipts01 SET ReceiptStatus = '" + word + "'");
        ASSERT_OK(readReceipt(L"1", read, error));
        EXPECT_EQ(read.status, status) << word;
    }
}

TEST_F(PaymentsTest, AnEntrySentAgainIsStoredOnceButAnEqualEntryIsAnother)
{
    ASSERT_OK(pay());
    ASSERT_OK(pay());
    // The mark of the second entry is already stored, so its numbers come back and no row is
    // added.
    ASSERT_OK(sendAgain());
    EXPECT_EQ(paymentNumber + L" " + receiptNumber, L"2 2");
    EXPECT_EQ(storedRows(), "2 2 2");

    // The same amount, description, author and minute: two instalments, not a resend.
    ASSERT_OK(pay());
    EXPECT_EQ(paymentNumber + L" " + receiptNumber, L"3 3");
    // An entry without a mark is given one, so that it is one payment of its own too.
    payment.entryMark.clear();
    // The mark made up for an entry is not written back to the payment. If it were, the second
    // send would pass for a repeat and return 4 4.
    for (const auto* expected : {L"4 4", L"5 5"}) {
        ASSERT_OK(sendAgain());
        EXPECT_EQ(paymentNumber + L" " + receiptNumber, expected);
    }
    EXPECT_EQ(storedRows(), "5 5 5");
    EXPECT_EQ(scalar("SELECT count(DISTINCT Other1) FROM StudentPayments01 WHERE Other1 <> ''"), "5");
}

// The class is given to another instructor after an entry whose reply was lost: its second send gives back its numbers,
// but a new entry is stored nowhere.
TEST_F(PaymentsTest, AnEntryUnderAParentThatNoLongerHoldsIsRefusedUnlessItWasStoredBefore)
{
    server.sql("UPDATE Class06 SET ClassInstructor = 'T-1' WHERE ClassID = '1 Green'");
    // A condition that the class is still led by T-1, checked at the server together with the
    // entry.
    const Parents ledByHim{CClass::ledAsParent(L"1 Green", L"T-1")};
    ASSERT_OK(pay());
    // Set by hand because pay() takes no further parents.
    payment.entryMark = L"entry " + std::to_wstring(++entries);
    ASSERT_OK(sendAgain(ledByHim));
    server.sql("UPDATE Class06 SET ClassInstructor = 'T-2' WHERE ClassID = '1 Green'");
    // The mark is found before the parent could refuse, so the change of instructor does not
    // matter here.
    ASSERT_OK(sendAgain(ledByHim));
    EXPECT_EQ(paymentNumber + L" " + receiptNumber, L"2 2");

    payment.entryMark = L"entry " + std::to_wstring(++entries);
    EXPECT_FAILS_WITH(sendAgain(ledByHim), ledByHim.front().gone);
    EXPECT_EQ(storedRows(), "2 2 2");
}

// Another client takes the student out of the class: a new entry is refused there, naming him, and one that was stored
// before he left, sent again after its reply was lost, gives back its numbers.
TEST_F(PaymentsTest, ANewEntryIsStoredOnlyWhileTheClassListsTheStudent)
{
    ASSERT_OK(pay());
    CClass::classInfo green;
    ASSERT_OK(CClass::readClass(L"1 Green", green, error));
    // Takes out S1 alone, so the class itself and its other students stay.
    std::erase_if(green.students, [](const CClass::student& student) { return student.studentID == L"S1"; });
    ASSERT_OK(CClass::updateClass(green, {}, error));

    ASSERT_OK(sendAgain());
    EXPECT_EQ(paymentNumber + L" " + receiptNumber, L"1 1");
    EXPECT_FAILS_WITH(pay(), L"The Student S1 is no longer listed in the Class 1 Green: another user moved or removed "
                             L"the student meanwhile");
    EXPECT_EQ(storedRows(), "1 1 1");
}

TEST_F(PaymentsTest, AReceiptThatAnEarlierReleaseLeftWithoutItsPaymentStaysAsItIs)
{
    ASSERT_OK(pay());
    // Such a release issued the receipt, and then lost the payment that was to take its number.
    server.sql("INSERT INTO Receipts01 SELECT '2', 'S1 <2021 | T1 | SCI | Form 1 | 1 Green> 2', PaymentType, "
               "ReceiptStatus, Year, Date, AccessedBy, DateAccessed, '', '', '', '', '', '', '', '', '', '' "
               "FROM Receipts01");
    // Payment numbers are taken from the payments and receipt numbers from the receipts, hence 2
    // and 3. Receipt 2 is neither reused nor replaced, although it names the very key this payment
    // gets.
    ASSERT_OK(pay());
    EXPECT_EQ(paymentNumber + L" " + receiptNumber, L"2 3");
    EXPECT_EQ(scalar("SELECT group_concat(ReceiptID) FROM Receipts01 WHERE ReceiptID NOT IN "
                     "(SELECT ReceiptNumber FROM StudentPayments01)"),
              "2");
}

// The parameter is the head of an SQLite trigger: when it fires and on which table.
class CutOffPaymentTest : public PaymentsTest, public testing::WithParamInterface<const char*> {};

// A refused write stands for a connection that is lost there: nothing after it reaches the server.
TEST_P(CutOffPaymentTest, StoresBothOrNeitherAndOnceOnARetry)
{
    ASSERT_OK(pay());
    ASSERT_OK(pay());
    // RAISE(FAIL) stops the statement but keeps what it has already changed, so after an AFTER
    // INSERT trigger the new row goes only if the whole transaction is rolled back.
    server.sql(std::string{"CREATE TRIGGER cut "} + GetParam() + " BEGIN SELECT RAISE(FAIL, 'Connection lost'); END");
    EXPECT_FAILS_WITH(pay(), L"Connection lost");
    EXPECT_EQ(storedRows(), "2 2 2");
    EXPECT_FAILS_WITH(sendAgain(), L"Connection lost");

    server.sql("DROP TRIGGER cut");
    // The same mark as in the two failed sends. The numbers are 3 3, so the failures have used up
    // none.
    ASSERT_OK(sendAgain());
    EXPECT_EQ(paymentNumber + L" " + receiptNumber, L"3 3");
    // And once its reply is lost, after it was stored.
    ASSERT_OK(sendAgain());
    EXPECT_EQ(paymentNumber + L" " + receiptNumber, L"3 3");
    EXPECT_EQ(storedRows(), "3 3 3");
    ASSERT_OK(readStudentPayments(L"S1", L"T1", L"1 Green", payments, error));
    // Payments are read with the newest last, and the mark comes back with them.
    EXPECT_EQ(payments.back().entryMark, L"entry 3");
}

// Before and after each of the two inserts, so the cut falls on either side of both rows whichever
// is written first.
INSTANTIATE_TEST_SUITE_P(AtEachWrite, CutOffPaymentTest,
                         testing::Values("BEFORE INSERT ON Receipts01", "AFTER INSERT ON Receipts01",
                                         "BEFORE INSERT ON StudentPayments01", "AFTER INSERT ON StudentPayments01"));
