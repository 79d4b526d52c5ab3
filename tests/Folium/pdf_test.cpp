/*
 * Exercises CPdf from its fonts and properties to the saved file, and judges that file with
 * outside tools and rendered pages rather than by the object's own word. Most tests start from
 * Document, which owns a CPdf with its first page added. A drawing call returns no failure itself:
 * Check or Save reports it later. A saved document is finished, so a test that needs another file
 * builds another Document.
 */
#include "Folium/pdf.h"
#include "platform/system/text.h"
#include "support/documents/documents.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace {

using namespace testing;

constexpr TextStyle body{L"Calibri", 10};
constexpr XRECT box{20, 20, 120, 120};

/// A document with its first page.
struct Document {
    explicit Document(const CPdf::PDFProperties& properties = {})
        : pdf{properties, CPdf::productFonts({L"Calibri", L"Calibri Light", dingbatFont}), ok, error}
    {
        EXPECT_TRUE(ok && pdf.AddPage(error)) << error;
    }

    // The path is returned even if saving failed, so a caller's later checks run on whatever is
    // there. The empty user password lets the tools open the file without one.
    std::filesystem::path save(std::wstring_view name = L"out.pdf", CPdf::permission permissions = {})
    {
        EXPECT_TRUE(pdf.Save(scratchPath(name), L"", L"owner", permissions, error)) << error;
        return scratchPath(name);
    }

    /// Empty when nothing has failed.
    std::string failure() { return pdf.Check(error) ? "" : toNarrow(error); }

    // ok and error must stay above pdf. Members are initialised in the order of declaration, and
    // the constructor of pdf writes to both; declared below it, their own initialisers would wipe
    // out its result.
    bool ok = false;
    std::wstring error;
    CPdf pdf;
};

TEST(PdfTest, KeepsEveryCharacterOfTextNamesAndInformation)
{
    // Long enough that a truncated property would show: the 600 signs come back from pdfinfo as
    // 1800 bytes of UTF-8.
    const std::wstring keywords(600, L'€');
    Document document{{.title = L"Łukasz (7į)", .author = L"Dvořák", .keywords = keywords}};
    document.pdf.WriteText(body, L"Dvořák Łukasz José €5", box, {.link = L"mailto:head@school.example"});
    // The length 3 is given because the content has a zero byte in the middle, at which a plain C
    // string would end.
    ASSERT_TRUE(document.pdf.Attach(scratchFile(L"plán Ł.bin", {"a\0b", 3}), document.error)) << document.error;
    const auto path = document.save(L"aįb Ł.pdf");
    const auto file = shellWord(path);

    EXPECT_THAT(outputOf("qpdf --check " + file), HasSubstr("No syntax or stream encoding errors"));
    EXPECT_THAT(pdfLines(path), ElementsAre("Dvořák Łukasz José €5"));
    EXPECT_THAT(outputOf("pdfinfo " + file), AllOf(HasSubstr("Łukasz (7į)\n"), HasSubstr(toNarrow(keywords)),
                                                   HasSubstr("Dvořák\n"), HasSubstr("Tarnwick PDF Engine 1.2.2.0")));
    EXPECT_THAT(outputOf("pdfinfo -url " + file), HasSubstr("mailto:head@school.example"));
    // Calibri is served by the Carlito font here. No DejaVu may turn up, which would mean that
    // some character was taken from another font.
    EXPECT_THAT(outputOf("pdffonts " + file), AllOf(ContainsRegex("Carlito.* yes "), Not(HasSubstr("DejaVu"))));
    // The attachment is listed by its bare file name; the folder it came from must not get into
    // the document.
    EXPECT_THAT(outputOf("qpdf --list-attachments --verbose " + file),
                AllOf(HasSubstr("preferred name: plán Ł.bin\n"), Not(HasSubstr(path.parent_path().native()))));
    EXPECT_EQ(outputOf("qpdf --show-attachment=00001 " + file), std::string("a\0b", 3));
}

TEST(PdfTest, CarriesThePermissionsAndPasswordAskedFor)
{
    // P is the sum of the permission bits. Copy gives 16 and edit 32, hence 48; together with
    // editAll, edit adds nothing and only the 8 of editAll remains.
    const std::pair<CPdf::permission, std::string> cases[] = {
        {{.read = false}, "0"},
        {{.print = true}, "4"},
        {{.editAll = true, .edit = true}, "8"},
        {{.copy = true, .edit = true}, "48"},
    };
    for (const auto& [permissions, bits] : cases)
        EXPECT_THAT(outputOf("qpdf --show-encryption " + shellWord(Document{}.save(L"out.pdf", permissions))),
                    HasSubstr("R = 3\nP = " + bits + "\n"));

    Document locked;
    ASSERT_TRUE(locked.pdf.Save(scratchPath(L"locked.pdf"), L"José", L"owner", {}, locked.error));
    outputOf("qpdf --requires-password " + shellWord(scratchPath(L"locked.pdf")));
    outputOf("qpdf --check --password=José " + shellWord(scratchPath(L"locked.pdf")));
}

