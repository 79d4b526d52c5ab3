#include "Drawing/line_breaker.h"

#include <algorithm>

namespace {

constexpr std::wstring_view shorteningMark = L"...";
constexpr std::wstring_view blanks = L" \t";
constexpr auto none = std::wstring_view::npos;

/// Layouts make boxes exactly as wide as a measured text, and rounding must not shorten it.
constexpr double widthTolerance = 1e-5;

/// `length`, or less so as not to end inside a word or in blanks; but the first word is cut rather than dropped.
std::size_t lengthOfWholeWords(std::wstring_view text, std::size_t length)
{
    const auto blank = text.find_last_of(blanks, length);
    const auto wordEnd = blank == none ? none : text.find_last_not_of(blanks, blank);
    return wordEnd == none ? length : wordEnd + 1;
}

std::size_t afterLineBreak(std::wstring_view text, std::size_t position)
{
    return std::min(position + (text.substr(position).starts_with(L"\r\n") ? 2 : 1), text.size());
}

} // namespace

bool LineBreaker::fits(std::wstring_view text) const
{
    return measure(text) <= width + widthTolerance;
}

std::size_t LineBreaker::fittingLength(std::wstring_view text, std::wstring_view suffix) const
{
    const auto prefixFits = [&](std::size_t length) { return fits(std::wstring{text.substr(0, length)} += suffix); };

    // Doubling first keeps the cost in step with the line, not with the text.
    std::size_t fitting = 0;
    std::size_t tooLong = std::min<std::size_t>(text.size(), 64);
    for (; prefixFits(tooLong); tooLong = std::min(text.size(), tooLong * 2)) {
        fitting = tooLong;
        if (fitting == text.size())
            return fitting;
    }
    while (tooLong - fitting > 1) {
        const std::size_t middle = (fitting + tooLong) / 2;
        (prefixFits(middle) ? fitting : tooLong) = middle;
    }
    return fitting;
}

LineBreaker::Line LineBreaker::wrap(std::wstring_view text, bool wholeWords) const
{
    const auto paragraph = text.substr(0, text.find_first_of(L"\r\n"));
    const auto words = paragraph.substr(0, paragraph.find_last_not_of(blanks) + 1);
    std::size_t length = std::max<std::size_t>(fittingLength(words), 1);
    if (length >= words.size())
        return {words, afterLineBreak(text, paragraph.size()), true};
    if (wholeWords)
        length = lengthOfWholeWords(words, length);
    return {words.substr(0, length), words.find_first_not_of(blanks, length), false};
}

LineBreaker::Line LineBreaker::wrapAtWord(std::wstring_view text) const
{
    return wrap(text, true);
}

LineBreaker::Line LineBreaker::wrapAtCharacter(std::wstring_view text) const
{
    return wrap(text, false);
}

std::wstring LineBreaker::shorten(std::wstring_view text, bool wholeWords) const
{
    if (width < widthTolerance || fits(text))
        return std::wstring{text};
    if (!fits(shorteningMark))
        return {};
    const std::size_t length = fittingLength(text, shorteningMark);
    return std::wstring{text.substr(0, wholeWords ? lengthOfWholeWords(text, length) : length)} += shorteningMark;
}
