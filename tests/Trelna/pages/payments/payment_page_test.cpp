/*
 * Takes school fees through the Student Payment and View Student Payments pages and checks the
 * stored payments, the numbered receipts and their way to PDF, printer and e-mail. The fixture
 * sets up a charged class, walks from the Fees page to either page and reads payments back from
 * the tables. Hooks change the class, the fees or the connection between the user's Yes and the
 * INSERT, where the page's earlier check no longer helps. After a refusal the form must still be
 * filled in and usable; after a success its button is disabled, so each further payment begins by
 * opening the form again.
 */
#include "Trelna/core/texts.h"
#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/payments.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/users.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"
#include "support/documents/documents.h"
#include "support/mail/smtp_server.h"
#include "support/scratch.h"

using namespace testing;

namespace {

/// A class of three students, each charged US$ 1000 by the stream.
class PaymentPageTest : public ClientTest {
protected:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    PaymentPageTest() : ClientTest{{.students = 3, .studentsPerClass = 3, .termsWithMarks = 0}}
    {
        EXPECT_TRUE(CClass::readClass(school.classIDs[0], classInfo, error)) << toNarrow(error);
        FeeStructure fees;
        fees.year = school.year;
        // The year and term must be the ones that openPayment() chooses, or the Fees page would
        // not show the charge of 1000.
        fees.termID = school.termIDs[0];
        fees.currency = L"US$";
        fees.fixedFeeItems = {{L"Tuition", L"1000"}};
        EXPECT_TRUE(CStreamFeeStructure::insertStreamFeeStructure({fees, fees.termID + L" <Form 1>", L"Form 1"}, error))
            << toNarrow(error);
    }

    // The first student of the class, whose payments stored() reads. Tests that need somebody
    // else's payment take students[1].
    std::string studentID() const { return toNarrow(classInfo.students[0].studentID); }

    /// A sender, but no server to send to: what is handed over stays in the outbox.
    static void setUpSender()
    {
        const ClientSettings settings = ClientSettings::encrypted();
        settings.write(setting::emailAddress, L"office@school.example");
        settings.write(setting::emailDisplayName, L"School Office");
        settings.write(setting::emailSignature, L"true");
    }

    // Opens the form anew for each amount, since Make Payment stays disabled once a payment is
    // stored. The receipts are numbered in the order of the amounts.
    void payInTurn(std::initializer_list<const char*> amounts)
    {
        for (const char* amount : amounts)
            openPayment().type("e.g. 20", amount).click("Make Payment").click("Yes");
    }

    /// Nothing clipped or overlapping in the smallest window, nor in a large one.
    void expectFits()
    {
        for (const auto& [width, height] : {std::pair{1000, 600}, {1920, 1040}})
            EXPECT_THAT(user.resize(width, height).layoutProblems(), IsEmpty()) << user.page() << " at " << width;
        // Leaves the window at the smaller size, so the rest of the test runs where space is
        // tightest.
        user.resize(1000, 600);
    }

    /// From the payment page, through the Fees page that opened it.
    WindowDriver& openHistory()
    {
        return user.click("Go to previous page").rightClick(studentID()).click("View Payments");
    }

    WindowDriver& openPayment()
    {
        // Goes back until there is no page to return to, which lets a test call this from wherever
        // its last step ended. Opening Fees again also makes it count the payments stored since.
        while (user.shows("Go to previous page"))
            user.click("Go to previous page");
        user.click("Admin")
            .click("Fees")
            .choose("Year", toNarrow(school.year))
            .choose("Term/Semester", toNarrow(school.termIDs[0]));
        // The class comes first, because selecting it is what lists its students.
        user.select(toNarrow(school.classIDs[0])).select(studentID());
        return user.rightClick(studentID()).click("Pay Fees");
    }

    // Reads the table past the page, so a test can tell that a refused payment left nothing
    // behind.
    std::vector<CStudentPayments::studentPayment> stored()
    {
        std::vector<CStudentPayments::studentPayment> payments;
        EXPECT_TRUE(CStudentPayments::readStudentPayments(classInfo.students[0].studentID, school.termIDs[0],
                                                          school.classIDs[0], payments, error));
        return payments;
    }

