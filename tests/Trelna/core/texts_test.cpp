/*
 * Checks small functions that turn names, numbers, addresses and colours into the form needed
 * elsewhere, mostly by tables of input and expected output.
 */
#include "Trelna/core/texts.h"
#include "platform/system/colour.h"
#include "platform/system/text.h"

#include <gtest/gtest.h>

TEST(Texts, SplitAListEntryIntoNameAndIdentifier)
{
    // With two pairs of parentheses the functions part ways: for (A) (B) the name ends before the
    // last pair, while the identifier runs from the first opening to the last closing one.
    const std::wstring cases[][3] = {
        {L"Mathematics (CRS-0042)", L"Mathematics", L"CRS-0042"},
        {L"(A) (B)", L"(A)", L"A) (B"},
        {L"abc)", L"", L"bc"},
        {L")a (", L")a", L""},
        {L"", L"", L""},
    };
    for (const auto& [entry, name, id] : cases) {
        EXPECT_EQ(textBeforeParenthesis(entry), name) << entry;
        EXPECT_EQ(textInParentheses(entry), id) << entry;
    }
}

TEST(Texts, DocumentNumbersKeepTheirWidths)
{
    // The width goes in steps: 99 is filled to three digits, 150 to six, and 1000 is left as it
    // is.
    const std::pair<int, std::wstring> cases[] = {{7, L"007"}, {99, L"099"}, {150, L"000150"}, {1000, L"1000"}};
    for (const auto& [number, text] : cases)
        EXPECT_EQ(zeroPaddedNumber(number), text);
}

TEST(Texts, ANameBecomesAFileNameThatStaysInItsFolder)
{
    // Each unsuitable character becomes one underscore. A single dot may stay, but a name that is
    // only .. or empty becomes an underscore, so the result is never the parent folder or nothing.
    const std::pair<std::wstring, std::string> cases[] = {
        {L"Hillcrest Academy", "Hillcrest Academy"},
        {L"St. Mary's (Girls) <High>", "St. Mary's _Girls_ _High_"},
        {L"a:b\"c/d\\e|f?g*h", "a_b_c_d_e_f_g_h"},
        {L"Tab\tLine\nDel\x7f\x85", "Tab_Line_Del__"},
        {L"..", "_"},
        {L"", "_"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(nameAsFileName(name), std::filesystem::path{file}) << toNarrow(name);
}

TEST(Texts, OnlyAWebAddressIsLeftWithoutAPrefix)
{
    EXPECT_EQ(withHttpPrefix(L"https://school.example"), L"https://school.example");
    EXPECT_EQ(withHttpPrefix(L"/srv/http/run.sh"), L"http:///srv/http/run.sh");
}

TEST(Colours, DarkenPartByPart)
{
    // Each part is cut to 80 percent and rounded down: 255 gives 204, 101 gives 80 from 80.8. The
    // top byte is dropped.
    EXPECT_EQ(darkenColour(0xFF000000 | rgb(255, 101, 0)), rgb(204, 80, 0));
}
