/*
 * Draws the same page through the Drawing interface into a PDF, a print job and a print preview,
 * and checks that the results look alike. The PDF is the reference: its text lines must equal
 * those of the printed paper, and its picture is compared with both others. Each output has to be
 * finished with Save or End before it is read back.
 */
#include "Folium/pdf.h"
#include "Inkrun/print.h"
#include "support/documents/documents.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace {

constexpr Colour blue = rgb(0, 130, 210);

// The assertion on AddPage leaves only this function, so a caller carries on with its own Save or
// End, which then reports in turn.
void layOut(Drawing& page)
{
    std::wstring error;
    ASSERT_TRUE(page.AddPage(error)) << error;
    const XRECT frame = XRECT{0, 0, page.GetPageWH().width, 130}.inset(10, 10);
    const XRECT heading{frame.left + 2, frame.top + 2, frame.right - 2, frame.top + 10};
    constexpr TextStyle body{L"Calibri", 10};

    page.FillArea(rgb(235, 255, 225), heading);
    page.DrawRect({.width = 0.35}, frame);
    page.WriteText({L"Calibri Light", 18, blue}, L"Dvořák Łukasz José €5", heading);
    page.WriteText(body.aligned(textformat::right), L"Marks & Grades", heading.below(5));
    page.WriteText(body.aligned(textformat::center).in(blue), L"Юлия Nguyễn", heading.below(5, 5));
    page.WriteText({dingbatFont, 14}, L"HHHII", heading.below(6, 10));
    page.DrawLine({blue, 0.5}, {frame.left, 42}, {frame.right, 42});

    const auto comment = page.WriteText(body, L"A keen and careful worker who has made good progress.\nWell done!",
                                        {12, 45, 60, 70}, {.singleLine = false});
    // Uses the bottom that WriteText returned, so the rule follows the wrapped text however many
    // lines it took.
    page.DrawLine({}, {12, comment.bottom}, {60, comment.bottom});
    page.DrawImage(scratchPicture(L"wide.png", 400, 200, rgb(200, 40, 40)), imageformat::png, {80, 50, 130, 100});
    page.DrawImage(scratchPicture(L"tall.jpg", 100, 200, blue), imageformat::jpg, {140, 50, 190, 100});
    // The drawing calls above are not checked one by one; a failure among them is kept until Check
    // asks for it.
    EXPECT_TRUE(page.Check(error)) << error;
}

TEST(OneLayoutTest, LooksAlikeAsPdfOnPaperAndInAPreview)
{
    bool ok = false;
    std::wstring error;

    CPdf pdf{{}, CPdf::productFonts({L"Calibri", L"Calibri Light", dingbatFont}), ok, error};
    layOut(pdf);
    ASSERT_TRUE(pdf.Save(scratchPath(L"file.pdf"), L"", L"owner", {}, error)) << error;

    // The third argument tells a job that prints (false) from a preview (true), which is saved as
    // a picture instead.
    CPrint job{{}, Printer::toPdfFile(scratchPath(L"paper.pdf")), false, ok, error};
    layOut(job);
    ASSERT_TRUE(job.End(error)) << error;

    CPrint preview{{}, Printer::toPdfFile(scratchPath(L"unused.pdf")), true, ok, error};
    layOut(preview);
    ASSERT_TRUE(preview.Save(scratchPath(L"preview.png"), error)) << error;

    EXPECT_THAT(pdfLines(scratchPath(L"file.pdf")), testing::Contains("★★★☆☆"));
    EXPECT_EQ(pdfLines(scratchPath(L"file.pdf")), pdfLines(scratchPath(L"paper.pdf")));
    constexpr int alike = 18; // Text that is a millimetre out of place gives about 30.
    const auto file = PagePicture::ofPdf(scratchPath(L"file.pdf"));
    EXPECT_LT(file.differenceFrom(PagePicture::ofPdf(scratchPath(L"paper.pdf"))), alike);
    EXPECT_LT(file.differenceFrom(PagePicture{scratchPath(L"preview.png")}), alike);
}

} // namespace
