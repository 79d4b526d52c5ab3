/*
 * Runs CPrint as a job printed into a PDF file and as a preview saved as pictures, then reads the
 * results back as text lines, page sizes and inked areas. The fixture shares one printer, one
 * target file and the ok and error that constructors and calls fill in. A job needs AddPage before
 * it draws, whereas a preview starts with a page. Paper is read only once the job has ended, by
 * End or by its destructor.
 */
#include "Inkrun/print.h"
#include "platform/wux/print_dialog.h"
#include "support/documents/documents.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace {

using namespace testing;

constexpr TextStyle body{L"Calibri", 10};

auto near(double value, double tolerance = 0.2)
{
    return DoubleNear(value, tolerance);
}

class PrintTest : public Test {
protected:
    /// The preview's page so far, after which it starts another.
    PagePicture turnPage(CPrint& preview)
    {
        // The name has a dot but no real extension. The picture is opened under the same path, so
        // Save must not cut or extend the name at that dot.
        const auto file = scratchPath(L"Term 1.5 Ł_p" + std::to_wstring(++pages));
        EXPECT_TRUE(preview.Save(file, error) && preview.AddPage(error)) << error;
        return PagePicture{file};
    }

    bool ok = false;
    std::wstring error;
    int pages = 0;
    // Must be declared before printer, which is built from it.
    std::filesystem::path paper = scratchPath(L"paper Ł.pdf");
    Printer printer = Printer::toPdfFile(paper);
};

TEST_F(PrintTest, AJobPrintsItsPagesWhenItIsDestroyedAndThePrinterTakesAnother)
{
    for (const std::string copy : {"first", "second"}) {
        {
            CPrint job{{L"Dvořák's report"}, printer, false, ok, error};
            ASSERT_TRUE(ok && job.AddPage(error)) << error;
            job.WriteText(body, std::wstring{copy.begin(), copy.end()}, {10, 10, 100, 20});
            ASSERT_TRUE(job.AddPage(error));
            job.WriteText(body, L"R&D Łukasz €5", {10, 10, 100, 20});
            // Save is refused for a real job, but the job goes on: both of its pages are still
            // expected on paper.
            EXPECT_FALSE(job.Save(scratchPath(L"page"), error));
            EXPECT_EQ(error, L"Saving only available for Print Previews");
        }
        EXPECT_THAT(pdfLines(paper, 1), ElementsAre(copy));
        EXPECT_THAT(pdfLines(paper, 2), ElementsAre("R&D Łukasz €5"));
        // The second job replaces the file of the first, so there are 2 pages again and not 4.
        EXPECT_THAT(outputOf("pdfinfo " + shellWord(paper)),
                    AllOf(HasSubstr("Dvořák's report"), ContainsRegex("Pages: +2\n")));
    }
}

TEST_F(PrintTest, APreviewShowsThePrintableAreaAtNoMoreThan300DotsPerInch)
{
    // A margin of 5 on all sides leaves 200 by 287 of an A4 page. At 600 dots per inch the preview
    // is held to 300: 200 / 25.4 * 300 gives 2362 pixels.
    CPrint fine{{}, Printer::toPdfFile(paper, 600, 5), true, ok, error};
    EXPECT_THAT(fine.GetPageWH(), FieldsAre(200, 287));
    EXPECT_THAT(fine.GetMinimumMargin(), FieldsAre(near(5), near(5)));
    EXPECT_EQ(turnPage(fine).width, 2362);

    CPrint coarse{{}, Printer::toPdfFile(paper, 100), true, ok, error};
    // A printer below the limit keeps its own resolution: 210 / 25.4 * 100 gives 827 pixels.
    EXPECT_EQ(turnPage(coarse).width, 827);
    EXPECT_FALSE(exists(paper));
}