TEST(PdfTest, MeasuresPagesAndText)
{
    Document document;
    CPdf& pdf = document.pdf;
    EXPECT_THAT(pdf.GetPageWH(), FieldsAre(210, 297));
    ASSERT_TRUE(pdf.AddPage(CPdf::A5, L"Calibri", 10, document.error));
    EXPECT_THAT(pdf.GetPageWH(), FieldsAre(148, 210));

    const double width = pdf.GetTextWidth(body, L"Łukasz");
    // Width grows in proportion to the font size, so 10 points measure exactly twice as wide as 5.
    EXPECT_DOUBLE_EQ(width, 2 * pdf.GetTextWidth({L"Calibri", 5}, L"Łukasz"));
    const auto written = pdf.WriteText(body, L"Łukasz", box);
    // GetTextWidth reports a thousandth more than WriteText uses: a text drawn 20 mm wide measures
    // 20.02. A box made to the measured width therefore has a little to spare.
    EXPECT_NEAR((written.right - box.left) * 1.001, width, 1e-9);
    EXPECT_DOUBLE_EQ(written.bottom, box.top + pdf.GetTextHeight(body));
    // Page 2 is the A5 page added above, as Document had already started page 1.
    EXPECT_NEAR(PagePicture::ofPdf(document.save(), 2).inkedArea().right, written.right, 0.3);
}

TEST(PdfTest, ShortensASingleLineAndHandsBackWhatAWrappedTextLeaves)
{
    Document document;
    CPdf& pdf = document.pdf;
    // 20.1 has no exact binary form, so right minus left can differ from the measured width in its
    // last digits. The text must fit all the same.
    const auto asWideAs = [&](std::wstring_view text, double top) {
        return XRECT{20.1, top, 20.1 + pdf.GetTextWidth(body, text), top + 4};
    };
    pdf.WriteText(body, L"Art and Design", asWideAs(L"Art and Design", 10));
    pdf.WriteText(body, L"Art and Design", asWideAs(L"Art and De...", 20));
    // Not even the three dots fit into the width of two, so nothing is written and the list of
    // lines below has no entry for this call.
    pdf.WriteText(body, L"Art and Design", asWideAs(L"..", 30));

    XRECT twoLines = asWideAs(L"one two three", 40);
    twoLines.bottom = twoLines.top + 2 * pdf.GetTextHeight(body);
    const auto written = pdf.WriteText(body.aligned(textformat::justified),
                                       L"one two three four five sixteen seventeen", twoLines, {.singleLine = false});
    // "sixteen" would be the third line in a box two lines high. The remainder starts with the
    // word itself, without the space before it, and can be passed to the next box as it is.
    EXPECT_EQ(written.remainder, L"sixteen seventeen");
    EXPECT_EQ(written.right, twoLines.right);
    EXPECT_THAT(pdfLines(document.save()),
                ElementsAre("Art and Design", "Art and De...", "one two three", "four five"));
}

TEST(PdfTest, FitsOrStretchesAnImageAndEmbedsItOnce)
{
    Document document;
    const auto logo = scratchPicture(L"logo Ł.png", 400, 200, rgb(200, 0, 0));
    document.pdf.DrawImage(logo, imageformat::png, box);
    ASSERT_TRUE(document.pdf.AddPage(document.error)) << document.error;
    document.pdf.DrawImage(logo, imageformat::png, box, false);
    const auto file = document.save();

    const auto near = [](double value) { return DoubleNear(value, 0.2); };
    // The picture is twice as wide as high, so in the box of 100 by 100 it becomes 100 by 50. The
    // 50 left over is split above and below, which puts the top at 20 + 25 = 45 and the bottom at
    // 95.
    EXPECT_THAT(PagePicture::ofPdf(file, 1).inkedArea(), FieldsAre(near(20), near(45), near(120), near(95)));
    EXPECT_THAT(PagePicture::ofPdf(file, 2).inkedArea(), FieldsAre(near(20), near(20), near(120), near(120)));
    // Two pages show the logo, yet the file may contain a single image object.
    EXPECT_EQ(outputOf("grep -ac '/Subtype /Image' " + shellWord(file)), "1\n");
}

