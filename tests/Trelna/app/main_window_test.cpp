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

} // namespace