TEST_F(PrintTest, PlacesImagesAndSingleLinesOnPagesThatStartWhite)
{
    constexpr XRECT box{20, 20, 60, 40};
    CPrint preview{{}, printer, true, ok, error};
    // A square in a box of 40 by 20 becomes 20 by 20, centred from 30 to 50. On a print the
    // proportions are kept although the last argument is false, and a PNG file is drawn although
    // the format says jpg.
    preview.DrawImage(scratchPicture(L"square.png", 30, 30, 0), imageformat::jpg, box, false);
    EXPECT_THAT(turnPage(preview).inkedArea(), FieldsAre(near(30), near(20), near(50), near(40)));

    preview.WriteText(body.aligned(textformat::bottom_right), L"Ag", box);
    // Ink at the lower right alone also shows that nothing of the image is left on the new page.
    EXPECT_THAT(turnPage(preview).inkedArea(), FieldsAre(Gt(55), Gt(35), near(60), near(40, 0.5)));

    // A wrapped text keeps its right alignment but ignores the bottom one and starts at the top of
    // the box.
    preview.WriteText(body.aligned(textformat::bottom_right), L"Ag", box, {.singleLine = false});
    EXPECT_THAT(turnPage(preview).inkedArea(), FieldsAre(Gt(55), Gt(20), near(60), Lt(25)));
}

TEST_F(PrintTest, ShortensAtAWordAndCutsAWrappedTextAtACharacter)
{
    CPrint job{{}, printer, false, ok, error};
    ASSERT_TRUE(job.AddPage(error));
    // The box has room for "Art & Desi...", yet the text is shortened at a word, to "Art &...". A
    // single line never hands back a remainder here.
    const XRECT line{10, 10, 10 + job.GetTextWidth(body, L"Art & Desi..."), 14};
    EXPECT_EQ(job.WriteText(body, L"Art & Designs of old", line).remainder, L"");

    // A height of 2.5 lines holds two; the half line stays empty and does not count in the
    // returned bottom.
    const XRECT twoLines{10, 30, 10 + job.GetTextWidth(body, L"R&D group"), 30 + 2.5 * job.GetTextHeight(body)};
    const auto written = job.WriteText(body, L"one\nR&D groups & more", twoLines, {.singleLine = false});
    // The last line is filled by characters, not words: "R&D group" fits exactly, and the s goes
    // into the remainder.
    EXPECT_THAT(written, FieldsAre(near(twoLines.right), near(30 + 2 * job.GetTextHeight(body)), L"s & more"));
    ASSERT_TRUE(job.End(error));
    EXPECT_THAT(pdfLines(paper), ElementsAre("Art &...", "one", "R&D group"));
}

TEST_F(PrintTest, RichTextRunsOverPagesWithoutLosingOrRepeatingALine)
{
    std::string rtf = R"({\rtf1{\fonttbl{\f0 Calibri;}}\fs24 )";
    std::vector<std::string> words;
    for (int number = 1; number <= 60; ++number) {
        words.push_back("paragraph" + std::to_string(number));
        rtf += words.back() + (number % 7 ? " " : "\\par ");
    }
    constexpr XRECT column{10, 10, 45, 110};
    CPrint job{{}, printer, false, ok, error};

    RichTextProgress progress;
    // The box is too low for a line, so progress stays at the start, not done, with its bottom at
    // the top of the box. The same object then carries the position from page to page.
    job.WriteRTF(rtf, {10, 10, 45, 12}, progress);
    EXPECT_THAT(progress, FieldsAre(0, false, 10)) << "no room for a line";

    // The limit of 10 pages keeps the loop from running on if progress never gets done.
    for (; !progress.done && pages < 10; ++pages) {
        ASSERT_TRUE(job.AddPage(error));
        job.WriteRTF(rtf, column, progress);
        EXPECT_THAT(progress.bottom, AllOf(Gt(column.top), Le(column.bottom)));
    }
    RichTextProgress empty;
    job.WriteRTF(R"({\rtf1\par})", column, empty);
    EXPECT_THAT(empty, FieldsAre(0, true, column.top));

    ASSERT_TRUE(job.End(error));
    EXPECT_EQ(pages, 4);
    // The narrow column holds one word per line, so a line lost or repeated at a page break would
    // show as a missing or doubled word.
    EXPECT_EQ(pdfLines(paper), words);
}

TEST_F(PrintTest, RichTextKeepsItsIndentAndEndsEvenIfALineIsTallerThanThePage)
{
    CPrint preview{{}, printer, true, ok, error};
    RichTextProgress indented;
    // RTF counts indents in twentieths of a point: 1440 make an inch, or 25.4 mm.
    preview.WriteRTF(R"({\rtf1\li1440 I})", {10, 10, 200, 280}, indented);
    EXPECT_THAT(turnPage(preview).inkedArea().left, near(10 + 25.4, 0.5));

    RichTextProgress progress;
    // RTF sizes are half points, so 3000 means 1500 points, about 529 mm, on a column 270 mm high.
    // The text has to count as done, or a caller that loops until done would never finish.
    preview.WriteRTF(R"({\rtf1\fs3000 I})", {10, 10, 200, 280}, progress);
    EXPECT_THAT(progress, FieldsAre(0, true, 280));
}

