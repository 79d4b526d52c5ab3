/*
 * Lays out one text in a rectangle and passes its lines to putText. WriteText picks one shortened
 * line or a wrapped block. Both cut the raw text with a LineBreaker, and a line is turned into
 * drawn characters when it is measured or put down, so the remainder keeps the caller's own
 * characters. The helpers rely on the readyFor check that WriteText makes first. Where engines
 * differ, the fields of rules decide.
 */
#include "Drawing/drawing.h"
#include "Drawing/line_breaker.h"
#include "platform/system/text.h"

#include <algorithm>

namespace {

/// Sums of line heights are not exact.
constexpr double heightTolerance = 1e-5;

/// The characters that an engine draws for one line of a text.
std::wstring shownCharacters(const TextStyle& style, std::wstring_view line)
{
    const bool dingbats = style.font == dingbatFont;
    std::wstring shown;
    shown.reserve(line.size());
    for (const wchar_t character : line) {
        // A tab grows to four blanks, so a length in the result must not be used to cut the raw
        // text: a, tab, b are 3 characters, but 6 when shown.
        if (character == L'\t')
            shown += L"    ";
        else if (character < L' ')
            shown += L' ';
        else if (dingbats && (character == L'H' || character == L'I'))
            shown += character == L'H' ? L'★' : L'☆';
        else
            shown += character;
    }
    return shown;
}

/// In percent, as for posRect.
struct Placement {
    int across = 0;
    int down = 0;
};

Placement placementOf(textformat format, bool placesInCorners)
{
    using enum textformat;
    // Relies on the order of the enumerators: those from top_left on name corners and edges. An
    // engine without them gets 0 and 0, as for left.
    if (format >= top_left && !placesInCorners)
        return {};
    switch (format) {
    case right:
    case top_right: return {100, 0};
    case center:
    case top_middle: return {50, 0};
    case bottom_left: return {0, 100};
    case bottom_right: return {100, 100};
    case bottom_middle: return {50, 100};
    case middle_left: return {0, 50};
    case middle_right: return {100, 50};
    case middle: return {50, 50};
    default: return {};
    }
}

} // namespace

double Drawing::widthOf(const TextStyle& style, std::wstring_view text)
{
    return advance(style, shownCharacters(style, text));
}

double Drawing::GetTextWidth(const TextStyle& style, std::wstring_view text)
{
    return readyFor(style) ? widthOf(style, text) * rules.widthAllowance : 0;
}

double Drawing::GetTextHeight(const TextStyle& style)
{
    return readyFor(style) ? lineMetrics(style).height : 0;
}

WrittenText Drawing::WriteText(const TextStyle& style, std::wstring_view text, const XRECT& rect,
                               const TextOptions& options)
{
    if (text.empty() || !readyFor(style))
        return {rect.left, rect.top};
    WrittenText written = options.singleLine ? writeSingleLine(style, text, rect) : writeWrapped(style, text, rect);
    if (!options.link.empty() && ready())
        putLink(options.link, rect);
    return written;
}

WrittenText Drawing::writeSingleLine(const TextStyle& style, std::wstring_view text, const XRECT& rect)
{
    // Measures through GetTextWidth, and so with widthAllowance, unlike writeWrapped. With an
    // allowance of 1.1, say, a text 95 wide counts as 104.5 and is shortened in a rectangle of
    // 100.
    const LineBreaker breaker{[&](std::wstring_view part) { return GetTextWidth(style, part); }, rect.width()};
    const std::wstring line = breaker.shorten(text, rules.shortensAtWords);
    const LineMetrics metrics = lineMetrics(style);
    const int down = placementOf(style.format, rules.placesInCorners).down;
    const double top = rect.top + (rect.height() - metrics.height) * down / 100;

    WrittenText written{rect.left + widthOf(style, line), top + metrics.height};
    const double end = writeAligned(style, line, rect, top + metrics.ascent);
    if (!rules.reportsWidestLine)
        written.right = end;
    if (!rules.shortensAtWords && line.size() < text.size())
        written.remainder = text.substr(line.size());
    return written;
}

WrittenText Drawing::writeWrapped(const TextStyle& style, std::wstring_view text, const XRECT& rect)
{
    const LineBreaker breaker{[&](std::wstring_view part) { return widthOf(style, part); }, rect.width()};
    const LineMetrics metrics = lineMetrics(style);
    const bool justified = rules.justifies && style.format == textformat::justified;

    WrittenText written{rect.left, rect.top};
    for (bool lastLine = false; !text.empty() && !lastLine && ready();) {
        const double baseline = written.bottom + metrics.ascent;
        written.bottom += metrics.height;
        // True when no further line fits below this one. With lines of 10 in a height of 25, the
        // second ends at 20 and is the last, as 30 exceeds 25. The loop tests it after writing, so
        // even a rectangle lower than one line gets one.
        lastLine = written.bottom + metrics.height > rect.bottom + heightTolerance;

        const auto line = lastLine && rules.fillsLastLine ? breaker.wrapAtCharacter(text) : breaker.wrapAtWord(text);
        // At least one character goes each time, so the loop ends. line.text stays valid, as only
        // the view moves.
        text.remove_prefix(line.consumed);
        const double widest = std::max(written.right, rect.left + widthOf(style, line.text));
        const double end = justified && !line.endsParagraph ? writeJustified(style, line.text, rect, baseline)
                                                            : writeAligned(style, line.text, rect, baseline);
        written.right = rules.reportsWidestLine ? widest : end;
    }
    written.remainder = text;
    return written;
}

double Drawing::writeAligned(const TextStyle& style, std::wstring_view line, const XRECT& rect, double baseline)
{
    const std::wstring shown = shownCharacters(style, line);
    const double width = advance(style, shown);
    const int across = placementOf(style.format, rules.placesInCorners).across;
    const double left = rect.left + (rect.width() - width) * across / 100;
    if (!shown.empty())
        putText(style, shown, {left, baseline});
    return left + width;
}

double Drawing::writeJustified(const TextStyle& style, std::wstring_view line, const XRECT& rect, double baseline)
{
    const auto words = split(shownCharacters(style, line), L' ');
    if (words.size() < 2)
        return writeAligned(style, line, rect, baseline);

    // The usual blank plus an equal share of the room left over. Four words that measure 88 with
    // blanks of 3, in a width of 100, get gaps of 3 + 12 / 3 = 7, and the last word ends at 100.
    const double gap = advance(style, L" ") + (rect.width() - widthOf(style, line)) / (words.size() - 1);
    double left = rect.left;
    for (auto word = words.begin(); word != words.end() && ready(); ++word) {
        const double width = advance(style, *word);
        putText(style, *word, {left, baseline});
        left += width + gap;
    }
    return rect.right;
}
