/*
 * Saves workbooks with CSheetor and reads them back through openpyxl, so another program judges
 * the files. Covers cell types, number formatting under a foreign locale, sheet names, and failed
 * saves.
 */
#include "platform/Sheetor/sheetor.h"
#include "platform/system/files.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <clocale>

namespace {

/// Saves the workbook, and returns what the Python statements print about it as openpyxl's `book`.
std::string readBack(const CSheetor& book, const std::string& statements)
{
    // The accented name also checks that the path survives its conversion to text and back.
    const auto file = scratchPath(L"Žáci – Łódź.xlsx");
    std::wstring error;
    EXPECT_TRUE(book.saveBook(pathText(file), error)) << error;
    const auto script =
        scratchFile(L"read.py", "import sys, openpyxl\nbook = openpyxl.load_workbook(sys.argv[1])\n" + statements);
    // The utf8 option makes Python print UTF-8 whatever the locale is, so the output compares with
    // the literals here.
    return outputOf("/usr/bin/python3 -X utf8 '" + script.string() + "' '" + file.string() + "'");
}

// The title holds a control character, which XML does not allow, and angle brackets, which need
// escaping. The control character comes back as a space.
CSheetor bookOf(std::vector<std::vector<std::wstring>> rows)
{
    CSheetor book;
    book.addSheet(
        {L"Term Report",
         L"Term 1\x01<Dvořák>",
         {{5, CSheetor::wholeNumber, L"#"}, {30, CSheetor::text, L"Name"}, {6, CSheetor::decimalNumber, L"%"}},
         std::move(rows)});
    return book;
}

TEST(SheetorTest, NumberColumnsHoldNumbersAndEverythingElseStaysText)
{
    // Text that is no number stays text even in a number column, as with "-", "3rd" and "nan", and
    // "=1+1" does not become a formula. Empty strings and the cells missing from the short last
    // row come back without a value.
    const auto book = bookOf({{L"1", L"Łukasz & José", L"72.500000"},
                              {L"-", L"=1+1", L"=1+1"},
                              {L"", L"007", L"-0.25"},
                              {L"3rd", L"", L"nan"},
                              {L"4"}});
    EXPECT_EQ(readBack(book, "sheet = book['Term Report']\n"
                             "print(book.properties.title, int(sheet.column_dimensions['B'].width))\n"
                             "for row in sheet: print(*(f'{cell.data_type}:{cell.value}' for cell in row))"),
              "Term 1 <Dvořák> 30\n"
              "s:# s:Name s:%\n"
              "n:1 s:Łukasz & José n:72.5\n"
              "s:- s:=1+1 s:=1+1\n"
              "n:None s:007 n:-0.25\n"
              "s:3rd n:None s:nan\n"
              "n:4 n:None n:None\n");
}

TEST(SheetorTest, ADecimalCommaInTheLocaleDoesNotReachTheFile)
{
    const auto comma = scratchPath(L"comma");
    // Compiles a locale with a decimal comma into the scratch folder, so none has to be installed.
    // LOCPATH is needed only while setlocale loads it.
    outputOf("localedef -i de_DE -f ISO-8859-1 '" + comma.string() + "'");
    setenv("LOCPATH", comma.parent_path().c_str(), 1);
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "comma"));
    unsetenv("LOCPATH");

    EXPECT_EQ(readBack(bookOf({{L"1", L"Ann", L"72.5"}}), "print(book.active['C2'].value)"), "72.5\n");
    // Saving must leave the caller's locale as it was; the next line then resets it for later
    // tests.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    std::setlocale(LC_NUMERIC, "C");
}

TEST(SheetorTest, SheetNamesAreMadeAcceptable)
{
    CSheetor book;
    // Forbidden characters become underscores and an empty name becomes Sheet. Žáci and žáci clash
    // because case does not count, and History is reserved by Excel. Names hold at most 31
    // characters, so the second long one is cut to 27 to leave room for the four of " (2)".
    for (const wchar_t* name : {L"2026/27 [A]:*?\\", L"", L"'Ann's'", L"Žáci", L"žáci", L"History", L"a\x01z",
                                L"Přehled známek za celý školní rok", L"Přehled známek za celý školní rok"})
        book.addSheet({.name = name});
    EXPECT_EQ(readBack(book, "print(*book.sheetnames, sep='|')"),
              "2026_27 _A_____|Sheet|_Ann's_|Žáci|žáci (2)|History (2)|a z|"
              "Přehled známek za celý školní r|Přehled známek za celý škol (2)\n");
}

TEST(SheetorTest, AFailureIsReported)
{
    // The first path has no folder to hold the file. The second opens, but writing to it fails as
    // if the disk were full.
    for (const auto& path : {scratchPath(L"missing") / "book.xlsx", toPath(L"/dev/full")}) {
        std::wstring error;
        EXPECT_FALSE(bookOf({}).saveBook(pathText(path), error));
        EXPECT_THAT(error, testing::HasSubstr(pathText(path)));
    }

    const auto earlier = scratchFile(L"book.xlsx", "earlier");
    std::wstring error;
    // 40,000 characters exceed what one cell may hold, and the file already at that path must
    // survive the failed save.
    EXPECT_FALSE(bookOf({{L"1", std::wstring(40'000, L'x')}}).saveBook(pathText(earlier), error));
    EXPECT_THAT(error, testing::HasSubstr(L"32,767"));
    EXPECT_EQ(contentsOf(earlier), "earlier");
}

} // namespace
