/*
 * Checks what the client tells about itself: its version history, its list of libraries, the news
 * offered after an update and the help pages. The first two are tested as plain functions on text,
 * the others by clicking through a signed-in client. The shipped news and guide are found through
 * the install folder in the application state, so a test can point that elsewhere to see how the
 * client copes.
 */
#include "Trelna/app/credits.h"
#include "Trelna/app/whats_new.h"
#include "platform/system/installation.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"
#include "support/scratch.h"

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
    // "9.0" stands above the running version in the file, so its text must not appear: the history
    // starts at the heading equal to this build.
    ASSERT_TRUE(writeFile(folder.file(L"WhatsNew.txt"),
                          "9.0\r\nnot yet\r\n" + version + "\r\nnew\r\n\r\n1.1\r\nold\r\n1.0\r\nfirst", error));
    const std::wstring current = runningVersion() + L" (current build)\nnew\n\n";
    // The version last seen is where the history stops, and its own section is left out.
    EXPECT_EQ(buildHistory(state, L"1.1"), current);
    EXPECT_EQ(buildHistory(state), current + L"1.1\nold\n1.0\nfirst\n");

    // Without a heading for the running version there is no starting point, so the result is empty
    // and not an error.
    ASSERT_TRUE(writeFile(folder.file(L"WhatsNew.txt"), "1.0\nfirst\n", error));
    EXPECT_EQ(buildHistory(state), L"");
}

TEST(ModuleList, NamesEachOpenSourceLibraryThatTheClientLinksAndNoOther)
{
    // The rows must stand in the order of the displayed list, because the two are compared index
    // by index.
    const struct {
        std::string shown, library;
    } libraries[] = {
        {"Qt 6.", "libQt6Widgets.so"},
        {"Crypto++ ", "libcrypto++.so"},
        {"libxlsxwriter ", "libxlsxwriter.so"},
        {"Haru Free PDF Library ", "libhpdf"},
        {"zlib ", "libz.so"},
        {"LibPNG ", "libpng16.so"},
        {"Poco C++ Libraries ", "libPocoFoundation.so"},
        {"OpenSSL ", "libssl.so"},
        {"Boost ", "libboost_serialization.so"},
        {"libb64", "libb64.so"},
        {"zxcvbn-c", "libzxcvbn.so"},
    };
    // ldd also resolves indirect dependencies, so a library counts if anything the client links
    // needs it.
    const std::string linked = outputOf("ldd '" + (programFolder() / "libTrelna32.so").native() + "'");
    const std::string list = moduleListRtf();
    const std::string heading = "Open source libraries used:}\\par ";
    ASSERT_NE(list.find(heading), std::string::npos);
    std::string section = list.substr(list.find(heading) + heading.size());
    // Each RTF paragraph mark, five characters with its space, becomes a line break, so the list
    // can be split into lines.
    for (std::size_t at; (at = section.find("\\par ")) != std::string::npos;)
        section.replace(at, 5, "\n");
    std::vector<std::string> lines = split(section, '\n');
    lines.pop_back(); // The closing brace

    // Equal counts are what rules out an extra library in the list; the loop below would not
    // notice one.
    ASSERT_EQ(lines.size(), std::size(libraries));
    for (std::size_t index = 0; index < lines.size(); ++index) {
        EXPECT_THAT(lines[index], StartsWith(libraries[index].shown));
        EXPECT_THAT(linked, HasSubstr(libraries[index].library)) << libraries[index].shown;
    }
}

TEST_F(AboutTest, EachUserIsOfferedTheShippedNewsUntilTheyHaveSeenIt)
{
    // Opening the news marks it as seen for this user, and that outlasts a new sign-in. The head
    // has not opened it and still gets the offer.
    EXPECT_THAT(user.click("What's New").screen(), HasSubstr(toNarrow(runningVersion()) + " (current build)"));
    EXPECT_FALSE(signIn(SampleSchool::administrator).shows("What's New"));
    EXPECT_TRUE(signIn(SampleSchool::head).shows("What's New"));
}

TEST_F(AboutTest, HelpOpensTheShippedGuideOrSaysThatItIsMissing)
{
    user.click("Help").click("View Help").click("Online Help");
    EXPECT_THAT(user.opened(), ElementsAre(EndsWith("/user-guide.html"), StartsWith("https://")));

    const std::string guide = user.opened().front();
    // With no program to open the guide, the message gives its full path so that the user can find
    // it. Nothing more is recorded as opened, hence the count of 2 below.
    EXPECT_THAT(user.uninstallPrograms().click("View Help").lastMessage(),
                isMessage("Opening File Failed", "No program on this computer could open \"user-guide.html\". The "
                                                 "file is here:\n\n" +
                                                     guide));
    EXPECT_EQ(user.opened().size(), 2u);

    // The temporary folder holds no guide, which makes the client look for it in vain.
    state().installFolder = state().tempFolder;
    EXPECT_THAT(user.click("View Help").lastMessage(),
                isMessage("Error Viewing Help", StartsWith("The help file \"user-guide.html\" could not be found.")));
}

TEST_F(AboutTest, TheTitleLeadsToTheVersions)
{
    EXPECT_EQ(user.click("Click to view information about this app").page(), "About");
    EXPECT_TRUE(user.shows("Tarnwick Trelna " + toNarrow(runningVersion()) + " (64-bit)"));
    // The version is matched as a pattern, so a newer 1.x of the library does not break the test.
    EXPECT_THAT(moduleListRtf(), ContainsRegex("Poco C\\+\\+ Libraries 1\\.[0-9]{1,2}\\.[0-9]"));
    EXPECT_THAT(user.click("Version History").screen(), HasSubstr("(current build)"));
}

} // namespace
