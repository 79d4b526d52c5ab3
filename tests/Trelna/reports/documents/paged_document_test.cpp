/*
 * Lets a document throw while its first page is drawn, and checks that saving, printing and
 * previewing each return false with an error text. One document serves all three outputs, and its
 * flag chooses what is thrown.
 */
#include "Trelna/reports/documents/paged_document.h"
#include "platform/system/files.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

/// Throws from its first page, as a layout may when its figures are not what it expects.
struct Throwing : PagedDocument {
    bool standard = true;

    bool writePage(Drawing&, int, bool&, std::wstring&) override
    {
        // The text of a standard exception is passed on as the error.
        if (standard)
            throw std::out_of_range{"No such course"};
        // An int carries no text, so a fixed one is expected.
        throw 42;
    }
};

TEST(PagedDocumentTest, AnExceptionWhileDrawingFailsEveryOutputWithItsText)
{
    Throwing document;
    const auto file = scratchPath(L"report.pdf");
    const TempFolder folder{L"Preview_"};
    std::vector<std::filesystem::path> pages;
    std::wstring error;
    const std::pair<const char*, std::function<bool()>> outputs[]{
        {"PDF", [&] { return writeProtectedPdf(document, {}, file, error); }},
        {"print", [&] { return printDocument(document, L"Report", Printer::toPdfFile(file), error); }},
        {"preview", [&] { return previewDocument(document, L"Report", folder.path(), pages, error); }}};

    for (const auto& [name, output] : outputs)
        for (const auto& [standard, text] : {std::pair{true, L"No such course"}, {false, L"Unknown exception"}}) {
            document.standard = standard;
            // Otherwise the text left by the previous output could pass for this one's.
            error.clear();
            EXPECT_FALSE(output()) << name;
            EXPECT_EQ(error, text) << name;
        }
    EXPECT_THAT(pages, IsEmpty());
}

} // namespace
