/*
 * Checks how LineBreaker wraps and shortens text, using a measure that counts characters, so that
 * widths are plain column counts and no font matters. One test feeds what is left of a text back
 * into wrapAtWord until nothing remains; the other compares what shorten returns at widths around
 * the text's own length.
 */
#include "Drawing/line_breaker.h"

#include <gmock/gmock.h>

namespace {

LineBreaker columns(double count)
{
    return {[](std::wstring_view text) { return static_cast<double>(text.size()); }, count};
}

TEST(LineBreakerTest, WrapsBetweenWordsAndAtLineBreaks)
{
    const struct {
        std::wstring text;
        double width;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"one two three", 7, {L"one two", L"three"}},
        {L"one   two  \r\n\nthree\r", 4, {L"one", L"two", L"", L"thre", L"e"}},
        {L"  indented text", 6, {L"  inde", L"nted", L"text"}},
        {L"ab", 0, {L"a", L"b"}},
        {std::wstring(300, L'x'), 200, {std::wstring(200, L'x'), std::wstring(100, L'x')}},
    };
    for (const auto& [text, width, expected] : cases) {
        std::vector<std::wstring> lines;
        // The limit of 10 lines ends the loop even if a call consumes nothing.
        for (std::wstring_view rest = text; !rest.empty() && lines.size() < 10;) {
            const auto line = columns(width).wrapAtWord(rest);
            lines.emplace_back(line.text);
            // consumed can exceed the length of the line: at width 7, "one two" takes 8
            // characters, because the space at the break belongs to no line.
            rest.remove_prefix(line.consumed);
        }
        EXPECT_EQ(lines, expected);
    }
}

TEST(LineBreakerTest, ShortensToWhatFitsBeforeTheMark)
{
    const struct {
        double width;
        bool wholeWords;
        const wchar_t* shown;
    } cases[] = {
        {13, false, L"Mathematics 2"},
        {12.9999999, false, L"Mathematics 2"},
        {12, false, L"Mathemati..."},
        {12, true, L"Mathemati..."},
        {3, false, L"..."},
        {2, false, L""},
        {0, false, L"Mathematics 2"},
    };
    // Width 12 leaves 9 characters before the three dots. With wholeWords the result is the same,
    // since "Mathematics" alone has 11 and the cut falls back to characters.
    for (const auto& [width, wholeWords, shown] : cases)
        EXPECT_EQ(columns(width).shorten(L"Mathematics 2", wholeWords), shown) << width;
    EXPECT_EQ(columns(13).shorten(L"Art and Design", true), L"Art and...");
}

} // namespace
