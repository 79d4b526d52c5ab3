/*
 * Checks that student invoices are numbered, emailed, exported, previewed and printed correctly,
 * by driving the client's Fees page as a user would. The fixture sets up the class and its fees,
 * pay() adds payments straight to the tables, and openFees() brings the window to the list of
 * students. Invoices are then asked for from a student's context menu, and the outcome is read
 * from the last message, the mails received, the text of the PDF and the rows in Invoices01.
 * Settings are written before signIn(), and faults are armed before the click that should meet
 * them.
 */
#include "Trelna/core/texts.h"
#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/payments.h"
#include "Trelna/tables/students.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"
#include "support/documents/documents.h"
#include "support/mail/smtp_server.h"
#include "support/scratch.h"

using namespace testing;

namespace {

/// A class of three students, charged 450.10 and 120.20 by the stream.
class InvoicesTest : public ClientTest {
protected:
    // Three students at three per class give a single class, so classIDs[0] holds every student
    // that the tests use.
    InvoicesTest() : ClientTest{{.students = 3, .studentsPerClass = 3, .termsWithMarks = 0}}
    {
        require(CClass::readClass(school.classIDs[0], classInfo, error), error);
        FeeStructure fees;
        fees.year = school.year;
        fees.termID = school.termIDs[0];
        fees.currency = L"US$";
        // Together the items come to 450.10 + 120.20 = 570.30, the total that the tests look for
        // in the text of the PDFs.
        fees.fixedFeeItems = {{L"Tuition", L"450.10"}, {L"Levy", L"120.20"}};
        require(CStreamFeeStructure::insertStreamFeeStructure({fees, fees.termID + L" <Form 1>", L"Form 1"}, error),
                error);
    }

    // Stores a payment directly, without the client. Year, programme, stream and class come from
    // classInfo and the term and currency match those of the fees, so that the payment counts
    // against this invoice. The amount is stored with six decimals.
    void pay(int student, double amount)
    {
        CStudentPayments::studentPayment payment{.studentID = classInfo.students[student].studentID,
                                                 .year = classInfo.classYear,
                                                 .termID = school.termIDs[0],
                                                 .programmeID = textInParentheses(classInfo.programme),
                                                 .streamID = classInfo.stream,
                                                 .classID = classInfo.classID,
                                                 .amount = formatFixed(amount, 6),
                                                 .currency = L"US$",
                                                 .createdBy = L"admin"};
        std::wstring number, receipt;
        require(CStudentPayments::insertStudentPayment(payment, number, receipt, error), error);
    }

    std::string studentID(int index) const { return toNarrow(classInfo.students[index].studentID); }

    // Steps back until no previous page is offered, so it can be called from any page, such as the
    // outbox where a test has just ended up. It returns the driver with the class selected, ready
    // for a chained call on its students.
    WindowDriver& openFees()
    {
        while (user.shows("Go to previous page"))
            user.click("Go to previous page");
        user.click("Admin")
            .click("Fees")
            .choose("Year", toNarrow(school.year))
            .choose("Term/Semester", toNarrow(school.termIDs[0]));
        return user.select(toNarrow(school.classIDs[0]));
    }

