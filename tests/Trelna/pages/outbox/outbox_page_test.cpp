/*
 * Queues mail in a running client and follows it to a local SMTP server, comparing the outbox
 * page, the server's received mail and the daily count. The fixture writes the settings, restart()
 * signs in anew with them, and queue() hands over mails that are told apart by their subjects. A
 * running client is altered through state() instead, which takes effect without a restart. Several
 * tests end one session and start another, to show that unsent mail is carried over and sent mail
 * is not sent twice.
 */
#include "Trelna/pages/common/mail_handover.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/tables/fees/daily_mail.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"
#include "support/mail/smtp_server.h"

using namespace std::chrono_literals;
using namespace testing;

namespace {

class OutboxTest : public ClientTest {
protected:
    // Points the client at the fixture's own server with that server's user and password. A test
    // that needs a wrong password changes only the running client's copy.
    OutboxTest()
    {
        settings.write(L"EmailServer", L"localhost");
        settings.write(L"EmailUsername", smtp.options().user);
        settings.write(L"EmailPassword", smtp.options().password);
    }

    /// Starts the client again, with or without auto-sync, and opens the outbox.
    void restart(bool autoSync)
    {
        // Written before signing in, so that the new session starts with it.
        settings.write(L"EmailAutoSync", ClientSettings::flagText(autoSync));
        signIn(SampleSchool::administrator).click("Outbox");
    }

    // Returns false when the outbox already has a mail with this subject, whether it is still
    // waiting or already sent.
    bool queue(const std::wstring& subject, const std::wstring& address = L"parent@example.org")
    {
        return queueEmail(user.window(), {.from = {L"office@example.org"}, .to = {{address}}, .subject = subject});
    }

    // Lists the subjects in the order in which the server received them, so a mail sent twice
    // would appear twice.
    std::vector<std::wstring> receivedSubjects()
    {
        std::vector<std::wstring> subjects;
        for (const auto& mail : smtp.received())
            subjects.push_back(mail.subject);
        return subjects;
    }

