#pragma once

#include <functional>
#include <string>
#include <string_view>

/// Cuts texts to one width, however they are measured.
class LineBreaker {
public:
    using Measure = std::function<double(std::wstring_view)>;

    struct Line {
        std::wstring_view text;     ///< Without the blanks or the line break at which it ends.
        std::size_t consumed = 0;   ///< With them: the next line starts here. At least 1.
        bool endsParagraph = false; ///< Not wrapped, and so not to be justified.
    };

    LineBreaker(Measure measure, double width) : measure{std::move(measure)}, width{width} {}

    /// The first line of a text that is not empty. A word wider than the line is split.
    Line wrapAtWord(std::wstring_view text) const;
    Line wrapAtCharacter(std::wstring_view text) const;

    /// The text if it fits, otherwise as much as fits before "..."; empty when not even that does. With `wholeWords`,
    /// only a first word is ever cut in two. Without a positive width nothing is shortened.
    std::wstring shorten(std::wstring_view text, bool wholeWords) const;

private:
    bool fits(std::wstring_view text) const;
    std::size_t fittingLength(std::wstring_view text, std::wstring_view suffix = {}) const;
    Line wrap(std::wstring_view text, bool wholeWords) const;

    Measure measure;
    double width;
};