    std::string amountsOf(const std::vector<CStudentPayments::studentPayment>& payments)
    {
        std::string amounts;
        // Writes each payment as amount, slash, receipt number and a blank. A payment of 400 with
        // the first receipt gives "400.000000/1 ", so one comparison covers the amounts, their
        // order and the numbering.
        for (const auto& payment : payments)
            amounts += toNarrow(payment.amount + L"/" + payment.receiptNumber + L" ");
        return amounts;
    }

    /// The class as it is with another instructor wherever the Instructor leads or teaches it.
    CClass::classInfo takenFromTheInstructor()
    {
        // The Instructor's own ID is needed to find the places that name him and to choose
        // somebody else as the replacement.
        std::wstring own;
        require(CUser::readUserInstructorId(SampleSchool::instructor, own, error), error);
        CClass::classInfo changed = classInfo;
        // Courses without an instructor are passed over, since an empty ID also differs from his
        // and would leave the class with nobody instead of with another instructor.
        const auto other = std::ranges::find_if(changed.courses, [&](const auto& course) {
            return !course.instructor.instructorID.empty() && course.instructor.instructorID != own;
        });
        EXPECT_NE(other, changed.courses.end());
        const CClass::instructor replacement = other->instructor;
        const auto reassign = [&](CClass::instructor& instructor) {
            if (instructor.instructorID == own)
                instructor = replacement;
        };
        reassign(changed.classInstructor);
        for (auto& course : changed.courses)
            reassign(course.instructor);
        // Every student's course entry carries its own instructor besides the one in the course
        // list. One entry left unchanged would still name him as teaching in the class.
        for (auto& course : changed.studentCourses)
            reassign(course.course.instructor);
        return changed;
    }

