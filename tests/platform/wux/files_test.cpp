/*
 * Checks what goes out to files, dialogs and the desktop: pictures and charts that are saved,
 * paths chosen by the user, documents and addresses that are opened, and notifications. Most tests
 * write to scratch paths and then read the bytes or the picture back, since a returned true does
 * not show what was written.
 */
#include "platform/wux/desktop.h"
#include "support/scratch.h"
#include "window_fixture.h"

#include <QImage>

using testing::ElementsAre;
using testing::StartsWith;

namespace {

using FilesTest = WindowTest;

// Without an extension the format has to be named when saving, and whoever reads the file must
// tell it from the contents.
std::filesystem::path transparentPicture()
{
    const auto file = scratchPath(L"no extension");
    QImage picture{600, 300, QImage::Format_ARGB32};
    picture.fill(Qt::transparent);
    picture.save(file.c_str(), "PNG");
    return file;
}

TEST_F(FilesTest, APictureIsReadAtOnceAndSavedToExactlyTheGivenPath)
{
    page.addImage({.id = 1, .rect = row(0, 200), .icon = icon::photoPlaceholder});
    const auto source = transparentPicture();
    const auto saved = scratchPath(L"ST-1.a");
    ASSERT_TRUE(page.setPicture(1, source));
    // The source is gone before the picture is saved, so setPicture() must have read it completely
    // and not just kept the path.
    remove(source);
    ASSERT_TRUE(page.saveImage(1, saved, wux::imgFormat::jpeg, {480, 480}));
    EXPECT_THAT(contentsOf(saved), StartsWith("\xFF\xD8"));
    const QImage photo{saved.c_str()};
    // 600 by 300 fitted into 480 by 480 keeps its proportions: the width sets the factor 0.8, and
    // the height becomes 240. JPEG has no transparency, so the clear pixels must come out white.
    EXPECT_EQ(photo.size(), QSize(480, 240));
    EXPECT_EQ(photo.pixelColor(5, 5), QColor{Qt::white});

    EXPECT_FALSE(page.setPicture(1, scratchFile(L"text.png", "no picture")));
    ASSERT_TRUE(page.saveImage(1, saved, wux::imgFormat::jpeg, {480, 480}));
    // The failed setPicture() also took away the earlier picture. Saving then succeeds with an
    // empty file, and the photo saved before does not remain.
    EXPECT_EQ(contentsOf(saved), "");
}

TEST_F(FilesTest, ResizingNeverOverwritesItsSource)
{
    const auto source = transparentPicture();
    const std::string before = contentsOf(source);
    auto target = source;
    wux::Size size;
    std::wstring error;
    // The target goes in equal to the source and comes back changed, with .jpg added, so the
    // caller has to go on with the new path.
    ASSERT_TRUE(wux_raw::resizeImage(target, wux::imgFormat::jpeg, target, {240, 240}, size, error));
    EXPECT_EQ(target, source.string() + ".jpg");
    EXPECT_EQ(size, (wux::Size{240, 120}));
    EXPECT_EQ(contentsOf(source), before);
}

TEST_F(FilesTest, ChartsDrawWithoutDataAndTheScaleChangesTheExport)
{
    // All shares are 0, so there is no total to divide by, and the bar chart below has no bars;
    // drawing them must simply get through.
    page.addPieChart({.rect = row(0, 100), .content = {L"Nothing", {{1, 0, L"Paid"}, {2, 0, L"Owed"}}}});
    page.addBarChart({.id = 1, .rect = {250, 50, 700, 400}});
    run();
    user.screenshot(scratchPath(L"empty.png"));

    page.setBarChart(1, {.bars = {{1, L"Ann", 61}, {2, L"Bob", 64}}});
    const auto exported = [&](bool autoScale) {
        // The extension is in capitals, so imgFormatOf() must not depend on case.
        const auto file = scratchPath(L"chart.BMP");
        std::wstring error;
        window.barChartScaleSet(L"Main", 1, autoScale, error);
        EXPECT_TRUE(window.barChartSave(L"Main", 1, file, wux::imgFormatOf(file), error));
        return contentsOf(file);
    };
    EXPECT_TRUE(exported(true).starts_with("BM"));
    // Compared inside EXPECT_TRUE, because EXPECT_NE would print both binary files on failure.
    EXPECT_TRUE(exported(true) != exported(false));
}

TEST_F(FilesTest, ALineChartOfManyLinesIsSavedSharpAndKeepsItsScale)
{
    page.addLineChart({.id = 1, .rect = {20, 50, 620, 450}, .colours = {0xD2965A, 0x46AA6E}});
    run();
    user.screenshot(scratchPath(L"no lines.png"));

    wux::LineChartContent content{L"Progress", L"Test", L"Average Mark"};
    for (int line = 0; line < 16; ++line) {
        auto& points = content.lines.emplace_back(wux::lineInfo{L"Student number " + std::to_wstring(line)}).points;
        for (int test = 1; test <= 12; ++test)
            points.push_back({test, L"Test " + std::to_wstring(test), 40.0 + (line * 7 + test * 3) % 50});
    }
    page.setLineChart(1, content);
    if (const char* folder = std::getenv("TRELNA_GALLERY"))
        user.screenshot(std::filesystem::path{folder} / "line-chart.png");
    EXPECT_THAT(user.text("Progress"), StartsWith("Student number 0: 43, 46, 49,"));

    std::wstring error, title;
    ASSERT_TRUE(window.lineChartNameGet(L"Main", 1, title, error));
    EXPECT_EQ(title, L"Progress");
    const auto exported = [&](bool autoScale) {
        const auto file = scratchPath(L"lines.png");
        window.lineChartScaleSet(L"Main", 1, autoScale, error);
        EXPECT_TRUE(window.lineChartSave(L"Main", 1, file, wux::imgFormatOf(file), error));
        return QImage{file.c_str()};
    };
    const QImage automatic = exported(true);
    // The chart is 600 by 400 on the page and is saved at twice that size.
    EXPECT_EQ(automatic.size(), QSize(1200, 800));
    EXPECT_NE(automatic, exported(false));
    bool autoScale = true;
    // The last export set the scale to false, and autoScale starts as true, so the call must
    // really write its result.
    ASSERT_TRUE(window.lineChartScaleGet(L"Main", 1, autoScale, error));
    EXPECT_FALSE(autoScale);
    EXPECT_FALSE(window.lineChartSave(L"Main", 1, "/proc/lines.png", wux::imgFormat::png, error));
}

TEST_F(FilesTest, FileDialogsAppendTheExtensionAndAskBeforeReplacing)
{
    std::filesystem::path chosen;
    page.addButton({.id = 1, .rect = row(0), .caption = L"Export"});
    page.addButton({.id = 2, .rect = row(1), .caption = L"Import"});
    const wux::opensavefileParams pdf{L"Choose", {{L"pdf", L"PDF Document"}}};
    on[1] = [&](void*) { chosen = window.saveFile(pdf, L"Term 1/2"); };
    on[2] = [&](void*) { chosen = window.openFile(pdf); };
    run();
    // A slash would separate folders in a path, so the suggested name has an underscore instead.
    EXPECT_EQ(user.click("Export").suggestedFile(), "Term 1_2");
    // The dot after the J does not start an extension, so .pdf is still added.
    user.chooseFile(scratchPath(L"Mr J. Gray"));
    EXPECT_EQ(chosen, scratchPath(L"Mr J. Gray.pdf"));

    const auto existing = scratchFile(L"old.pdf", "x");
    // The file old.pdf exists but old does not, so the question appears only if the extension is
    // added before looking. No gives an empty path, like Cancel.
    user.click("Export").chooseFile(scratchPath(L"old")).click("No");
    EXPECT_EQ(chosen, "");
    window.setTimer(9, 3'600'000);
    // The timer set above comes due while the question is open, which must neither close nor
    // answer it.
    user.click("Export").chooseFile(existing).stayAway(std::chrono::hours{1}).click("Yes");
    EXPECT_EQ(chosen, existing);
    user.click("Import").click("Cancel");
    EXPECT_EQ(chosen, "");
    user.click("Import").chooseFile(existing);
    EXPECT_EQ(chosen, existing);
}

TEST_F(FilesTest, OnlyWebAndMailAddressesReachTheDesktop)
{
    // The space and the # must survive, though in a URL a # would begin a fragment.
    const auto file = scratchFile(L"a #1.pdf", "x");
    EXPECT_TRUE(wux::shellOpenFile(file));
    EXPECT_TRUE(wux::shellOpenAddress(L"www.example.org"));
    for (const auto* address : {L"/bin/sh", L"file:///bin/sh", L"smb://host/x", L""})
        EXPECT_FALSE(wux::shellOpenAddress(address));
    EXPECT_THAT(user.opened(), ElementsAre(file.string(), "http://www.example.org"));

    // The length is given because the contents begin with a zero byte, which would end a plain C
    // string.
    EXPECT_FALSE(wux::shellOpenFile(scratchFile(L"a.tndb", {"\0\1\2", 3}))); // The viewer takes no database.
    user.uninstallPrograms();
    EXPECT_FALSE(wux::shellOpenFile(file));
    EXPECT_EQ(user.opened().size(), 2u);
}

TEST_F(FilesTest, ANotificationNeitherBlocksNorTakesTheFocus)
{
    page.addEdit({.id = 1, .rect = row(0), .cue = L"Name"});
    on[1] = [&](void*) { window.notX({L"Saved", page.editText(1), icon::success}); };
    run();
    // The second letter reaches the field only if the notification for the first has neither held
    // up the handler nor taken the focus.
    user.typeKeys("a").typeKeys("b");
    ASSERT_EQ(user.notifications().size(), 2);
    EXPECT_EQ(user.notifications().back().text, "ab");
}

} // namespace
