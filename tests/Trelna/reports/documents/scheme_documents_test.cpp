/*
 * Prints entries of a scheme of work and checks how their fields become columns. Field names form
 * the headings and their contents the row below. Entries with the same field names share a table,
 * and other names start a new page.
 */
#include "Trelna/reports/documents/scheme_of_work/scheme_documents.h"
#include "support/documents/documents.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace {

using namespace testing;

// Wraps the text as a minimal RTF document, the form in which the fields hold their content.
std::string paragraph(const std::string& text)
{
    return R"({\rtf1 )" + text + "}";
}

TEST(SchemeDocumentsTest, EntriesOfAnotherTemplateStartAPageWithTheirOwnColumns)
{
    // E1 and E2 have the same two fields, so they stay together although one field of E2 is empty.
    // E3 has three others and moves to page 2.
    const std::vector<PrintedEntry> entries{
        {L"E1", {{L"Topic", paragraph("Fractions")}, {L"Activities", paragraph("Pairs")}}},
        {L"E2", {{L"Topic", paragraph("Decimals")}, {L"Activities", ""}}},
        {L"E3", {{L"Aim", paragraph("Shapes")}, {L"Task", paragraph("Draw")}, {L"Ωμέγα", paragraph("Ελληνικά")}}},
    };
    const auto pdf = scratchPath(L"entries.pdf");
    std::wstring error;
    ASSERT_TRUE(printSchemeEntries(Printer::toPdfFile(pdf), entries, error)) << error;
    EXPECT_THAT(pdfLines(pdf, 1), AllOf(Contains("Topic Activities"), Contains("Fractions Pairs"), Contains("Decimals"),
                                        Not(Contains("Shapes Draw Ελληνικά"))));
    EXPECT_THAT(pdfLines(pdf, 2), AllOf(Contains("Aim Task Ωμέγα"), Contains("Shapes Draw Ελληνικά")));
}

TEST(SchemeDocumentsTest, AnEntryWithoutFieldsIsRefused)
{
    std::wstring error;
    EXPECT_FALSE(printSchemeEntries(Printer::toPdfFile(scratchPath(L"none.pdf")), {{L"E1", {}}}, error));
    EXPECT_EQ(error, L"An entry without fields cannot be printed");
}

} // namespace