    // Stays as it was read at the start. Tests change a copy and later store this one to put the
    // class back.
    CClass::classInfo classInfo;
    const std::filesystem::path pdf = scratchPath(L"receipt.pdf");
};

TEST_F(PaymentPageTest, TakesAPaymentInTwoPartsAndHandsItsReceipts)
{
    openPayment();
    ASSERT_EQ(user.page(), "Student Payment");
    expectFits();
    EXPECT_TRUE(user.shows("US$ 1000.00"));
    // There is no receipt before a payment is stored. Afterwards it is the other way round: the
    // receipt commands are enabled and Make Payment is disabled.
    EXPECT_FALSE(user.enabled("Print receipt"));

    user.type("e.g. 20", "400");
    // Updated while typing, before anything is stored: 1000 less 400 leaves 600.
    EXPECT_TRUE(user.shows("US$ 600.00"));
    EXPECT_EQ(user.click("Make Payment").lastMessage().title, "Make Payment");
    user.click("Yes");
    EXPECT_THAT(amountsOf(stored()), StrEq("400.000000/1 "));
    EXPECT_FALSE(user.enabled("Make Payment"));
    EXPECT_TRUE(user.enabled("Export receipt to a PDF"));

    user.click("Export receipt to a PDF");
    EXPECT_THAT(user.suggestedFile(), StartsWith("Receipt 001"));
    user.chooseFile(pdf).click("No");
    EXPECT_THAT(join(pdfLines(pdf), " "), HasSubstr("400.00"));

    user.click("Preview receipt");
    EXPECT_EQ(user.page(), "Student Receipt - Print Preview");
    expectFits();
    const auto printed = scratchPath(L"printed.pdf");
    // The answer has to be prepared before Print is clicked, as the dialog opens during that
    // click.
    answerPrintDialog(printed);
    // The file may appear some time after the click, so the test waits for it before reading it.
    user.click("Print").waitUntil([&] { return std::filesystem::exists(printed); });
    EXPECT_EQ(user.page(), "Student Payment");
    EXPECT_THAT(join(pdfLines(printed), " "), AllOf(HasSubstr("400.00"), HasSubstr("Receipt Number 001")));

    // The second part: the Fees page has counted the first.
    openPayment();
    // The new form starts from the 600 still owed and not from the full fee, so paying 600 settles
    // it.
    EXPECT_TRUE(user.shows("US$ 600.00"));
    user.type("e.g. 20", "600").click("Make Payment").click("Yes");
    EXPECT_THAT(amountsOf(stored()), StrEq("400.000000/1 600.000000/2 "));
    const auto second = scratchPath(L"second.pdf");
    answerPrintDialog(second);
    user.click("Print receipt").waitUntil([&] { return std::filesystem::exists(second); });
    EXPECT_THAT(join(pdfLines(second), " "), AllOf(HasSubstr("600.00"), HasSubstr("Receipt Number 002")));
}

TEST_F(PaymentPageTest, RefusesAnAmountOfMoreThanTwoDecimalsBeforeAskingAndStoresWhatItConfirms)
{
    openPayment().type("e.g. 20", "744.975");
    // 1000 less 744.975 is 255.025, shown as 255.02. The preview still gives a figure for an
    // amount that Make Payment then refuses.
    EXPECT_TRUE(user.shows("US$ 255.02")) << "Due after payment counts it to the cent";
    user.click("Make Payment");
    // The refusal comes in place of the question, so there is no Yes to click and nothing is
    // stored.
    EXPECT_THAT(user.lastMessage(),
                isMessage("Making Payment Failed", "An amount of money can have at most two decimals"));
    EXPECT_THAT(stored(), IsEmpty());
    EXPECT_TRUE(user.enabled("Make Payment"));

    user.type("e.g. 20", "744.97").click("Make Payment");
    // The question names the very amount that is stored after Yes, 744.97, with no rounding in
    // between.
    EXPECT_THAT(user.lastMessage(), isMessage("Make Payment", HasSubstr("pay US$ 744.97 for")));
    user.click("Yes");
    EXPECT_THAT(amountsOf(stored()), StrEq("744.970000/1 "));
}

TEST_F(PaymentPageTest, TheHistoryListsThePaymentsAndHandsTheirReceipts)
{
    for (const char* amount : {"300", "200"})
        openPayment().type("e.g. 20", amount).click("Make Payment").click("Yes");
    // The history is reached from the Fees page, with the student still listed after going back.
    user.click("Go to previous page").rightClick(studentID()).click("View Payments");
    ASSERT_EQ(user.page(), "View Student Payments");
    expectFits();
    EXPECT_THAT(user.column("Receipt #"), ElementsAre("001", "002"));
    EXPECT_THAT(user.column("Amount"), ElementsAre("US$ 300.00", "US$ 200.00"));

    // A preview shows one receipt, so a selection of two is refused even though only 002 was
    // right-clicked.
    user.selectRows({"001", "002"}).rightClick("002").click("Preview Receipt");
    EXPECT_EQ(user.lastMessage().text, "Check to make sure a single payment is selected in the list");
    user.select("002").rightClick("002").click("Publish Receipt to PDF");
    EXPECT_THAT(user.suggestedFile(), StartsWith("Receipt 002"));
    user.chooseFile(pdf).click("No");
    EXPECT_THAT(join(pdfLines(pdf), " "), HasSubstr("200.00"));

    // Several receipts go in one e-mail or in one each; without a sender nothing goes.
    user.selectRows({"001", "002"}).rightClick("001").click("Email Receipt");
    EXPECT_EQ(user.lastMessage().title, "Multiple Emails");
    // No asks for all receipts in one e-mail, as the later test on attachments shows. It still
    // fails here, because no sender has been set up.
    user.click("No");
    EXPECT_THAT(user.lastMessage(), isMessage("Sending Receipt Failed", HasSubstr("Go to Options->Email Settings")));
    EXPECT_EQ(user.page(), "View Student Payments");
}

TEST_F(PaymentPageTest, PrintingTheChosenReceiptsStopsAtTheFirstThatCannotBeRead)
{
    payInTurn({"300", "200", "100"});
    // Removes the receipt but leaves its payment, so the history still lists 002 and only printing
    // it finds the gap.
    server.sql("DELETE FROM Receipts01 WHERE ReceiptID = '2'");
    openHistory();
    const auto printed = scratchPath(L"printed.pdf");
    answerPrintDialog(printed);
    // The rows are selected as 003, 001, 002 but printed in the order of the list: 001 is printed,
    // 002 fails, and 003 is not reached.
    user.selectRows({"003", "001", "002"}).rightClick("001").click("Print Receipt");
    EXPECT_THAT(user.lastMessage(), isMessage("Printing Receipt Failed",
                                              HasSubstr("The Receipt 002 of the Payment 2 is not stored any more")));
    // Each receipt is a print job of its own, which writes the file afresh: the third was never printed.
    EXPECT_THAT(join(pdfLines(printed), " "),
                AllOf(HasSubstr("Receipt Number 001"), Not(HasSubstr("Receipt Number 003"))));
}

TEST_F(PaymentPageTest, ReceiptsInOneEmailHandNothingOverWhenNoneCanBeAttached)
{
    setUpSender();
    // Signs in after the sender's settings were written, so that the session starts with them.
    signIn(SampleSchool::administrator);
    payInTurn({"300", "200"});
    // The first receipt is gone, and the second cannot be written where the e-mail takes it from.
    server.sql("DELETE FROM Receipts01 WHERE ReceiptID = '1'");
    // A folder with the name of the receipt's file stands where the PDF should be written, so
    // saving it fails.
    std::filesystem::create_directories(state().tempFile(L"Receipt 002.pdf"));
    openHistory().selectRows({"001", "002"}).rightClick("001").click("Email Receipt").click("No");
    // Both receipts fail but one warning is shown, and it gives the reason of the last failure.
    const auto warning = user.lastMessage();
    EXPECT_EQ(warning.title, "At Least One Receipt Failed");
    EXPECT_THAT(warning.text, HasSubstr("Error saving PDF to file")) << "The last reason is the second receipt's";
    // The outbox page opens even though nothing was handed over. An e-mail without any receipt
    // must not be queued, so the queue and its status list both stay empty.
    EXPECT_EQ(user.page(), "Email Outbox");
    EXPECT_THAT(state().outbox, IsEmpty());
    EXPECT_THAT(state().outboxStatus, IsEmpty());

    // One e-mail each leaves out both for the same reasons.
    user.click("Go to previous page").selectRows({"001", "002"}).rightClick("001").click("Email Receipt").click("Yes");
    // Yes asks for one e-mail per receipt. The outcome is the same, with no empty e-mail for
    // either of them.
    EXPECT_THAT(user.lastMessage(), isMessage("At Least One Receipt Failed", HasSubstr("Error saving PDF to file")));
    EXPECT_THAT(state().outbox, IsEmpty());
}

TEST_F(PaymentPageTest, AnInstructorIsRefusedAClassThatHeNoLongerTeaches)
{
    signIn(SampleSchool::instructor);
    openPayment();
    ASSERT_EQ(user.page(), "Student Payment") << "He teaches in every class";
    user.click("Go to previous page");

    // While the Fees page still lists the class, it is given to others.
    ASSERT_OK(CClass::updateClass(takenFromTheInstructor(), {}, error));

    // The class on the page is out of date by now. Both commands have to check the stored class
    // when they are clicked, and they leave the user on Fees.
    for (const char* command : {"Pay Fees", "View Payments"}) {
        user.select(studentID()).rightClick(studentID()).click(command);
        EXPECT_THAT(user.lastMessage(), isMessage("Reading Payment Options Failed",
                                                  "Your clearance level does not permit access to this feature"))
            << command;
        EXPECT_EQ(user.page(), "Fees") << command;
    }
}

// The Administrator gives the class away between the Instructor's check before the question and the payment's write.
TEST_F(PaymentPageTest, AnInstructorsPaymentIsStoredOnlyWhileHeStillTeachesInTheClass)
{
    const CClass::classInfo given = takenFromTheInstructor();
    // Kept as a function because it must not run until the payment's INSERT is about to leave. By
    // then the page has found the Instructor entitled and he has answered Yes.
    const auto giveAway = [&] { require(CClass::updateClass(given, {}, error), error); };
    signIn(SampleSchool::instructor);
    openPayment().type("e.g. 20", "250").type("Payment description:", "Cash");
    beforeTheRequestWith("INSERT INTO StudentPayments01", giveAway);
    EXPECT_THAT(user.click("Make Payment").click("Yes").lastMessage(),
                isMessage("Making Payment Failed",
                          "Another user gave the Class " + toNarrow(classInfo.classID) +
                              " or its Courses to another instructor meanwhile, and your clearance level does not "
                              "permit you to take its payments any more. Nothing is saved."));
    // The write itself has to notice that the class changed hands; a check made only before the
    // question would have let this payment through.
    EXPECT_THAT(stored(), IsEmpty());
    // The amount stays and the button stays enabled, so the same form can be sent again once the
    // class is his.
    EXPECT_EQ(user.text("e.g. 20"), "250");
    EXPECT_TRUE(user.enabled("Make Payment"));

    // Gives the class back as it was read at the start. The payment then gets receipt number 1, as
    // the refused attempt used none up.
    require(CClass::updateClass(classInfo, {}, error), error);
    user.click("Make Payment").click("Yes");
    EXPECT_FALSE(user.enabled("Make Payment")) << user.lastMessage().text;
    EXPECT_THAT(amountsOf(stored()), StrEq("250.000000/1 "));
}

// Another user takes the student out of the class between the page's check and the payment's write: neither the
// payment nor its receipt is stored under a class whose Fees page no longer lists him.
TEST_F(PaymentPageTest, APaymentOfAStudentMovedMeanwhileIsNotStoredUnderTheClassHeLeft)
{
    CClass::classInfo without = classInfo;
    // Takes out the first student, the one that studentID() names and openPayment() selects.
    without.students.erase(without.students.begin());
    openPayment().type("e.g. 20", "250").type("Payment description:", "Cash");
    beforeTheRequestWith("INSERT INTO StudentPayments01",
                         [&] { require(CClass::updateClass(without, {}, error), error); });
    EXPECT_THAT(user.click("Make Payment").click("Yes").lastMessage(),
                isMessage("Making Payment Failed", "The Student " + studentID() + " is no longer listed in the Class " +
                                                       toNarrow(classInfo.classID) +
                                                       ": another user moved or removed the student meanwhile"));
    EXPECT_THAT(stored(), IsEmpty());
    // A payment and its receipt are stored together or not at all, so the receipts are counted as
    // well as the payments.
    EXPECT_EQ(rowCount("Receipts01"), 0);
    EXPECT_EQ(user.text("e.g. 20"), "250");
    EXPECT_TRUE(user.enabled("Make Payment"));

    // Back in the class, the same form stores it, once.
    require(CClass::updateClass(classInfo, {}, error), error);
    user.click("Make Payment").click("Yes");
    EXPECT_FALSE(user.enabled("Make Payment")) << user.lastMessage().text;
    EXPECT_THAT(amountsOf(stored()), StrEq("250.000000/1 "));
}

// Another user stores the stream's structure anew in another currency between the page's check and the payment's write.
TEST_F(PaymentPageTest, APaymentIsStoredOnlyInTheCurrencyOfTheFees)
{
    openPayment().type("e.g. 20", "250").type("Payment description:", "Cash");
    // Changes the currency alone. The amount of 250 was confirmed in US$, and storing it against
    // fees in EUR would make it a different sum.
    beforeTheRequestWith("INSERT INTO StudentPayments01",
                         [&] { server.sql("UPDATE StreamFeeStructure01 SET StreamFeeStructCurrency = 'EUR'"); });
    EXPECT_THAT(user.click("Make Payment").click("Yes").lastMessage(),
                isMessage("Making Payment Failed",
                          "Another user stored the Fee Structure of Stream Form 1 anew meanwhile, in another currency "
                          "than US$. Nothing is saved: please open the payment again from the Fees page."));
    EXPECT_THAT(stored(), IsEmpty());
    // As with a student who left the class, neither the payment nor a receipt may remain.
    EXPECT_EQ(rowCount("Receipts01"), 0);
    EXPECT_TRUE(user.enabled("Make Payment"));
}

TEST_F(PaymentPageTest, RefusesANullPaymentAndStoresNothingOnNo)
{
    openPayment().type("e.g. 20", "").click("Make Payment");
    // An empty amount is refused before the question. The next line enters a valid one to show
    // that No at the question stores nothing either, and the form stays usable.
    EXPECT_EQ(user.lastMessage().text, "Null payment");
    user.type("e.g. 20", "5").click("Make Payment").click("No");
    EXPECT_THAT(stored(), IsEmpty());
    EXPECT_TRUE(user.enabled("Make Payment"));
}

TEST_F(PaymentPageTest, WithTheServerGoneShowsTheErrorAndStoresOnceWhenItIsBack)
{
    openPayment().type("e.g. 20", "250").type("Payment description:", "Cash").click("Make Payment");
    // The server goes while the question is open, so the failure meets the write and not the
    // opening of the form.
    server.stop();
    user.click("Yes");
    EXPECT_EQ(user.lastMessage().title, "Making Payment Failed");
    EXPECT_THAT(user.lastMessage().text, HasSubstr("Trelna cannot reach the server at 127.0.0.1:"));
    EXPECT_TRUE(user.enabled("Make Payment"));
    server.start();
    user.click("Make Payment").click("Yes");
    // One payment in all: the attempt without the server left nothing behind, and the second press
    // stored the form as it was.
    EXPECT_THAT(amountsOf(stored()), StrEq("250.000000/1 "));
    EXPECT_FALSE(user.enabled("Make Payment"));
}

TEST_F(PaymentPageTest, TwoEqualInstalmentsInOneMinuteAreTwoPaymentsWithTwoReceipts)
{
    // Amount and description are the same both times, but each round opens a form of its own.
    // Equal contents alone must not make the second payment pass for a repeat of the first.
    for (int instalment = 0; instalment < 2; ++instalment) {
        openPayment().type("e.g. 20", "250").type("Payment description:", "Instalment").click("Make Payment");
        user.click("Yes");
        EXPECT_FALSE(user.enabled("Make Payment"));
    }
    // Compare the lost reply in the next test, where the same form sent twice is one payment.
    EXPECT_THAT(amountsOf(stored()), StrEq("250.000000/1 250.000000/2 "));
}

TEST_F(PaymentPageTest, APaymentWhoseReplyIsLostIsStoredOnceWhenItIsSentAgainAsItWas)
{
    // The server takes longer over a payment than the client waits for it, and stores it all the same.
    CStudentPayments::studentPayment another{.studentID = classInfo.students[1].studentID, .amount = L"1"};
    std::wstring paymentNumber, receiptNumber;
    // The second student's payment takes number 1. The first student's receipts therefore begin at
    // 2, which shows that numbers run across students.
    ASSERT_TRUE(CStudentPayments::insertStudentPayment(another, paymentNumber, receiptNumber, error));
    // The hook covers the whole press, question included. Each use leaves a payment that is stored
    // while the page reports no reply.
    const auto loseTheReply = [&] {
        loseTheReplyTo("INSERT ON StudentPayments01", [&] {
            user.click("Make Payment").click("Yes");
            EXPECT_EQ(user.lastMessage().title, "Making Payment: No Reply from the Server");
        });
    };

    openPayment().type("e.g. 20", "250").type("Payment description:", "Cash");
    loseTheReply();
    EXPECT_THAT(amountsOf(stored()), StrEq("250.000000/2 "));
    // The form has not been touched since, so this counts as the same payment sent again. It ends
    // as a success, and 250 with receipt 2 is still the only entry.
    user.click("Make Payment").click("Yes");
    EXPECT_FALSE(user.enabled("Make Payment"));
    EXPECT_THAT(amountsOf(stored()), StrEq("250.000000/2 "));

    // A field that is changed, even back to what it was, makes the form another entry.
    openPayment().type("e.g. 20", "100").type("Payment description:", "Cash");
    loseTheReply();
    // The amount ends as 100 again, but typing in the field has made this a new entry. The 100
    // whose reply was lost keeps receipt 3, and this one is stored as well with receipt 4.
    user.type("e.g. 20", "10").type("e.g. 20", "100").click("Make Payment").click("Yes");
    EXPECT_FALSE(user.enabled("Make Payment"));
    EXPECT_THAT(amountsOf(stored()), StrEq("250.000000/2 100.000000/3 100.000000/4 "));
}

TEST_F(PaymentPageTest, EmailsTheReceiptToTheGuardian)
{
    SmtpServer smtp{{.mode = SmtpMode::startTls}};
    // All of these settings are written before signIn below, so that the session starts with them.
    const ClientSettings settings = ClientSettings::encrypted();
    settings.write(setting::emailServer, L"localhost");
    settings.write(setting::emailUsername, smtp.options().user);
    settings.write(setting::emailPassword, smtp.options().password);
    settings.write(setting::emailAddress, L"office@school.example");
    settings.write(setting::emailDisplayName, L"School Office");
    settings.write(setting::emailSignature, L"true");
    settings.write(setting::emailAutoSync, ClientSettings::flagText(true));
    // A school's name may hold what a file's may not.
    server.sql("UPDATE School04 SET SchoolID = 'Hill: East/West (Main)'");
    // Read after the name was changed, so saving the record together with the logo keeps the new
    // name.
    CSchool::school record;
    ASSERT_OK(CSchool::readSchoolInformation(record, error));
    ASSERT_OK(CSchool::saveSchoolInformation(record, true, scratchPicture(L"logo.png", 320, 320, 0xFF), {}, error));
    signIn(SampleSchool::administrator);

    // Entered as 125.5 and printed on the receipt as 125.50.
    openPayment().type("e.g. 20", "125.5").click("Make Payment").click("Yes");
    // Queuing is enough, because auto-sync is on and the outbox sends without another click.
    user.click("Email receipt to parent/guardian").waitFor("1 of 1 sent");
    EXPECT_EQ(user.page(), "Email Outbox");
    // at() throws if nothing was received, so the checks below cannot read a mail that is not
    // there.
    const ReceivedMail mail = smtp.received().at(0);
    EXPECT_THAT(mail.subject, StartsWith(L"Receipt for "));
    EXPECT_THAT(mail.subject, EndsWith(L"'s Payment (# 001)"));
    ASSERT_EQ(mail.attachments.size(), 1U);
    EXPECT_EQ(mail.attachments[0].name, L"Receipt 001.pdf");
    EXPECT_THAT(join(pdfLines(scratchFile(L"received.pdf", mail.attachments[0].bytes)), " "), HasSubstr("125.50"));
    // The signature shows the school's name unchanged; only the file name below has characters
    // replaced.
    EXPECT_THAT(mail.html, HasSubstr(L"<strong>Hill: East/West (Main)</strong>"));
    // The logo saved above travels inside the message as part of the signature, apart from the one
    // attachment.
    EXPECT_EQ(mail.inlineImages.size(), 1U);
    // The colon, the slash and both brackets each become an underscore, while the blanks stay:
    // "Hill: East/West (Main)" gives "Hill_ East_West _Main_", followed by "_EmailSignature.jpg".
    EXPECT_EQ(state().outboxStatus.at(0).message.signature.image.name, L"Hill_ East_West _Main__EmailSignature.jpg");

    // The same receipt again is refused, and the user hears why.
    user.click("Go to previous page").click("Email receipt to parent/guardian");
    // The subject carries the receipt's number, so a second e-mail for the same receipt has a
    // subject that the outbox already holds, even though the first one was sent.
    EXPECT_THAT(user.lastMessage(),
                isMessage("At Least One Report Failed", "The outbox already has an email with this subject"));
}

} // namespace
