/*
 * Checks the measures and the letterhead of a frame on an A5 page. The page must be added before
 * the frame is built, because the frame takes its measures from it.
 */
#include "Folium/pdf.h"
#include "Trelna/reports/documents/page_frame.h"
#include "Trelna/reports/documents/report_style.h"
#include "support/documents/documents.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

TEST(PageFrameTest, ShrinksItsSpacingAndBreaksTheTitleOnANarrowPage)
{
    bool ok = false;
    std::wstring error;
    CPdf pdf{{}, CPdf::productFonts({reportStyle::lightFont}), ok, error};
    ASSERT_TRUE(ok && pdf.AddPage(CPdf::A5, reportStyle::lightFont, 10, error)) << error;

    const PageFrame frame{pdf};
    // Lengths shrink with the page's width against the 210 mm of A4: 5 becomes about 3.52 and 10
    // about 7.05.
    EXPECT_NEAR(frame.gap, 148.0 * 5 / 210, 0.02);
    EXPECT_NEAR(frame.area.left, 148.0 * 10 / 210, 0.04);

    // Without the school's lines beside it, the title alone keeps the rule down.
    EXPECT_DOUBLE_EQ(frame.writeLetterhead(Letterhead{}, L"Student Term Report"), frame.area.top + 16);
    const auto file = scratchPath(L"narrow.pdf");
    ASSERT_TRUE(pdf.Save(file, L"", L"owner", {}, error)) << error;
    EXPECT_THAT(pdfLines(file), testing::ElementsAre("Student", "Term Report"));
}
