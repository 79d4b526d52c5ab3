#include "Trelna/app/credits.h"
#include "Trelna/app/whats_new.h"
#include "platform/system/installation.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using namespace testing;

namespace {

using AboutTest = ClientTest;

TEST(BuildHistory, RunsFromThisBuildBackToTheOneLastSeen)
{
    const TempFolder folder{L"news"};
    CAppState state;
    state.installFolder = folder.path();
    EXPECT_THAT(buildHistory(state), StartsWith(L"Error loading what's new file."));

    std::wstring error;
    const std::string version = toNarrow(runningVersion());
    ASSERT_TRUE(writeFile(folder.file(L"WhatsNew.txt"),
                          "9.0\r\nnot yet\r\n" + version + "\r\nnew\r\n\r\n1.1\r\nold\r\n1.0\r\nfirst", error));
    const std::wstring current = runningVersion() + L" (current build)\nnew\n\n";
    EXPECT_EQ(buildHistory(state, L"1.1"), current);
    EXPECT_EQ(buildHistory(state), current + L"1.1\nold\n1.0\nfirst\n");

    ASSERT_TRUE(writeFile(folder.file(L"WhatsNew.txt"), "1.0\nfirst\n", error));
    EXPECT_EQ(buildHistory(state), L"");
}

TEST_F(AboutTest, EachUserIsOfferedTheShippedNewsUntilTheyHaveSeenIt)
{
    EXPECT_THAT(user.click("What's New").screen(), HasSubstr(toNarrow(runningVersion()) + " (current build)"));
    EXPECT_FALSE(signIn(SampleSchool::administrator).shows("What's New"));
    EXPECT_TRUE(signIn(SampleSchool::head).shows("What's New"));
}

TEST_F(AboutTest, HelpOpensTheShippedGuideOrSaysThatItIsMissing)
{
    user.click("Help").click("View Help").click("Online Help");
    EXPECT_THAT(user.opened(), ElementsAre(EndsWith("/user-guide.html"), StartsWith("https://")));

    state().installFolder = state().tempFolder;
    EXPECT_THAT(user.click("View Help").lastMessage(),
                isMessage("Error Viewing Help", StartsWith("The help file \"user-guide.html\" could not be found.")));
}

TEST_F(AboutTest, TheTitleLeadsToTheVersions)
{
    EXPECT_EQ(user.click("Click to view information about this app").page(), "About");
    EXPECT_TRUE(user.shows("Tarnwick Trelna " + toNarrow(runningVersion()) + " (64-bit)"));
    EXPECT_THAT(moduleListRtf(), ContainsRegex("Poco C\\+\\+ Libraries 1\\.[0-9]{1,2}\\.[0-9]"));
    EXPECT_THAT(user.click("Version History").screen(), HasSubstr("(current build)"));
}

} // namespace
