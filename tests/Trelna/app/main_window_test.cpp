/*
 * Drives the main window through a signed-in user and checks what it shows, which settings it
 * takes in and what it leaves in them when it stops. Values pass from the settings store into the
 * state at sign-in, and the window's place passes back into the store at the end of a run. A
 * setting therefore has to be written before the sign-in that is meant to read it.
 */
#include "Trelna/app/user_settings.h"
#include "Trelna/pages/common/settings.h"
#include "support/client/client_test.h"

namespace {

using MainWindowTest = ClientTest;

TEST_F(MainWindowTest, NamesTheSchoolAndTheUser)
{
    EXPECT_TRUE(user.shows("Hillcrest Academy"));
    EXPECT_TRUE(user.shows("admin (Administrator)"));
    EXPECT_TRUE(signIn(SampleSchool::instructor).shows("teacher (Instructor)"));
}

TEST_F(MainWindowTest, HubsLeadOnAndBack)
{
    EXPECT_EQ(user.click("Admin").click("Terms").page(), "Terms/Semesters");
    EXPECT_EQ(user.click("Go to previous page").page(), "Admin");
    EXPECT_EQ(user.click("Go to previous page").page(), "Tarnwick Trelna");

    user.click("Newsletters").click("Class Parents Newsletter");
    EXPECT_THAT(user.lastMessage(), isMessage("Making a newsletter", testing::HasSubstr("is not available")));
    EXPECT_TRUE(user.enabled("Class Parents Newsletter"));
}

TEST_F(MainWindowTest, ReadsTheSettingsAtStart)
{
    const auto settings = ClientSettings::plain();
    EXPECT_EQ(state().autoLockTimeOut, 5);
    EXPECT_EQ(state().studentIdPrefix, L"ST-");
    EXPECT_EQ(state().emailSettings.emailDisplayName, L"Hillcrest Academy");
    EXPECT_EQ(state().emailSettings.emailDailyLimit, 99);
    EXPECT_EQ(settings.text(L"PieChartHoverEffect"), L"Arc");
    EXPECT_EQ(ClientSettings::encrypted().text(L"ReceiptFooter"), L"Thank you, please call again");

    settings.write(L"PieChartHoverEffect", L"None");
    settings.write(L"ForceAveraging", L"False");
    // The minutes are held between 1 and 15: 0 is raised to 1, 60 is cut to 15, and text that is
    // no number gives 1, not the 5 found at the first sign-in.
    for (const auto& [stored, minutes] : {std::pair{L"0", 1}, {L"60", 15}, {L"soon", 1}}) {
        settings.write(L"AutoLockTimeOut", stored);
        signIn(SampleSchool::head);
        EXPECT_EQ(state().autoLockTimeOut, minutes) << stored;
    }
    EXPECT_EQ(state().pieChartHoverEffect, wux::pieChartHover::none);
    EXPECT_TRUE(state().forceAveraging);
}

TEST(WindowPosition, TheLastPartStandsForMissingOnes)
{
    EXPECT_EQ(parseWindowPosition(L"10, -20, 1100, 700"), wux::Rect::at(10, -20, 1100, 700));
    // The third and fourth parts are width and height; with two parts given, the last one, 20,
    // fills in for both.
    EXPECT_EQ(parseWindowPosition(L"10, 20"), wux::Rect::at(10, 20, 20, 20));
}

TEST_F(MainWindowTest, RemembersItsPlaceAndThatItWasMaximised)
{
    const auto settings = ClientSettings::plain();
    // Stopping stores the window's place, so it has to come before the write, or it would replace
    // the value under test.
    user.stop();
    settings.write(L"WindowPosMain", L"30, 40, 1100, 700");
    signIn(SampleSchool::head).resize(1200, 650).stop();
    EXPECT_EQ(settings.text(L"WindowPosMain"), L"30, 40, 1200, 650");

    signIn(SampleSchool::head).click("Maximise");
    // This run touches nothing. Had the maximised state been lost at the start, or the maximised
    // size been taken for the normal one, this stop would store that.
    signIn(SampleSchool::head).stop();
    EXPECT_EQ(settings.text(L"WindowMaxMain"), L"true");
    EXPECT_EQ(settings.text(L"WindowPosMain"), L"30, 40, 1200, 650");
}

TEST_F(MainWindowTest, ClosingAndSigningOutAskFirstAndOnlySigningOutRestarts)
{
    EXPECT_THAT(user.closeWindow().lastMessage(),
                isMessage("Close Trelna", "Are you sure you would like to close the app?"));
    EXPECT_TRUE(user.click("No").running());
    EXPECT_FALSE(user.closeWindow().click("Yes").running());
    // Both ways end the client; restart alone tells them apart, false after closing and true after
    // signing out.
    EXPECT_FALSE(state().restart);

    EXPECT_THAT(signIn(SampleSchool::head).click("Click to sign out").lastMessage(),
                isMessage("Sign Out", "Are you sure you would like to sign out?"));
    EXPECT_TRUE(user.click("No").running());
    EXPECT_FALSE(user.click("Click to sign out").click("Yes").running());
    EXPECT_TRUE(state().restart);
}

} // namespace
