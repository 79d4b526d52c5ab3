/*
 * Changes settings on the Options page and follows them to two places: the state that the running
 * client works with, and the store that is read at the next start. General and visual options are
 * written as they change, while email settings wait for Save, which checks the fields and takes
 * nothing into use that it can't store. Signing in again plays the part of a restart, so that what
 * the state holds afterwards must come from the store.
 */
#include "Trelna/pages/common/settings.h"
#include "support/client/client_test.h"

#include <fstream>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class OptionSettingsTest : public ClientTest {
protected:
    OptionSettingsTest() { open(); }

    WindowDriver& open() { return user.click("Tools").click("Options"); }

    WindowDriver& restart()
    {
        signIn(SampleSchool::administrator);
        return open();
    }

    // Fills in an account that Save accepts, but doesn't press Save, so that a test can first
    // change a field or leave the page. The remaining fields keep what the page offers.
    WindowDriver& typeAccount()
    {
        user.click("Email").type("SMTP Server:", "smtp.example.org").type("Email Address:", "office@example.org");
        return user.type("Username:", "office").type("Password:", "tiger-lily-42");
    }

    // Reads the unencrypted settings; a name that was not stored gives an empty text.
    static std::wstring stored(const wchar_t* name) { return ClientSettings::plain().text(name); }
};

TEST_F(OptionSettingsTest, GeneralOptionsHoldAtOnceAndAfterARestart)
{
    const std::vector<std::pair<const char*, bool>> toggles{
        {"Double click to load information in lists", true},
        {"Prevent sending newsletters to parents/guardians of students that are off enrollment", false},
        {"Automatically generate IDs", false}};
    EXPECT_FALSE(user.focused("Student ID Prefix"));
    for (const auto& [label, on] : toggles)
        user.toggle(label, on);
    // Tab moves the focus out of the last field, as a user does after typing.
    user.type("Student ID Prefix", "HA/").type("Minutes after which to auto-lock the app", "12").press("Tab");
    user.toggle("Connect to the server automatically", false);
    EXPECT_FALSE(state().autoConnect);
    EXPECT_EQ(stored(L"AutoConnect"), L"false");

    for (const char* when : {"at once", "after a restart"}) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(state().doubleClickForSettings);
        EXPECT_FALSE(state().preventNewsletterWhenOffEnrollment);
        EXPECT_FALSE(state().autoGenerateIds);
        EXPECT_EQ(state().studentIdPrefix, L"HA/");
        EXPECT_EQ(state().autoLockTimeOut, 12);
        // Comes at the end of the pass on purpose: the first pass checks the state as the page
        // left it, the second what was read back. The controls checked after the loop are on a
        // newly opened page too.
        restart();
    }
    for (const auto& [label, on] : toggles)
        EXPECT_EQ(user.isOn(label), on) << label;
    EXPECT_EQ(user.text("Student ID Prefix"), "HA/");
    EXPECT_EQ(user.text("Minutes after which to auto-lock the app"), "12");
}

TEST_F(OptionSettingsTest, ForcedAveragingChangesOnlyAfterAYes)
{
    const char* toggle = "Force averaging of Courses with different Grading Schemes";
    EXPECT_THAT(user.click(toggle).lastMessage(), isMessage("Are You Sure?", HasSubstr("Recommended: Off")));
    EXPECT_FALSE(user.click("No").isOn(toggle));
    EXPECT_FALSE(state().forceAveraging);
    // Empty and not "false": after a No nothing is written.
    EXPECT_EQ(stored(L"ForceAveraging"), L"");

    user.click(toggle).click("Yes");
    EXPECT_TRUE(state().forceAveraging);
    EXPECT_TRUE(restart().isOn(toggle));
}

TEST_F(OptionSettingsTest, ChartEffectsAreStoredUnderTheirNames)
{
    using enum wux::pieChartHover;
    user.click("Visual Effects").toggle("Use doughnut pie charts", false);
    // The item on the page, the stored name and the effect can differ in wording: Enlarge is
    // stored as Grow. The first entry spells out the tuple and so fixes the type that the others
    // are converted to.
    for (const auto& [item, name, effect] : {std::tuple{"None", L"None", none},
                                             {"Enlarge", L"Grow", grow},
                                             {"Draw Arc", L"Arc", arc},
                                             {"Shrink Other Items", L"ShrinkOthers", shrinkOthers}}) {
        user.click(item);
        EXPECT_EQ(state().pieChartHoverEffect, effect) << item;
        EXPECT_EQ(stored(L"PieChartHoverEffect"), name);
        EXPECT_TRUE(restart().click("Visual Effects").isOn(item)) << item;
    }
    // Still off after the four restarts, so this choice was stored as well.
    EXPECT_FALSE(state().pieChartDoughnut);
}