    SmtpServer smtp{{.mode = SmtpMode::startTls}};
    const ClientSettings settings = ClientSettings::encrypted();
};

TEST_F(OutboxTest, SendsEachSubjectOnceAndCountsIt)
{
    restart(true);
    EXPECT_TRUE(queue(L"First") && queue(L"Second"));
    EXPECT_FALSE(queue(L"First"));
    user.waitFor("2 of 2 sent");
    EXPECT_THAT(user.rows(), ElementsAre(ElementsAre("1", "First", "Sent"), ElementsAre("2", "Second", "Sent")));
    EXPECT_FALSE(queue(L"Second"));

    // Sent mails are gone from the page in the new session, but the count for the day carries on
    // at 2.
    restart(true);
    EXPECT_THAT(user.rows(), IsEmpty());
    EXPECT_EQ(state().emailsSentToday, 2);
    EXPECT_THAT(receivedSubjects(), ElementsAre(L"First", L"Second"));
}

TEST_F(OutboxTest, WithoutAutoSyncMailWaitsForSendNowOrForAutoSync)
{
    restart(false);
    queue(L"First");
    queue(L"Deleted");
    queue(L"Third");
    // Time passes before and after the selection, giving the outbox the chance to act by itself.
    // It must neither send anything nor lose the selection that the delete button works on.
    user.stayAway(2s).select("Deleted").stayAway(2s).click("Click to delete the selected email(s)").click("Yes");
    EXPECT_THAT(user.rows(), ElementsAre(ElementsAre("1", "First", "Pending"), ElementsAre("2", "Third", "Pending")));

    user.click("Send Now");
    // Send Now covers the mail that was waiting when it was clicked. Later comes afterwards and
    // stays pending, hence 2 of 3.
    queue(L"Later");
    user.waitFor("2 of 3 sent").stayAway(2s).stayAway(2s);
    EXPECT_THAT(user.column("Status"), ElementsAre("Sent", "Sent", "Pending"));

    // Turned on in the running client, auto-sync picks up the waiting mail without another click.
    state().emailSettings.emailAutoSync = true;
    user.waitFor("3 of 3 sent");
    EXPECT_THAT(receivedSubjects(), ElementsAre(L"First", L"Third", L"Later"));
}

TEST_F(OutboxTest, UnsentMailSurvivesARestart)
{
    restart(false);
    queue(L"Listed");
    // Waits until the first mail shows on the page. The second is not waited for, so closing has
    // to keep it even if the page has yet to list it.
    user.waitFor("Listed");
    queue(L"Only queued");

    // The head signs in between the administrator's two sessions and must not see the
    // administrator's unsent mail.
    EXPECT_THAT(signIn(SampleSchool::head).click("Outbox").rows(), IsEmpty());
    restart(true);
    // The client is stopped before the file is looked for: with everything sent, no outbox file
    // may remain.
    user.waitFor("2 of 2 sent").stop();
    EXPECT_THAT(receivedSubjects(), ElementsAre(L"Listed", L"Only queued"));
    EXPECT_FALSE(isRegularFile(state().outboxFile));
}

TEST_F(OutboxTest, MailThatLeavesWhileClosingIsNotSentAgain)
{
    restart(true);
    // The server takes the mail but withholds its answer, so the client is caught between sending
    // and knowing that it was sent.
    smtp.holdAnswers();
    queue(L"On its way");
    queue(L"Next");
    user.waitUntil([&] { return !smtp.received().empty(); });
    // Taken before closing, so that the test can watch this window disappear.
    const wux_raw& window = user.window();
    user.closeWindow().hurry().click("Yes").waitUntil([&] { return !window.windowVisible(); });
    // The answer comes only after the window has gone. The client must still count the first mail
    // as sent, which leaves Next alone for the following session: 1 of 1 there, 2 for the day.
    smtp.resume();
    user.hurry(false);

    restart(true);
    user.waitFor("1 of 1 sent");
    EXPECT_THAT(receivedSubjects(), ElementsAre(L"On its way", L"Next"));
    EXPECT_EQ(state().emailsSentToday, 2);
}

TEST_F(OutboxTest, SaysSoWhenUnsentMailCannotBeKept)
{
    restart(false);
    queue(L"First");
    // Makes a folder, with another folder inside it, where the outbox file should be written, so
    // that saving fails.
    std::filesystem::create_directories(state().outboxFile / "in the way");
    EXPECT_EQ(user.closeWindow().click("Yes").lastMessage().title, "Saving Outbox Failed");
    // The failure is reported but does not keep the client from ending.
    EXPECT_FALSE(user.running());
}

TEST_F(OutboxTest, ShowsErrorsAndTriesAgain)
{
    restart(true);
    state().emailSettings.emailPassword = L"wrong";
    queue(L"Refused", L"refused@example.org");
    queue(L"Good");
    user.waitFor("Email Error");
    EXPECT_THAT(user.screen(), HasSubstr("Error: "));

    state().emailSettings.emailPassword = smtp.options().password;
    // After the correction one mail goes out, while the other is turned down by the server with
    // code 550 because of its address. A mail that cannot be delivered must not hold up the next
    // one.
    user.stayAway(5s).waitFor("Sent").waitFor("Error: Mail could not be sent");
    EXPECT_THAT(user.column("Status"), ElementsAre(HasSubstr("550"), "Sent"));

    // Deleting the failed mail takes it out of the total, 1 of 1, and removes the error with it.
    user.rightClick("Refused").click("Delete Email").click("Yes").waitFor("1 of 1 sent");
    EXPECT_FALSE(user.shows("Email Error"));
}

TEST_F(OutboxTest, StopsAtTheDailyLimitUntilTheNextDay)
{
    settings.write(L"EmailDailyLimit", L"1");
    restart(true);
    queue(L"First");
    user.waitFor("1 of 1 sent");
    queue(L"Second");
    user.waitFor("Error: A total of 1 email have been sent today. The current limit in email settings is 1 email per "
                 "day.");
    EXPECT_THAT(receivedSubjects(), ElementsAre(L"First"));

    std::string earlierDay, ignored;
    // Builds the stored form of "one mail sent on 1 January 2020". Written over today's record, it
    // stands for a day that has passed.
    ASSERT_TRUE(serializeDailyMail({20200101, 1}, earlierDay, ignored));
    settings.write(L"EmailsSentToday", toWide(earlierDay));
    user.click("Send Now").waitFor("2 of 2 sent");
    // The count starts afresh with Second. Carrying on from the old record would have given 2.
    EXPECT_EQ(state().emailsSentToday, 1);
}

} // namespace