    // Read once, in the constructor. Its order of students gives meaning to the indexes taken by
    // pay() and studentID(); later changes to the tables don't show here.
    CClass::classInfo classInfo;
    const std::filesystem::path pdf = scratchPath(L"invoice.pdf");
};

TEST_F(InvoicesTest, AreEmailedToEveryGuardianWithAnAddress)
{
    CStudent::student third;
    require(CStudent::readStudent(classInfo.students[2].studentID, third, error), error);
    // The update takes the record as it was read beside the changed one, so the copy differs in
    // the email address alone.
    CStudent::student withoutEmail = third;
    withoutEmail.guardianEmail.clear();
    require(CStudent::updateStudent(third, withoutEmail, false, {}, {}, error), error);
    pay(0, 570.30); // paid in full, up to the residue of adding the items
    // Leaves 570.30 - 100.00 = 470.30 to pay, which the second invoice must show.
    pay(1, 100);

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

    // The right click falls on one of the three selected rows, and the command acts on all of
    // them.
    openFees().selectRows({studentID(0), studentID(1), studentID(2)}).rightClick(studentID(0)).click("Email Invoice");
    EXPECT_EQ(user.lastMessage().title, "At Least One Invoice Failed");
    EXPECT_EQ(user.lastMessage().text,
              "This student's parent/guardian email address is missing. The report will not be added to the outbox.");
    // Sending goes on after the click returns, so the mails are read only once both are reported
    // sent. The total is 2, not 3: the student without an address never reached the outbox.
    user.waitFor("2 of 2 sent");
    const auto mails = smtp.received();
    ASSERT_EQ(mails.size(), 2U);
    std::vector<std::string> texts;
    for (const auto& mail : mails) {
        ASSERT_EQ(mail.attachments.size(), 1U);
        const auto file = scratchFile(mail.attachments[0].name, mail.attachments[0].bytes);
        // The word "fine" is printed only if qpdf ends with success, so a damaged PDF, or a
        // machine without qpdf, fails here.
        EXPECT_EQ(outputOf("qpdf --check " + shellWord(file) + " >/dev/null && echo fine"), "fine\n");
        texts.push_back(join(pdfLines(file), " "));
    }
    EXPECT_THAT(mails[0].subject, EndsWith(L" (# 001)"));
    // A tiny remainder from adding the items must neither count as an over payment nor show as
    // anything but 0.00.
    EXPECT_THAT(texts[0], AllOf(HasSubstr("570.30"), Not(HasSubstr("Over Payment")), HasSubstr("0.00")));
    EXPECT_THAT(mails[1].subject, EndsWith(L" (# 002)"));
    EXPECT_THAT(texts[1], AllOf(HasSubstr("570.30"), HasSubstr("100.00"), HasSubstr("470.30")));

    // Unchanged invoices keep their numbers; the outbox refuses them again, and says so.
    user.click("Go to previous page").selectRows({studentID(0)}).rightClick(studentID(0)).click("Email Invoice");
    EXPECT_EQ(user.lastMessage().text, "The outbox already has an email with this subject");

    // A first invoice that cannot be issued ends the list there; the outbox is shown, with nothing more in it.
    pay(0, 1);
    // The extra payment changes the first student's balance, so invoice 001 no longer fits and a
    // new row is needed. That insert is the one refused.
    refuse("INSERT ON Invoices01");
    openFees().selectRows({studentID(0), studentID(1)}).rightClick(studentID(0)).click("Email Invoice");
    EXPECT_THAT(user.lastMessage(), isMessage("Sending Invoice Failed", HasSubstr("Refused by the test")));
    EXPECT_EQ(user.page(), "Email Outbox");
    // Still the two mails from before: the second student's invoice is not sent after the first
    // one failed.
    EXPECT_EQ(smtp.received().size(), 2U);
    EXPECT_EQ(rowCount("Invoices01"), 3) << "Also the third student's, without an address, was issued";
}

TEST_F(InvoicesTest, OneWhosePdfCannotBeWrittenIsReportedAndLeftOut)
{
    const ClientSettings settings = ClientSettings::encrypted();
    settings.write(setting::emailAddress, L"office@school.example");
    settings.write(setting::emailSignature, L"true");
    signIn(SampleSchool::administrator);
    // A directory with the name of the PDF stands in its place, so the file cannot be written
    // there.
    std::filesystem::create_directories(state().tempFile(L"Invoice 001.pdf"));
    openFees().select(studentID(1)).rightClick(studentID(1)).click("Email Invoice");
    EXPECT_THAT(user.lastMessage(), isMessage("At Least One Invoice Failed", HasSubstr("Error saving PDF to file")));
    EXPECT_EQ(user.page(), "Email Outbox");
    // The outbox page opens all the same, but an invoice without its PDF must not be queued.
    EXPECT_THAT(state().outbox, IsEmpty());
}

// Another user stores the stream's structure anew in another currency as the invoice is issued: none is issued in a
// currency that the fees no longer have.
TEST_F(InvoicesTest, AreIssuedOnlyInTheCurrencyOfTheFees)
{
    openFees().select(studentID(1));
    // The currency changes at the last moment, just before the insert goes out, when the client
    // has already read the fees in US$.
    beforeTheRequestWith("INSERT INTO Invoices01",
                         [&] { server.sql("UPDATE StreamFeeStructure01 SET StreamFeeStructCurrency = 'EUR'"); });
    user.rightClick(studentID(1)).click("Publish Invoice to PDF");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Exporting to PDF Failed",
                          "Another user stored the Fee Structure of Stream Form 1 anew meanwhile, in another currency "
                          "than US$. Nothing is saved: please ask for the invoice again from the Fees page."));

    // Nothing was issued: once the currency is back, the first invoice takes the first number.
    server.sql("UPDATE StreamFeeStructure01 SET StreamFeeStructCurrency = 'US$'");
    user.rightClick(studentID(1)).click("Publish Invoice to PDF");
    EXPECT_THAT(user.suggestedFile(), StartsWith("Invoice 001"));
    user.chooseFile(pdf).click("No");
    EXPECT_EQ(rowCount("Invoices01"), 1);
}

TEST_F(InvoicesTest, AreExportedAndPreviewedWithTheirNumber)
{
    // No email settings are written in this test, so emailing must stop with a hint on where to
    // enter them. Exporting needs none.
    openFees().select(studentID(1)).rightClick(studentID(1)).click("Email Invoice");
    EXPECT_THAT(user.lastMessage(), isMessage("Sending Invoice Failed", HasSubstr("Go to Options->Email Settings")));

    user.rightClick(studentID(1)).click("Publish Invoice to PDF");
    EXPECT_THAT(user.suggestedFile(), StartsWith("Invoice 001"));
    user.chooseFile(pdf).click("No");
    EXPECT_THAT(join(pdfLines(pdf), " "), HasSubstr("570.30"));

    user.rightClick(studentID(1)).click("Preview Invoice");
    EXPECT_EQ(user.page(), "Student Invoice - Print Preview");
    // The preview must lay out without problems in a small and in a large window; the width is
    // printed to tell which one failed.
    for (const auto& [width, height] : {std::pair{1000, 600}, {1920, 1040}})
        EXPECT_THAT(user.resize(width, height).layoutProblems(), IsEmpty()) << width;
    user.resize(1000, 600);
    // The answer is prepared before Print is clicked. It prints to the file that the export wrote,
    // so the text read below is that of the printed invoice, and the wait for the Fees page comes
    // before reading it.
    answerPrintDialog(pdf);
    user.click("Print").waitUntil([&] { return user.page() == "Fees"; });
    EXPECT_THAT(join(pdfLines(pdf), " "), AllOf(HasSubstr("001"), HasSubstr("570.30")));
}

} // namespace