TEST_F(OptionSettingsTest, TheColourThemeWaitsForTheNextStart)
{
    user.click("Visual Effects").toggle("Use color theme", false);
    EXPECT_EQ(stored(L"ColorTheme"), L"false");
    // The store has the new value while the running client keeps the old one.
    EXPECT_TRUE(state().colorTheme);

    user.toggle("Use color theme", true);
    EXPECT_EQ(stored(L"ColorTheme"), L"true");
    // The theme was switched twice, off and back on, yet there is a single notification.
    EXPECT_THAT(user.notifications(), ElementsAre(isMessage("Theme Change", HasSubstr("next time"))));
}

TEST_F(OptionSettingsTest, EmailSettingsAreStoredEncryptedAndOnlyBySave)
{
    // Leaves the page without saving, and the field is blank on return.
    typeAccount().click("Go to previous page").click("Options");
    EXPECT_EQ(user.text("SMTP Server:"), "");

    // Switching the encryption sets the port and overwrites what was typed: 465 becomes 25 here,
    // and switching it on at the end of the test gives 587.
    EXPECT_EQ(typeAccount().type("Port:", "465").toggle("Use SSL/TLS encryption", false).text("Port:"), "25");
    user.type("Timeout (in seconds):", "299").type("Display Name:", "Hillcrest office");
    // The letter is dropped from the limit, which ends up as 500.
    user.type("Daily Email Limit:", "5x00").type("Recipients Limit:", "40");
    user.toggle("Include app version signature", false).click("Save");
    EXPECT_THAT(user.lastMessage(), isMessage("Settings Saved", "The email settings have been saved successfully!"));
    EXPECT_THAT(stored(L"EmailPassword"), testing::Not(HasSubstr(L"tiger")));

    for (const char* when : {"at once", "after a restart"}) {
        const auto email = state().emailSettings;
        // FieldsAre compares the fields in the order in which the struct declares them, so a field
        // added or moved there must be followed here.
        EXPECT_THAT(email, testing::FieldsAre(L"office@example.org", L"Hillcrest office", L"smtp.example.org", 25, 299,
                                              L"office", L"tiger-lily-42", 500, 40, false, true, false))
            << when;
        restart();
    }
    EXPECT_EQ(user.click("Email").text("Daily Email Limit:"), "500");
    EXPECT_EQ(user.toggle("Use SSL/TLS encryption", true).text("Port:"), "587");
}

TEST_F(OptionSettingsTest, SavingWakesTheOutbox)
{
    // Queued before there is an account to send it with. The one status entry after Save shows
    // that the outbox was taken up without a restart; whether the mail went out is not checked.
    state().outbox.push_back({{.subject = L"Waiting"}});
    typeAccount().type("SMTP Server:", "127.0.0.1").click("Save").lastMessage();
    user.stayAway(std::chrono::seconds{2});
    EXPECT_EQ(state().outboxStatus.size(), 1u);
}

TEST_F(OptionSettingsTest, RefusesAnIncompleteEmailAccount)
{
    const char* range = "The timeout needs to be greater than 0 seconds and less than 300 seconds (5 minutes)";
    typeAccount();
    // Each case spoils one field of a complete account and then puts the good text back, so that
    // the message can come from that field alone. The limits of the timeout are themselves
    // refused: 0 and 300 fail, while 299 is saved in the test of encrypted storage.
    for (const auto& [field, text, message] :
         {std::tuple<const char*, const char*, const char*>{"SMTP Server:", "", "Please enter the SMTP server"},
          {"Port:", "", "Please enter the SMTP port number"},
          {"Timeout (in seconds):", "", "Please enter the timeout for sending mail"},
          {"Timeout (in seconds):", "0", range},
          {"Timeout (in seconds):", "300", range},
          {"Email Address:", "", "Please enter the email address to use for sending mail"},
          {"Username:", "", "Please enter the username of the email account"},
          {"Daily Email Limit:", "", "Please specify the daily limit"},
          {"Recipients Limit:", "", "Please specify the recipients limit"}}) {
        const std::string good = user.text(field);
        EXPECT_THAT(user.type(field, text).click("Save").lastMessage(),
                    isMessage("Saving Email Settings Failed", message));
        user.type(field, good);
    }
    // None of the nine attempts reached the state or the store, although the other fields were
    // valid each time.
    EXPECT_EQ(state().emailSettings.emailServer, L"");
    EXPECT_EQ(ClientSettings::encrypted().text(L"EmailServer"), L"");
}

TEST_F(OptionSettingsTest, SettingsThatCannotBeWrittenAreNotTakenIntoUse)
{
    typeAccount();
    const std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(config);
    // A file takes the name of the settings folder, so nothing can be created inside it. The
    // temporary stream closes at the end of the statement, before Save is pressed.
    std::ofstream{config} << "a file where the folder should be";

    EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Email Settings Failed");
    // The state must not run ahead of the store, or the settings would work until the next start
    // and then be gone.
    EXPECT_EQ(state().emailSettings.emailServer, L"");

    // With the obstacle gone, the same page saves from the fields as they were typed, so a failed
    // Save loses no input.
    std::filesystem::remove(config);
    EXPECT_EQ(user.click("Save").lastMessage().title, "Settings Saved");
}

} // namespace
