/*
 * Runs CMail against an SMTP server on the local machine and compares what arrives with what was
 * posted. The helpers build on each other: a connection attempt is polled until it settles,
 * sending starts, and the engine is polled again until the run is over. Results are read from both
 * ends, as states and errors from the engine and as parsed mails from the server. Mails are posted
 * before the run that should carry them, and a new run starts with a new connection. The last
 * group holds the server's answers back, so that it can act on an engine in the middle of a run.
 */
#include "platform/system/text.h"
#include "samples.h"
#include "support/mail/smtp_server.h"

#include <gmock/gmock.h>
#include <netinet/in.h>

#include <optional>

using namespace testing;

namespace {

// The address goes in unchecked, so tests can also pass malformed ones and see how the engine
// rejects them.
CMail::email note(const std::wstring& subject, const std::wstring& address = L"parent@home.example")
{
    return {{.from = {L"office@hill.example"}, .to = {{address}}, .subject = subject, .body = L"Hello"}};
}

/// The error of a whole connection attempt; empty when it succeeds.
std::wstring connect(CMail& mail, const SmtpServerOptions& account, int timeOut = 120)
{
    std::wstring error;
    CMail::connectResults result;
    // One call does not finish the attempt, so it is repeated for as long as it reports
    // connecting. The loop has no limit of its own and relies on the engine's timeout to end it.
    do
        result = mail.connectToSMTPServer(account.mode != SmtpMode::plain, L"localhost", account.port, account.user,
                                          account.password, error, timeOut, CMail::tlsAuto);
    while (result == CMail::connecting);
    // Result and error have to agree, because the callers get the error text alone and take an
    // empty one as success.
    EXPECT_EQ(result == CMail::connected, error.empty());
    return error;
}

// A fresh engine for each attempt keeps an earlier failure from showing up in this one's error.
std::string connectError(const SmtpServerOptions& account, int timeOut = 120)
{
    CMail mail;
    return toNarrow(connect(mail, account, timeOut));
}

void startRun(CMail& mail, const SmtpServer& server)
{
    // A failed ASSERT leaves this function alone: sendMail is skipped, but the calling test goes
    // on.
    ASSERT_EQ(connect(mail, server.options()), L"");
    mail.sendMail();
}

void finishRun(CMail& mail)
{
    // Polls without a pause until the run is over. States are final after this, not before.
    while (mail.sendingMail()) {
    }
}

void run(CMail& mail, const SmtpServer& server)
{
    startRun(mail, server);
    finishRun(mail);
}

std::vector<CMail::emailState> states(CMail& mail)
{
    std::vector<CMail::emailState> result;
    for (const auto& email : mail.status())
        result.push_back(email.state);
    return result;
}

std::vector<std::wstring> subjects(SmtpServer& server)
{
    std::vector<std::wstring> result;
    for (const auto& mail : server.received())
        result.push_back(mail.subject);
    return result;
}

ReceivedMail deliver(const CMail::emailMessage& message, SmtpServerOptions options = {})
{
    // Declared before the engine, so it is destroyed after it and stays up for the engine's whole
    // life.
    SmtpServer server{options};
    CMail mail;
    mail.postEmail({{message}});
    run(mail, server);
    // A sent mail keeps its entry in the status list, with the state sent and an empty error.
    EXPECT_THAT(mail.status(), ElementsAre(FieldsAre(_, CMail::sent, L"", _)));
    // If nothing arrived, at() throws and the test fails, where an index would read beyond the
    // list.
    return server.received().at(0);
}

// The fields are name, type, content id and bytes. The content id must be empty here, which tells
// an ordinary attachment from the inline image that the HTML refers to.
auto isFile(const std::wstring& name, const std::string& bytes, const std::wstring& type = L"application/octet-stream")
{
    return FieldsAre(name, type, L"", bytes);
}

const std::wstring pdfType = L"application/pdf";

/// Accepts connections and never says a word.
FileDescriptor silentServer(int port)
{
    // The kernel completes connections to a listening socket by itself, so a client gets through
    // although accept is never called, and then waits in vain for the first reply. The listener
    // closes with the returned descriptor, so the caller has to hold on to it.
    FileDescriptor listener{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    const int on = 1;
    // Lets the port be bound again while connections of an earlier test still linger in TIME_WAIT.
    setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Port and address must be in network byte order; loopback keeps the listener invisible to
    // other machines.
    const sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
    // EXPECT and not ASSERT, since ASSERT returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_EQ(bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener.get(), 4), 0);
    return listener;
}

// The two fixtures differ just in the modes they are run with: all three here, the two encrypted
// ones below.
class MailInEachMode : public TestWithParam<SmtpMode> {};
class MailOverTls : public TestWithParam<SmtpMode> {};

// GoogleTest allows only letters, digits and underscores in these names. A mode added later would
// fall through to "StartTls" and clash with that name.
std::string modeName(const TestParamInfo<SmtpMode>& info)
{
    return info.param == SmtpMode::plain ? "Plain" : info.param == SmtpMode::tls ? "Tls" : "StartTls";
}

INSTANTIATE_TEST_SUITE_P(, MailInEachMode, Values(SmtpMode::plain, SmtpMode::startTls, SmtpMode::tls), modeName);
INSTANTIATE_TEST_SUITE_P(, MailOverTls, Values(SmtpMode::startTls, SmtpMode::tls), modeName);

TEST_P(MailInEachMode, ArrivesIntact)
{
    // Forty euro signs take 120 bytes in UTF-8 and 160 characters in base64, more than the 76 at
    // which MIME encoders usually break a line. A break inside the login would spoil it.
    const auto mail = deliver(termReport(), {.mode = GetParam(), .user = L"Łucja", .password = std::wstring(40, L'€')});

    EXPECT_EQ(mail.sender, L"office@hill.example");
    // These are the envelope's recipients: to, cc and bcc in that order.
    EXPECT_THAT(mail.recipients, ElementsAre(L"dvorak@home.example", L"aunt@home.example", L"head@hill.example",
                                             L"archive@hill.example"));
    EXPECT_THAT(mail.from, ElementsAre(L"Hill School, \"Office\" <main> <office@hill.example>"));
    EXPECT_THAT(mail.to, ElementsAre(L"Łukasz Dvořák <dvorak@home.example>", L"<aunt@home.example>"));
    EXPECT_THAT(mail.cc, ElementsAre(L"The \"Head\", Hill <head@hill.example>"));
    // The blind copy is delivered through the envelope, but its address must not show anywhere in
    // the text that the other recipients get.
    EXPECT_THAT(mail.raw, AllOf(HasSubstr("multipart/related"), Not(HasSubstr("archive@"))));
    EXPECT_EQ(mail.subject, termReport().subject);
    // Both "\r\n" and a lone "\n" turn into one <br>, while tags in body and signature pass
    // through. The line with a single dot would end the message in SMTP if it were not escaped on
    // the way.
    EXPECT_EQ(mail.html, L"<html><body>Dear <b>Łukasz</b>,<br>.<br>see the report.<br><br><div class=\"block_1\"></div>"
                         L"<hr/><img src=\"cid:image\" alt=\"Image\"><br><br><i>Hill</i><br>School</body></html>");
    // The type comes from the ending whatever its case, here "PnG", and the content id matches the
    // "cid:image" in the HTML.
    EXPECT_THAT(mail.inlineImages, ElementsAre(FieldsAre(_, L"image/png", L"<image>", binaryBytes(300))));
    // A file without content still arrives as an attachment.
    EXPECT_THAT(mail.attachments,
                ElementsAre(isFile(L"José's report.pdf", binaryBytes(70'000), pdfType), isFile(L"empty.txt", "")));
}

TEST_P(MailInEachMode, SurvivesAServerThatDropsMidMessage)
{
    SmtpServer server{{.mode = GetParam()}};
    server.dropMidMessage();
    CMail mail;
    auto large = note(L"Large");
    // Two million bytes grow to about 2.7 million in base64, so the transfer is still going on
    // when the server drops the connection.
    large.message.attachments = {attachmentOf(L"scan.pdf", binaryBytes(2'000'000))};
    mail.postEmail({large, note(L"Next")});

    run(mail, server);
    // The second mail fails with the first, as the connection it needed is gone, and both entries
    // say why.
    EXPECT_THAT(mail.status(), AllOf(SizeIs(2), Each(FieldsAre(_, CMail::failed, Not(IsEmpty()), _))));
    // The first connect after the failed run hands over that run's error instead of connecting. It
    // has to be collected here, because the run below expects its own connect to succeed.
    EXPECT_EQ(connect(mail, server.options()), L"Mail could not be sent");

    server.resume();
    run(mail, server);
    // Failed mails stay in the queue, so the new run sends them without another post.
    EXPECT_THAT(mail.status(), Each(FieldsAre(_, CMail::sent, L"", _)));
    EXPECT_THAT(subjects(server), ElementsAre(L"Large", L"Next"));
}

TEST_P(MailInEachMode, GivesUpOnASilentServer)
{
    // With TLS the engine turns down a non-standard port before it connects, so the listener has
    // to take the real one.
    const int port = GetParam() == SmtpMode::tls ? 465 : 25;
    const auto listener = silentServer(port);
    // The short timeout of 1 replaces the default of 120. Without TLS the client waits for the
    // server's greeting; with TLS it speaks first and waits for the handshake.
    EXPECT_THAT(connectError({.mode = GetParam(), .port = port}, 1), HasSubstr("Timeout"));
}

TEST_P(MailOverTls, KeepsTheMailAfterAWrongPassword)
{
    SmtpServer server{{.mode = GetParam()}};
    CMail mail;
    mail.postEmail({note(L"Fees")});
    auto account = server.options();
    account.password = L"wrong";
    EXPECT_THAT(toNarrow(connect(mail, account)), HasSubstr("535"));
    // A refused login is no fault of the mail: it stays pending, and the next connect succeeds at
    // once with no old error to collect.
    EXPECT_THAT(states(mail), ElementsAre(CMail::pending));

    run(mail, server);
    EXPECT_THAT(subjects(server), ElementsAre(L"Fees"));
}

TEST_P(MailOverTls, RefusesAnUntrustedOrMisnamedCertificate)
{
    // The temporary server lives to the end of the full expression, so it is still up while the
    // engine connects to it.
    EXPECT_THAT(connectError(SmtpServer{{.mode = GetParam(), .trusted = false}}.options()),
                HasSubstr("certificate verify failed"));
    // Here the authority is accepted, but the certificate names another host than the "localhost"
    // that was dialled.
    EXPECT_THAT(connectError(SmtpServer{{.mode = GetParam(), .certificateName = "other.example"}}.options()),
                HasSubstr("Unacceptable certificate"));
}

TEST(MailConnection, SaysWhyItFailed)
{
    // Settled from the settings alone: nothing listens on 2525, yet the error is not a refused
    // connection, as it is for the plain mode below.
    EXPECT_EQ(connectError({.mode = SmtpMode::tls, .port = 2525}), "Non-standard port specified in settings");
    EXPECT_THAT(connectError({.port = 2525}), HasSubstr("Connection refused"));

    // Must be up during the attempt, or the connection would be refused before STARTTLS comes into
    // play.
    const SmtpServer withoutTls;
    EXPECT_EQ(connectError({.mode = SmtpMode::startTls, .port = 25}),
              "Could not establish a secure SSL/TLS connection.");
}

TEST(MailConnection, KeepsItsSettingsWhileConnectingAndCanBeAbandoned)
{
    CMail mail;
    const auto listener = silentServer(25);
    std::wstring error;
    EXPECT_EQ(mail.connectToSMTPServer(false, L"localhost", 25, L"", L"", error, 120, CMail::tlsAuto),
              CMail::connecting);
    // The second call goes on with the attempt under way and ignores its own arguments; an empty
    // host and port 1 would otherwise bring an error. The engine is then destroyed while still
    // connecting, which must neither hang nor crash.
    EXPECT_EQ(mail.connectToSMTPServer(true, L"", 1, L"", L"", error, 120, CMail::tlsAuto), CMail::connecting);
    EXPECT_EQ(error, L"");
}

TEST(MailComposition, PlainVariantAttachesTheSignatureAndKeepsFilesOfOneNameApart)
{
    auto message = termReport();
    // The value 2 selects plain text here, where 1 gives HTML.
    message.useHtml = 2;
    // The first two names equal those under which the signature's text and image are attached, and
    // the third becomes "logo.PnG" once its folders are cut off.
    message.attachments = {attachmentOf(L"signatureText.txt", "one"), attachmentOf(L"logo.PnG", "two"),
                           attachmentOf(L"../../logo.PnG", "three")};
    const auto mail = deliver(message);

    EXPECT_EQ(mail.html, L"");
    // The lone "\n" arrives as "\r\n", and the tags stay as ordinary text.
    EXPECT_EQ(mail.plainText, L"Dear <b>Łukasz</b>,\r\n.\r\nsee the report.");
    EXPECT_THAT(mail.raw, AllOf(HasSubstr("multipart/mixed"), HasSubstr("8bit")));
    // The signature's image and text come first, then the posted files in order. Comparing the
    // bytes shows that no file has replaced another of the same name, and the signature keeps its
    // lone "\n", being a file and not a body.
    EXPECT_THAT(mail.attachments,
                ElementsAre(isFile(L"logo.PnG", binaryBytes(300)), isFile(L"signatureText.txt", "<i>Hill</i>\nSchool"),
                            isFile(L"signatureText.txt", "one"), isFile(L"logo.PnG", "two"),
                            isFile(L"logo.PnG", "three")));
}

TEST(MailComposition, AttachmentsArriveUnderTheirOwnNamesAndTypes)
{
    auto message = note(L"Scans").message;
    // A name is cut after its last slash or backslash, so "2026/27 *final?.pdf" leaves "27
    // *final?.pdf". The type follows the last ending in any case; "pdf" has no ending and
    // "notes.pdf.txt" ends in txt, so both get the general type.
    message.attachments = {attachmentOf(L"Fees: 2026/27 *final?.pdf", "one"),
                           attachmentOf(L"\"Łódź\" <copy> | 2.PDF", "two"),
                           attachmentOf(L"C:\\scans\\x.pdf", "three"),
                           attachmentOf(L"Marks.xlsx", "four"),
                           attachmentOf(L"pdf", "five"),
                           attachmentOf(L"notes.pdf.txt", "six")};
    EXPECT_THAT(
        deliver(message).attachments,
        ElementsAre(isFile(L"27 *final?.pdf", "one", pdfType), isFile(L"\"Łódź\" <copy> | 2.PDF", "two", pdfType),
                    isFile(L"x.pdf", "three", pdfType),
                    isFile(L"Marks.xlsx", "four", L"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
                    isFile(L"pdf", "five"), isFile(L"notes.pdf.txt", "six")));
}

TEST(MailComposition, SendsAParagraphLongerThanAnSmtpLine)
{
    auto message = note(L"Newsletter").message;
    // 1500 of these letters are 3000 bytes in UTF-8, while SMTP allows 998 characters in a line.
    // The text must be folded for the journey and come back as one line.
    message.body = std::wstring(1500, L'é');
    const auto mail = deliver(message);
    EXPECT_EQ(mail.plainText, message.body);
    EXPECT_THAT(mail.attachments, IsEmpty());
}

TEST(MailComposition, LineBreaksAddNoHeaders)
{
    // Goes into the sender's name, the recipient's name, the subject and a file name, each of
    // which ends up in a header.
    const std::wstring forged = L"A\r\nX-Forged: yes";
    const auto mail = deliver({.from = {L"office@hill.example", forged},
                               .to = {{L"parent@home.example", forged}},
                               .subject = forged,
                               .signature = {.image = attachmentOf(L"", "an image without a name is none")},
                               .useHtml = 1,
                               .attachments = {attachmentOf(forged, "x")}});
    EXPECT_THAT(mail.raw, Not(HasSubstr("\nX-Forged")));
    // CR and LF become one space each, hence the two spaces.
    EXPECT_EQ(mail.subject, L"A  X-Forged: yes");
    // An image without a name leaves no <img> tag behind, though its bytes are not empty.
    EXPECT_EQ(mail.html, L"<html><body><br><br><div class=\"block_1\"></div><hr/><br><br></body></html>");
    EXPECT_THAT(mail.inlineImages, IsEmpty());
}

TEST(MailQueue, BadEmailsFailAloneAndTheRunGivesUpOnce)
{
    auto nobody = note(L"Nobody");
    nobody.message.to.clear();
    auto badSender = note(L"Bad sender");
    // A line break in an address could add a command of its own to the SMTP dialogue, so such a
    // mail has to fail before its address is sent.
    badSender.message.from.address = L"a@b.c\nRSET";
    auto badFile = note(L"Bad file");
    badFile.message.attachments = {attachmentOf(L"..", "x")};

    SmtpServer server;
    CMail mail;
    mail.postEmail({note(L"First"), note(L"Refused", L"refused@home.example"), note(L"Third"), nobody,
                    note(L"Forged", L"a@b.c>\r\nRCPT TO:<d@e.f"), badSender, badFile});
    run(mail, server);

    const auto failedWith = [](const auto& error) { return FieldsAre(_, CMail::failed, error, _); };
    const auto wasSent = Field(&CMail::email::state, CMail::sent);
    EXPECT_THAT(mail.status(), ElementsAre(wasSent, failedWith(ResultOf(toNarrow, HasSubstr("550 No such user"))),
                                           wasSent, failedWith(L"No mail recipients"),
                                           failedWith(L"Invalid email address: a@b.c>??RCPT TO:<d@e.f"),
                                           failedWith(L"Invalid email address: a@b.c?RSET"),
                                           failedWith(L"Invalid attachment name: ..")));
    EXPECT_THAT(subjects(server), ElementsAre(L"First", L"Third"));
    // The run's failure is reported by one connect; the next one connects as usual.
    EXPECT_EQ(connect(mail, server.options()), L"Mail could not be sent");
    EXPECT_EQ(connect(mail, server.options()), L"");
}

TEST(MailQueue, ConnectsAnewAfterAGoodRunAndSendsNothingTwice)
{
    SmtpServer server;
    CMail mail;
    for (const auto* subject : {L"First", L"Second"}) {
        mail.postEmail({note(subject)});
        run(mail, server);
    }
    EXPECT_THAT(subjects(server), ElementsAre(L"First", L"Second"));
}

TEST(MailQueue, SendsNothingWithoutAConnection)
{
    CMail mail;
    auto failedBefore = note(L"Fees");
    failedBefore.state = CMail::failed;
    // Deletion compares subjects by exact case and takes out both "fees" entries, leaving "Fees"
    // and "FEES". The state set before posting is kept.
    mail.postEmail({failedBefore, note(L"fees"), note(L"FEES"), note(L"fees")});
    mail.deleteMail(L"fees");
    EXPECT_THAT(states(mail), ElementsAre(CMail::failed, CMail::pending));

    mail.sendMail();
    finishRun(mail);
    // Without a connection the run ends at once and leaves the mails in the state sending. The
    // failure comes out at the next connect.
    EXPECT_THAT(states(mail), ElementsAre(CMail::sending, CMail::sending));
    EXPECT_EQ(connect(mail, {.port = 25}), L"Mail could not be sent");
}

/// A run of three e-mails, caught while the first waits for the server's answer.
class MailRun : public Test {
protected:
    void SetUp() override
    {
        server.holdAnswers();
        mail->postEmail({note(L"First"), note(L"Second"), note(L"Third")});
        startRun(*mail, server);
        // Without this wait the tests would race the engine; from here on the first mail is known
        // to be at the server, unanswered.
        server.waitForMails(1);
    }

    // Optional, so that a test can destroy the engine in the middle of a run.
    std::optional<CMail> mail{std::in_place};
    SmtpServer server;
};

TEST_F(MailRun, TakesPostsAndDeletionsMeanwhile)
{
    mail->postEmail({note(L"Late"), note(L"Withdrawn")});
    // "First" is already at the server: deleting it removes its entry, but it still arrives.
    for (const auto* subject : {L"First", L"Second", L"Withdrawn"})
        mail->deleteMail(subject);
    // Posted after the deletion of the same subject, so it stays, and takes its place at the end
    // of the queue.
    mail->postEmail({note(L"Second", L"corrected@home.example")});
    // A run is already under way, so this starts no second one; the mails posted meanwhile go out
    // with the first.
    mail->sendMail();
    EXPECT_THAT(states(*mail), ElementsAre(CMail::pending, CMail::pending, CMail::pending));

    server.resume();
    finishRun(*mail);
    EXPECT_THAT(subjects(server), ElementsAre(L"First", L"Third", L"Late", L"Second"));
    EXPECT_THAT(server.received().back().recipients, ElementsAre(L"corrected@home.example"));
}

TEST_F(MailRun, StopsAfterTheEmailUnderWay)
{
    // The callback decides whether stop goes on waiting. False returns at once, with the run still
    // active and the states unchanged.
    mail->stop([] { return false; });
    EXPECT_TRUE(mail->sendingMail());
    EXPECT_THAT(states(*mail), ElementsAre(CMail::sending, CMail::pending, CMail::pending));

    server.resume();
    mail->stop([] { return true; });
    EXPECT_FALSE(mail->sendingMail());
    // The mail under way is completed, the next one is marked as terminated, and the last is not
    // touched.
    EXPECT_THAT(states(*mail), ElementsAre(CMail::sent, CMail::terminated, CMail::pending));
    EXPECT_EQ(mail->status()[1].error, L"Email terminated");

    // Terminated and pending mails both go out in the next run, and "First" is not sent again.
    run(*mail, server);
    EXPECT_THAT(subjects(server), ElementsAre(L"First", L"Second", L"Third"));
}

TEST_F(MailRun, EndsWithItsEngineWhichTakesItsPrivateFolderAlong)
{
    ASSERT_THAT(workFolders(), SizeIs(1));
    const auto folder = workFolders().front();
    // Read, write and search for the owner and nothing for anyone else, as the folder holds
    // private mail.
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);

    // A second engine makes a folder of its own, which must survive the end of the first.
    const CMail other;
    server.resume();
    mail.reset();
    EXPECT_THAT(workFolders(), ElementsAre(Ne(folder)));
}

} // namespace
