#pragma once

#include <hpdf.h>

#include <string>
#include <string_view>
#include <unordered_map>

/// A TrueType font of one document, drawn through Unicode. Measures are in parts of the font size.
class EmbeddedFont {
public:
    EmbeddedFont(HPDF_Doc document, const char* name) : document{document}, name{name} {}

    /// Puts the font into the document when it is first asked for, which is the costly part.
    HPDF_Font handle();

    double width(std::wstring_view text);
    double ascent();
    double lineHeight();

    /// The bytes with which libHaru draws a text in such a font.
    static std::string encode(std::wstring_view text);

private:
    HPDF_Doc document;
    const char* name; ///< Owned by the document.
    HPDF_Font font = nullptr;
    std::unordered_map<wchar_t, int> widths; ///< libHaru searches the font's tables for every character.
};
