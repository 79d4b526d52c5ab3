#include "Trelna/core/texts.h"
#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/payments.h"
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
    PaymentPageTest() : ClientTest{{.students = 3, .studentsPerClass = 3, .termsWithMarks = 0}}
    {
        EXPECT_TRUE(CClass::readClass(school.classIDs[0], classInfo, error)) << toNarrow(error);
        FeeStructure fees;
        fees.year = school.year;
        fees.termID = school.termIDs[0];
        fees.currency = L"US$";
        fees.fixedFeeItems = {{L"Tuition", L"1000"}};
        EXPECT_TRUE(CStreamFeeStructure::insertStreamFeeStructure({fees, fees.termID + L" <Form 1>", L"Form 1"}, error))
            << toNarrow(error);
    }

    std::string studentID() const { return toNarrow(classInfo.students[0].studentID); }

    WindowDriver& openPayment()
    {
        while (user.shows("Go to previous page"))
            user.click("Go to previous page");
        user.click("Admin")
            .click("Fees")
            .choose("Year", toNarrow(school.year))
            .choose("Term/Semester", toNarrow(school.termIDs[0]));
        user.select(toNarrow(school.classIDs[0])).select(studentID());
        return user.rightClick(studentID()).click("Pay Fees");
    }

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
        for (const auto& payment : payments)
            amounts += toNarrow(payment.amount + L"/" + payment.receiptNumber + L" ");
        return amounts;
    }

    CClass::classInfo classInfo;
    const std::filesystem::path pdf = scratchPath(L"receipt.pdf");
};

TEST_F(PaymentPageTest, TakesAPaymentInTwoPartsAndHandsItsReceipts)
{
    openPayment();
    ASSERT_EQ(user.page(), "Student Payment");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    EXPECT_TRUE(user.shows("US$ 1000.00"));
    EXPECT_FALSE(user.enabled("Print receipt"));

    user.type("e.g. 20", "400");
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
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    const auto printed = scratchPath(L"printed.pdf");
    answerPrintDialog(printed);
    user.click("Print").waitUntil([&] { return std::filesystem::exists(printed); });
    EXPECT_EQ(user.page(), "Student Payment");
    EXPECT_THAT(join(pdfLines(printed), " "), AllOf(HasSubstr("400.00"), HasSubstr("Receipt Number 001")));

    // The second part: the Fees page has counted the first.
    openPayment();
    EXPECT_TRUE(user.shows("US$ 600.00"));
    user.type("e.g. 20", "600").click("Make Payment").click("Yes");
    EXPECT_THAT(amountsOf(stored()), StrEq("400.000000/1 600.000000/2 "));
    const auto second = scratchPath(L"second.pdf");
    answerPrintDialog(second);
    user.click("Print receipt").waitUntil([&] { return std::filesystem::exists(second); });
    EXPECT_THAT(join(pdfLines(second), " "), AllOf(HasSubstr("600.00"), HasSubstr("Receipt Number 002")));
}

TEST_F(PaymentPageTest, TheHistoryListsThePaymentsAndHandsTheirReceipts)
{
    for (const char* amount : {"300", "200"})
        openPayment().type("e.g. 20", amount).click("Make Payment").click("Yes");
    user.click("Go to previous page").rightClick(studentID()).click("View Payments");
    ASSERT_EQ(user.page(), "View Student Payments");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    EXPECT_THAT(user.column("Receipt #"), ElementsAre("001", "002"));
    EXPECT_THAT(user.column("Amount"), ElementsAre("US$ 300.00", "US$ 200.00"));

    user.selectRows({"001", "002"}).rightClick("002").click("Preview Receipt");
    EXPECT_EQ(user.lastMessage().text, "Check to make sure a single payment is selected in the list");
    user.select("002").rightClick("002").click("Publish Receipt to PDF");
    EXPECT_THAT(user.suggestedFile(), StartsWith("Receipt 002"));
    user.chooseFile(pdf).click("No");
    EXPECT_THAT(join(pdfLines(pdf), " "), HasSubstr("200.00"));

    // Several receipts go in one e-mail or in one each; without a sender nothing goes.
    user.selectRows({"001", "002"}).rightClick("001").click("Email Receipt");
    EXPECT_EQ(user.lastMessage().title, "Multiple Emails");
    user.click("No");
    EXPECT_EQ(user.page(), "View Student Payments");
}

TEST_F(PaymentPageTest, RefusesANullPaymentAndStoresNothingOnNo)
{
    openPayment().type("e.g. 20", "").click("Make Payment");
    EXPECT_EQ(user.lastMessage().text, "Null payment");
    user.type("e.g. 20", "5").click("Make Payment").click("No");
    EXPECT_THAT(stored(), IsEmpty());
    EXPECT_TRUE(user.enabled("Make Payment"));
}

TEST_F(PaymentPageTest, WithTheServerGoneShowsTheErrorAndStoresOnceWhenItIsBack)
{
    openPayment().type("e.g. 20", "250").type("Payment description:", "Cash").click("Make Payment");
    server.stop();
    user.click("Yes");
    EXPECT_EQ(user.lastMessage().title, "Making Payment Failed");
    EXPECT_TRUE(user.enabled("Make Payment"));
    server.start();
    user.click("Make Payment").click("Yes");
    EXPECT_THAT(amountsOf(stored()), StrEq("250.000000/1 "));
    EXPECT_FALSE(user.enabled("Make Payment"));
}

TEST_F(PaymentPageTest, EmailsTheReceiptToTheGuardian)
{
    SmtpServer smtp{{.mode = SmtpMode::startTls}};
    const ClientSettings settings = ClientSettings::encrypted();
    settings.write(setting::emailServer, L"localhost");
    settings.write(setting::emailUsername, smtp.options().user);
    settings.write(setting::emailPassword, smtp.options().password);
    settings.write(setting::emailAddress, L"office@school.example");
    settings.write(setting::emailDisplayName, L"School Office");
    settings.write(setting::emailSignature, L"true");
    settings.write(setting::emailAutoSync, ClientSettings::flagText(true));
    signIn(SampleSchool::administrator);

    openPayment().type("e.g. 20", "125.5").click("Make Payment").click("Yes");
    user.click("Email receipt to parent/guardian").waitFor("1 of 1 sent");
    EXPECT_EQ(user.page(), "Email Outbox");
    const ReceivedMail mail = smtp.received().at(0);
    EXPECT_THAT(mail.subject, StartsWith(L"Receipt for "));
    EXPECT_THAT(mail.subject, EndsWith(L"'s Payment (# 001)"));
    ASSERT_EQ(mail.attachments.size(), 1U);
    EXPECT_EQ(mail.attachments[0].name, L"Receipt 001.pdf");
    EXPECT_THAT(join(pdfLines(scratchFile(L"received.pdf", mail.attachments[0].bytes)), " "), HasSubstr("125.50"));

    // The same receipt again is refused, and the user hears why.
    user.click("Go to previous page").click("Email receipt to parent/guardian");
    EXPECT_EQ(user.lastMessage().text, "The outbox already has an email with this subject");
}

} // namespace