TEST_F(PrintTest, ReportsFailures)
{
    CPrint refused{{}, Printer::toPdfFile(scratchPath(L"none") / "paper.pdf"), false, ok, error};
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, L"Could not start printing the document");
    EXPECT_FALSE(refused.AddPage(error));
    EXPECT_EQ(error, L"Adding the page failed");
    refused.WriteText(body, L"text", {});
    EXPECT_FALSE(refused.Check(error));
    EXPECT_EQ(error, L"Invalid Print object");

    CPrint preview{{}, printer, true, ok, error};
    // A drawing failure is reported by one Save and then forgotten: the Save after this loop gets
    // the message about its own missing folder.
    for (const auto& file : {scratchPath(L"none.png"), scratchFile(L"text.png", "not an image")}) {
        preview.DrawImage(file, imageformat::png, {0, 0, 10, 10});
        EXPECT_FALSE(preview.Save(scratchPath(L"page"), error));
        EXPECT_EQ(error, L"Error drawing image");
    }
    EXPECT_FALSE(preview.Save(scratchPath(L"none") / "page", error));
    EXPECT_TRUE(error.starts_with(L"No such file or directory")) << error;
}

TEST_F(PrintTest, WithoutAnyPrinterAPreviewIsA4AndAJobAsksTheUser)
{
    if (Printer::systemDefault())
        GTEST_SKIP() << "This machine has a printer";
    CPrint preview{{}, {}, true, ok, error};
    const auto page = turnPage(preview);
    // A4 at 300 dots per inch: 210 / 25.4 * 300 gives 2480 and 297 / 25.4 * 300 gives 3508.
    EXPECT_THAT(std::pair(page.width, page.height), Pair(2480, 3508));

    // The answer has to be set before the job is built, as the constructor already asks for a
    // printer. An empty one stands for a user who picks none.
    answerPrintDialog({});
    CPrint job{{}, {}, false, ok, error};
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, L"No printer selected");
}

TEST_F(PrintTest, APdfFileChosenInThePrintDialogTakesEveryJobOfThePrinterInTurn)
{
    int copies = 0;
    answerPrintDialog(paper);
    {
        const Printer chosen = choosePrinter(copies);
        for (const wchar_t* text : {L"first", L"second"}) {
            CPrint job{{}, chosen, false, ok, error};
            ASSERT_TRUE(ok && job.AddPage(error)) << error;
            job.WriteText(body, text, {10, 10, 100, 20});
            // This refused job lives beside the running one and must add nothing to the paper nor
            // disturb it.
            CPrint meanwhile{{}, chosen, false, ok, error};
            EXPECT_FALSE(ok); // One job at a time, as on paper.
            ASSERT_TRUE(job.AddPage(error)) << error;
            job.WriteText(body, L"more", {10, 10, 100, 20});
            ASSERT_TRUE(job.End(error)) << error;
        }
    }
    // Both jobs end up in one file, where a printer made by toPdfFile keeps the latest job only.
    EXPECT_THAT(pdfLines(paper), ElementsAre("first", "more", "second", "more"));
}

TEST_F(PrintTest, ThePrintDialogLeavesTheCopiesToTheCaller)
{
    int copies = 1;
    answerPrintDialog({});
    EXPECT_FALSE(choosePrinter(copies));
    // A dialog without a choice sets copies to 0, whatever the caller had in it.
    EXPECT_EQ(copies, 0);

    answerPrintDialog(paper, 3);
    CPrint job{{}, choosePrinter(copies), false, ok, error};
    EXPECT_EQ(copies, 3);
    ASSERT_TRUE(job.AddPage(error));
    job.WriteText(body, L"once", {10, 10, 100, 20});
    ASSERT_TRUE(job.End(error));
    // Three copies were asked for, but the job prints once: repeating it is up to the caller.
    EXPECT_THAT(pdfLines(paper), ElementsAre("once"));
}

} // namespace
