/*
 * Prints a report table to a PDF and checks the text read back from it, page by page. The report
 * is built while the table is still empty, so the tests rely on it seeing the rows and the level
 * that they set afterwards. Each test fills the table, prints, then reads the pages.
 */
#include "Trelna/reports/documents/group_report/group_report.h"
#include "platform/system/text.h"
#include "support/documents/documents.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

class GroupReportTest : public Test {
protected:
    // Appends to the rows already there, and the positions start again at 1 on each call.
    void addRows(int count)
    {
        for (int position = 1; position <= count; ++position)
            table.rows.push_back({position, L"Pupil " + std::to_wstring(position), 50, {}, L"C"});
    }

    std::string pageText(int page) const { return join(pdfLines(file, page), " "); }

    const std::filesystem::path file = scratchPath(L"report.pdf");
    Letterhead letterhead;
    ReportTable table{.term = L"2026 Term 1", .group = L"2026 Form 1 East"};
    CStreamReport report{letterhead, table};
    std::wstring error;
};

TEST_F(GroupReportTest, EachCopyHasEveryRowOnceUnderRepeatedHeadings)
{
    addRows(100);
    // Both copies go to the same path, so the checks below judge what the second run leaves. A row
    // position kept from the first run would show there as missing rows.
    for (int copy = 0; copy < 2; ++copy)
        ASSERT_TRUE(report.PrintStreamReport(Printer::toPdfFile(file), error)) << error;

    auto rows = pdfLines(file);
    std::erase_if(rows, [](const std::string& line) { return line.find("Pupil") == line.npos; });
    ASSERT_THAT(rows, SizeIs(100));
    for (int position = 1; position <= 100; ++position)
        EXPECT_THAT(rows[position - 1], EndsWith("Pupil " + std::to_string(position) + " 50.0 C"));
    EXPECT_THAT(pageText(2), AllOf(HasSubstr("report for: 2026 Form 1 East"), HasSubstr("Student % Grade"),
                                   Not(HasSubstr("Class Term Report")), Not(HasSubstr("Statistics"))));
    EXPECT_THAT(pageText(3), AllOf(HasSubstr("Pupil 100"), HasSubstr("Key Class Statistics"), HasSubstr("Page 3")));

    // The 100 rows take three pages, yet the preview gives one picture.
    std::vector<std::filesystem::path> pictures;
    ASSERT_TRUE(report.SavePreviewImage(file.parent_path(), pictures, error)) << error;
    EXPECT_THAT(pictures, SizeIs(1));
}

TEST_F(GroupReportTest, StatisticsWithoutRoomGoWholeOnAPageOfTheirOwn)
{
    addRows(36);
    ASSERT_TRUE(report.PrintStreamReport(Printer::toPdfFile(file), error)) << error;
    EXPECT_THAT(pageText(1), AllOf(HasSubstr("Pupil 36"), Not(HasSubstr("Remarks:"))));
    // Without a percent sign, the page repeats no table headings above the statistics.
    EXPECT_THAT(pageText(2), AllOf(HasSubstr("Key Class Statistics"), HasSubstr("Signature"), Not(HasSubstr("%"))));
}

TEST_F(GroupReportTest, ALongClassIdKeepsItsEnd)
{
    addRows(1);
    table.level = ReportTable::Level::streamLevel;
    table.rows.front().classID = L"2026 Lower Sixth Form Sciences B";
    ASSERT_TRUE(report.PrintStreamReport(Printer::toPdfFile(file), error)) << error;
    EXPECT_THAT(pageText(1), HasSubstr("2026 Lower Sixth Form Sciences B"));
}

TEST_F(GroupReportTest, APageWithRoomForNothingEndsTheJob)
{
    // An empty table and one with rows must both stop with an error instead of adding pages
    // without end.
    for (const int rows : {0, 3}) {
        addRows(rows);
        EXPECT_FALSE(report.PrintStreamReport(Printer::toPdfFile(file, 300, 85), error));
        EXPECT_EQ(error, pageTooSmall);
    }
}

} // namespace
