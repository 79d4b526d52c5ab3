/*
 * Shows a print preview over the client's window with a stand-alone renderer that supplies three
 * pictures as pages. The test turns the pages, opens the preview a second time over the first, and
 * then cancels, checking the counter, the buttons and the temporary folder on the way.
 */
#include "Trelna/pages/common/print_preview.h"
#include "support/client/client_test.h"
#include "support/documents/documents.h"

namespace {

using PrintPreviewTest = ClientTest;

TEST_F(PrintPreviewTest, TurnsThePagesAndLeavesNoFileBehind)
{
    int printed = 0;
    const auto render = [](const auto& folder, auto& files, std::wstring&) {
        // emplace_back returns the new element, so each path is both reported as a page and used
        // as the target of the copy. Three names make the "of 3" in the counter.
        for (const char* name : {"1", "2", "3"})
            std::filesystem::copy(scratchPicture(L"page.png", 21, 30, 0xFF), files.emplace_back(folder / name));
        return true;
    };
    const PrintPreview preview{.name = L"Preview", .render = render, .print = [&] { ++printed; }};
    const auto expectPage = [&](const char* counter, bool previous, bool next) {
        EXPECT_TRUE(user.shows(counter)) << counter;
        EXPECT_EQ(user.enabled("Previous Page"), previous) << counter;
        EXPECT_EQ(user.enabled("Next Page"), next) << counter;
    };
    const std::string home = user.page();

    ASSERT_OK(showPrintPreview(user.window(), preview, error));
    EXPECT_FALSE(user.enabled("Go to previous page"));
    expectPage("1 of 3", false, true);
    user.click("Next Page").click("Next Page");
    expectPage("3 of 3", true, false);
    user.click("Previous Page");
    expectPage("2 of 3", true, true);

    ASSERT_OK(showPrintPreview(user.window(), preview, error)); // Copying would throw if the earlier files were there.
    expectPage("1 of 3", false, true);
    EXPECT_EQ(user.click("Cancel").page(), home);
    // Cancel must not reach the print callback.
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(std::filesystem::is_empty(state().tempFolder));
}

} // namespace
