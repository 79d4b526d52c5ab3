/*
 * Pins down text conversion, stored text and number formatting by exact results. Stored text keeps
 * Latin-1 characters as single bytes and writes others as escapes of control bytes. The functions
 * that go straight between narrow and stored text must agree with the longer way through wide
 * text, which serves as the reference.
 */
#include "platform/system/numbers.h"
#include "platform/system/text.h"

#include <gmock/gmock.h>

using namespace std::string_literals;
using testing::ElementsAre;

TEST(Text, NarrowTextIsUtf8AndOtherBytesReadAsLatin1)
{
    EXPECT_EQ(toNarrow(L"Dvořák €5 \U0001F600"), "Dvořák €5 \U0001F600");
    EXPECT_EQ(toWide("Dvořák €5 \U0001F600"), L"Dvořák €5 \U0001F600");
    EXPECT_EQ(toWide("Jos\xE9"), L"José");
    // Decoded loosely, C0 A7 would give 0x27, the apostrophe; as it is not valid UTF-8, each byte
    // becomes a character of its own.
    EXPECT_EQ(toWide("\xC0\xA7"), L"À§") << "an overlong quote must not become a quote";
    // These bytes would encode the surrogate D800, which UTF-8 does not allow, so they too read as
    // three characters.
    EXPECT_EQ(toWide("\xED\xA0\x80").size(), 3u);
    EXPECT_EQ(toWide("a\0b"s), L"a");
    EXPECT_EQ(toNarrow(L"a\0b"s), "a");
}

TEST(Text, StoredTextKeepsLatin1BytesAndLosesNothing)
{
    std::wstring latin1;
    std::string bytes;
    for (int code = 1; code <= 0xFF; ++code) {
        latin1 += static_cast<wchar_t>(code);
        bytes += static_cast<char>(code);
    }
    EXPECT_EQ(toStoredText(latin1), bytes);

    // Text made of the control characters that escapes use must come back as itself, not as what
    // such an escape would mean.
    const std::wstring looksLikeAnEscape = L"\x0E\x11\x15\x19\x0F";
    for (const std::wstring& text : {latin1, L"Dvořák Жук \u2727\u2700 \U0010FFFF"s, looksLikeAnEscape, L"\x0Eř\x0F"s})
        EXPECT_EQ(fromStoredText(toStoredText(text)), text);

    for (const char byte : toStoredText(L"\u2727\u2700\U0001F600"))
        EXPECT_TRUE(byte > 0 && byte < ' ') << "an escape holds nothing that a statement or a search could mistake";

    // From and to narrow text as through wide text, which takes four bytes a character.
    for (const std::string& narrow : {"Dvořák Жук \u2727 \U0010FFFF"s, "Jos\xE9 \xC0\xA7 \xED\xA0\x80"s, "a\0b"s,
                                      "\x0E\x11\x15\x19\x0F \x0E\x11\x0F \x0E\x11\0\x0F"s, toNarrow(latin1)}) {
        // Wide text ends at the first zero, so "a\0b" is stored as "a", and the direct functions
        // must stop there too.
        const std::string stored = toStoredText(toWide(narrow));
        EXPECT_EQ(narrowToStoredText(narrow), stored);
        EXPECT_EQ(storedTextLength(narrow), stored.size());
        EXPECT_EQ(narrowFromStoredText(stored), toNarrow(fromStoredText(stored)));
    }
    // These bytes are given as stored text directly, so the two readers must also agree on
    // sequences that toStoredText did not produce here.
    for (const std::string& stored :
         {"\x0E\x1D\x18\x10\x10\x0F \x0E\x11\x10\x10\x10\x10\x10\x0F \xE9 a\0b"s, "\x0E\x11\x0F"s})
        EXPECT_EQ(narrowFromStoredText(stored), toNarrow(fromStoredText(stored)));
}

TEST(Text, LowBytesAreThoseOfUtf16Units)
{
    // é is 00E9, ř is 0159, and U+1F601 is the pair D83D DE01, which leaves E9, 59, 3D and 01.
    EXPECT_EQ(lowBytes(L"éř\U0001F601"), "\xE9\x59\x3D\x01");
}

TEST(Text, MapsCaseBeyondAscii)
{
    EXPECT_EQ(toUpper(L"łukasz é"), L"ŁUKASZ É");
    EXPECT_EQ(toLower(L"ŽOFIE"), L"žofie");
}

TEST(Text, SplitsJoinsReplacesAndTrims)
{
    // A final separator yields an empty last piece, but empty text yields no pieces at all.
    EXPECT_THAT(split(L"a\n\nb\n", L'\n'), ElementsAre(L"a", L"", L"b", L""));
    EXPECT_THAT(split(L"", L'\n'), ElementsAre());
    EXPECT_EQ(join({L"", L"a", L"b"}, L", "), L", a, b");
    // The replacement contains what is sought, so the search must go on after it: three quotes
    // become six.
    EXPECT_EQ(replaceAll("''x'", "'", "''"), "''''x''");
    EXPECT_EQ(trim(L" \t a b\r\n"), L"a b");
    EXPECT_EQ(trim(L"  "), L"");
}

TEST(Numbers, ReadTheLeadingNumberOfAText)
{
    EXPECT_EQ(toInt(L" +12.9kg"), 12);
    EXPECT_EQ(toInt(L"-7"), -7);
    EXPECT_EQ(toInt(L"x1"), 0);
    EXPECT_EQ(toDouble(L" 62.5%"), 62.5);
    EXPECT_EQ(toDouble(L".5"), 0.5);
    EXPECT_EQ(toDouble(L"1.0e+02"), 100);
    // Text that names a special value counts as no number, so no NaN gets out.
    EXPECT_EQ(toDouble(L"nan"), 0);
}

TEST(Numbers, AreWritten)
{
    EXPECT_EQ(formatFixed(2.5, 2), L"2.50");
    EXPECT_EQ(formatFixed(1.0, 0), L"1");
    // A sign, 309 digits, the point and 2 decimals make 313 characters, so the length must not be
    // capped at a small buffer.
    EXPECT_EQ(formatFixed(-1e308, 2).size(), 313u);
    EXPECT_EQ(formatNumber(100.0 / 3), L"33.3333");
    EXPECT_EQ(formatNumber(40), L"40");

    // The unit is chosen before rounding: 1048575 is below 1024 * 1024, so it stays in KB, and
    // 1023.999 is then written as 1024.0.
    const std::pair<std::uint64_t, std::wstring> sizes[] = {{0, L"0 B"},          {1023, L"1023 B"},
                                                            {1536, L"1.5 KB"},    {1048575, L"1024.0 KB"},
                                                            {1048576, L"1.0 MB"}, {1ull << 40, L"1.0 TB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(formatByteSize(bytes), text);
}