TEST(PdfTest, ReportsAFontThatIsMissingOrUnknown)
{
    bool ok = true;
    std::wstring error;
    // The constructor does not throw for a missing font file; it sets ok to false. The object can
    // still be called, and AddPage then fails with a message of its own.
    CPdf broken{{}, {{scratchPath(L"none.ttf"), L"Calibri"}}, ok, error};
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, L"Error setting PDF properties: Cannot open a file. No such file or directory");
    EXPECT_FALSE(broken.AddPage(error));
    EXPECT_EQ(error, L"Invalid PDF object");

    CPdf notAFont{{}, {{scratchFile(L"text.ttf", "not a font"), L"Calibri"}}, ok, error};
    EXPECT_EQ(error, L"Error setting PDF properties: Unsupported ttf format.");

    Document document;
    // An unknown font is no failure as long as there is no text to write in it.
    document.pdf.WriteText({L"Unknown"}, L"", box);
    EXPECT_EQ(document.failure(), "");
    document.pdf.WriteText({L"Unknown"}, L"text", box);
    EXPECT_EQ(document.failure(), "The requested font has not been added to the map");
    // Saving still succeeds after Check has reported the unknown font, unlike after the failed
    // drawings in the next test. It also finishes the document, so the line drawn afterwards is
    // refused.
    document.save();
    document.pdf.DrawLine({}, {0, 0}, {1, 1});
    EXPECT_EQ(document.failure(), "Invalid PDF object");
}

TEST(PdfTest, AFailedDrawingGivesTheDocumentUpAndIsReportedBySave)
{
    const auto png = scratchPicture(L"good.png", 50, 50, 0);
    // The inner lambda copies file and format, because it runs long after this call has returned.
    const auto image = [](std::filesystem::path file, imageformat format) {
        return [=](CPdf& pdf) { pdf.DrawImage(file, format, box); };
    };
    // The expected messages are compared as beginnings, so an entry may stop where the rest of the
    // wording does not matter.
    const std::pair<std::function<void(CPdf&)>, std::string> cases[] = {
        {image(scratchPath(L"none.png"), imageformat::png), "Error drawing image: Cannot open a file. "},
        {image(scratchFile(L"cut.png", contentsOf(png).substr(0, 70)), imageformat::png),
         "Error drawing image: Invalid PNG image format."},
        {image(png, imageformat::jpg), "Error drawing image: Unsupported image format."},
        {image(scratchFile(L"empty.jpg", ""), imageformat::jpg), "Error drawing image: "},
        {image(scratchFile(L"cut.jpg", contentsOf(scratchPicture(L"good.jpg", 50, 50, 0)).substr(0, 40)),
               imageformat::jpg),
         "Error drawing image: "},
        {[](CPdf& pdf) {
             pdf.DrawLine({.width = -1}, {0, 0}, {1, 1});
         },
         "Error drawing line: "},
        {[](CPdf& pdf) {
             // With two lines, several words and a link there is more to draw after the font size
             // is refused, but the message must still be the one about the size.
             pdf.WriteText({L"Calibri", 999}, L"a b\nc d", {0, 0, 900, 900}, {false, L"link"});
         },
         "Error writing text: An invalid font-size was set."},
    };
    for (const auto& [draw, message] : cases) {
        Document document;
        draw(document.pdf);
        // Drawing on after a failure must neither crash nor replace the first message, which Save
        // is to report.
        document.pdf.WriteText(body, L"drawing goes on", box);
        EXPECT_FALSE(document.pdf.Save(scratchPath(L"out.pdf"), L"", L"owner", {}, document.error));
        EXPECT_THAT(toNarrow(document.error), StartsWith(message));
        EXPECT_FALSE(document.pdf.AddPage(document.error));
        EXPECT_EQ(document.error, L"Invalid PDF object");
    }
    // The cases all save to this path, so one check here shows that none of them left a file
    // behind.
    EXPECT_FALSE(exists(scratchPath(L"out.pdf")));
}

TEST(PdfTest, ReportsWhatCannotBeAttachedOrSaved)
{
    std::wstring error;
    EXPECT_FALSE(Document{}.pdf.Attach(scratchPath(L"none"), error));
    EXPECT_EQ(error, L"Error attaching file: Cannot open a file. No such file or directory");

    const std::string badPasswords = "Tried to set the owner password to NULL.";
    // The user password is "user" in every case, so the last two show that an empty owner password
    // and one equal to the user password are refused alike. /dev/full can be opened but takes no
    // data, which tests a failure while writing rather than on opening.
    const std::tuple<std::filesystem::path, std::wstring, std::string> cases[] = {
        {scratchPath(L"none") / "out.pdf", L"owner", "Cannot open a file. No such file or directory"},
        {"/dev/full", L"owner", ".*No space left on device"},
        {scratchPath(L"out.pdf"), L"", badPasswords},
        {scratchPath(L"out.pdf"), L"user", badPasswords},
    };
    for (const auto& [file, ownerPassword, message] : cases) {
        EXPECT_FALSE(Document{}.pdf.Save(file, L"user", ownerPassword, {}, error));
        EXPECT_THAT(toNarrow(error), ContainsRegex("^Error saving PDF to file: " + message));
    }
    EXPECT_FALSE(exists(scratchPath(L"out.pdf")));
}

} // namespace
