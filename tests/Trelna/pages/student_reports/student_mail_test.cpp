/*
 * Sends students' term reports by email and follows them from the report page into the outbox and,
 * in one test, on to a local mail server. The fixture writes the sender's settings, changes stored
 * students and adds a logo, while the worked example beneath it supplies the marks. Most tests
 * leave automatic sending off, so they look at the queued messages instead of at received mail. A
 * last test checks the signature's HTML without any window.
 */
#include "Trelna/pages/common/school_mail.h"
#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "student_reports_test.h"
#include "support/mail/smtp_server.h"

using namespace testing;

namespace {

constexpr auto emailTool = "Email student term report to parent/guardian";
constexpr auto noAddress =
    "This student's parent/guardian email address is missing. The report will not be added to the outbox.";

class StudentMailTest : public StudentReportsTest {
protected:
    // Leaves the mail server, user name and password to the caller. The sign-in comes after the
    // writes, so the new session starts with these settings in place.
    void setUpEmail(bool autoSync)
    {
        settings.write(setting::emailAddress, L"office@school.example");
        settings.write(setting::emailDisplayName, L"School Office");
        settings.write(setting::emailSignature, L"true");
        settings.write(setting::emailAutoSync, ClientSettings::flagText(autoSync));
        signIn(SampleSchool::administrator);
    }

    // Keeps the record as it was read beside the changed copy, because updateStudent takes both.
    // The callback edits the copy, and fields it does not touch go back as they were.
    void changeStudent(const std::wstring& studentID, const std::function<void(CStudent::student&)>& change)
    {
        CStudent::student stored;
        require(CStudent::readStudent(studentID, stored, error), error);
        CStudent::student record = stored;
        change(record);
        require(CStudent::updateStudent(stored, record, false, {}, {}, error), error);
    }

    void storeLogo()
    {
        CSchool::school record;
        require(
            CSchool::readSchoolInformation(record, error) &&
                CSchool::saveSchoolInformation(record, true, scratchPicture(L"logo.png", 320, 320, 0xFF), {}, error),
            error);
    }

    WindowDriver::Texts subjects() { return user.stayAway(std::chrono::seconds{2}).column("Subject"); }

    const ClientSettings settings = ClientSettings::encrypted();
};

TEST_F(StudentMailTest, TheReportArrivesWithTheGuardian)
{
    SmtpServer smtp{{.mode = SmtpMode::startTls}};
    settings.write(setting::emailServer, L"localhost");
    // The user name and password are taken from the test server's own options, so the two sides
    // agree.
    settings.write(setting::emailUsername, smtp.options().user);
    settings.write(setting::emailPassword, smtp.options().password);
    setUpEmail(true);
    storeLogo();

    // The wait for "1 of 1 sent" must come before the server is asked for its mail: at(0) throws
    // if nothing has arrived yet.
    viewStream().doubleClick("S3").click("Email student stream term report to parent/guardian").waitFor("1 of 1 sent");
    EXPECT_EQ(user.page(), "Email Outbox");
    const ReceivedMail mail = smtp.received().at(0);
    EXPECT_THAT(mail.from, ElementsAre(L"School Office <office@school.example>"));
    EXPECT_THAT(mail.to, ElementsAre(L"Pat Dvořák <guardian.S3@family.example>"));
    EXPECT_EQ(mail.subject, L"Cyril Dvořák's Term Report - 2026 Term 1");
    EXPECT_THAT(mail.html, AllOf(HasSubstr(L"an electronic copy of Cyril Dvořák's report for 2026 Term 1. A hard"),
                                 HasSubstr(L"<strong>Hillcrest Academy</strong>"),
                                 HasSubstr(L"Sent from Tarnwick Trelna 1.2.2.1")));
    EXPECT_EQ(mail.inlineImages.at(0).mediaType, L"image/jpeg");
    EXPECT_EQ(mail.attachments.at(0).name, L"2026 Term 1 - Cyril Dvořák (S3) Stream Report.pdf");
    EXPECT_THAT(
        textOf(scratchFile(L"received.pdf", mail.attachments.at(0).bytes)),
        AllOf(HasSubstr("Student Average 44.0 (F)"), HasSubstr("Class Position 4 of 4 Stream Position 6 of 6")));
    // Neither the PDF nor the logo may stay behind once the mail is sent.
    EXPECT_TRUE(std::filesystem::is_empty(state().tempFolder));

    // The mail that was sent still counts: the same report for the same student is refused by its
    // subject, and the list keeps its single entry.
    user.click("Go to previous page").click("Email student stream term report to parent/guardian");
    EXPECT_THAT(user.lastMessage(), isMessage("Warning", "The outbox already has an email with this subject"));
    EXPECT_THAT(subjects(), SizeIs(1));
}

TEST_F(StudentMailTest, NothingIsQueuedWithoutSenderAddressOrReport)
{
    // No email settings are written yet. S2 is nevertheless told about the missing address, while
    // S1, who has one, gets as far as the settings, so the address is checked first.
    changeStudent(L"S2", [](auto& record) { record.guardianEmail.clear(); });
    EXPECT_THAT(listEast().doubleClick("S2").click(emailTool).lastMessage(), isMessage("Warning", noAddress));
    user.click("Go to previous page").doubleClick("S1").click(emailTool);
    EXPECT_EQ(user.lastMessage().title, "Reading Email Settings Failed");

    setUpEmail(false);
    // Without the temporary folder the PDF cannot be written. The failure must leave the user on
    // the report page and put nothing in the outbox.
    removeQuietly(state().tempFolder);
    EXPECT_EQ(listEast().doubleClick("S1").click(emailTool).lastMessage().title, "Exporting to PDF Failed");
    EXPECT_EQ(user.page(), "Student Term Report");
    EXPECT_THAT(state().outbox, IsEmpty());

    CMail::attachment document;
    // An empty file is refused as an attachment, and the error names it.
    EXPECT_FAILS_WITH(takeAttachment(scratchFile(L"empty.pdf", ""), document, error), L"empty.pdf");
}

TEST_F(StudentMailTest, ABatchTellsNamesakesApartAndGoesOnAfterAFailure)
{
    setUpEmail(false);
    // S2 and S4 get one and the same name, with characters that matter in a path and in HTML, so
    // the subject, the file name and the body are all tested by it.
    for (const wchar_t* studentID : {L"S2", L"S4"})
        changeStudent(studentID, [](auto& record) { record.name = L"../Jo", record.surname = L"<Doe>"; });
    changeStudent(L"S1", [](auto& record) { record.guardianEmail.clear(); });
    viewEast();

    // The second round repeats the whole batch and must leave the same two subjects, so nothing is
    // queued twice. S1 fails first and the others still follow. S4 comes before S2 in the
    // selection, so S4 gets the plain subject and S2 the one with its ID.
    for (int round = 0; round < 2; ++round) {
        EXPECT_THAT(useMenu({"S1", "S4", "S2"}, "Email Student Class Report").lastMessage(),
                    isMessage("At Least One Report Failed", noAddress));
        EXPECT_THAT(subjects(), ElementsAre("../Jo <Doe>'s Term Report - 2026 Term 1",
                                            "../Jo <Doe>'s Term Report - 2026 Term 1 (S2)"));
        user.click("Go to previous page");
    }
    // Index 1 is the mail of S2. In the file name the slash and the angle brackets become
    // underscores, so "../Jo <Doe>" turns into ".._Jo _Doe_", while the body keeps the characters
    // in escaped form.
    const CMail::emailMessage& mail = state().outboxStatus.at(1).message;
    EXPECT_EQ(mail.to.at(0).address, L"guardian.S2@family.example");
    EXPECT_EQ(mail.attachments.at(0).name, L"2026 Term 1 - .._Jo _Doe_ (S2) Class Report.pdf");
    EXPECT_THAT(mail.body, HasSubstr(L"../Jo &lt;Doe&gt;'s report"));
    EXPECT_EQ(mail.signature.image.name, L"");
}

TEST_F(StudentMailTest, ABatchMakesNoMoreRequestsThanOneReport)
{
    setUpEmail(false);
    storeLogo();
    viewStream();
    // Counts the requests made by the click alone: selecting the rows comes before the first
    // reading, and going back comes after the second.
    const auto requestsFor = [&](const WindowDriver::Texts& students) {
        user.selectRows(students).rightClick(students.front());
        const std::size_t before = requestCount();
        user.click("Email Student Stream Report");
        const std::size_t made = requestCount() - before;
        user.click("Go to previous page");
        return made;
    };
    // The main window's timers ask the server too, now and then.
    EXPECT_LT(requestsFor({"S2", "S3", "S4", "S6", "S7"}), requestsFor({"S1"}) + 4);
    // Five mails of the batch and one for S1 make six, counted over both containers.
    EXPECT_EQ(state().outbox.size() + state().outboxStatus.size(), 6u);
}

TEST(SignatureTest, EscapesTheSchoolsTextsAndSkipsEmptyOnes)
{
    CSchool::school school{.schoolID = L"Hill & <Dale>", .website = L"a.example/\"x", .postalAd = L"Box <1>"};
    school.phone2 = L"555 2";
    // The first telephone number is not set, so the second stands alone without a separator. The
    // quote in the website is escaped, as it would otherwise end the href attribute.
    EXPECT_EQ(signatureHtml(school, false),
              L"<p><strong>Hill &amp; &lt;Dale&gt;</strong></p><p style=\"color:rgb(120, 120, 120)\"><small>"
              L"Box &lt;1&gt;<br>555 2<br><a href = \"http://a.example/&quot;x\">Visit our website</a></small></p>");
    // With both numbers set they share one line, joined by a semicolon.
    school.phone1 = L"555 1";
    EXPECT_THAT(signatureHtml(school, true), HasSubstr(L"<br>555 1; 555 2<br>"));
}

} // namespace
