#include "Folium/embedded_font.h"

#include "platform/system/text.h"

#include <algorithm>

namespace {

constexpr double unitsPerEm = 1000;

/// libHaru knows 16-bit characters only.
wchar_t drawable(wchar_t character)
{
    return character <= 0xFFFF ? character : L'?';
}

std::string hexByte(int byte)
{
    constexpr std::string_view digits = "0123456789ABCDEF";
    return {digits[byte / 16], digits[byte % 16]};
}

/// Says that each character code is that Unicode character. A range may not pass a change of the high byte, nor a
/// section hold more than 100 ranges.
std::string identityUnicodeMap()
{
    constexpr int rangesPerSection = 64;
    std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
                      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
    for (int first = 0; first < 256; first += rangesPerSection) {
        map += std::to_string(rangesPerSection) + " beginbfrange\n";
        for (int high = first; high < first + rangesPerSection; ++high)
            map += "<" + hexByte(high) + "00> <" + hexByte(high) + "FF> <" + hexByte(high) + "00>\n";
        map += "endbfrange\n";
    }
    return map + "endcmap CMapName currentdict /CMap defineresource pop end end\n";
}

/// Readers search and copy text through this map, and the one that libHaru writes is malformed.
void replaceUnicodeMap(HPDF_Font font)
{
    static const std::string map = identityUnicodeMap();
    if (const auto old = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT))) {
        HPDF_MemStream_FreeData(old->stream);
        HPDF_Stream_WriteStr(old->stream, map.c_str());
        old->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    }
}

} // namespace

HPDF_Font EmbeddedFont::handle()
{
    if (!font && (font = HPDF_GetFont(document, name, "UTF-8")))
        replaceUnicodeMap(font);
    return font;
}

double EmbeddedFont::width(std::wstring_view text)
{
    double total = 0;
    for (const wchar_t character : text) {
        const auto [known, isNew] = widths.try_emplace(character);
        if (isNew)
            known->second = HPDF_Font_GetUnicodeWidth(handle(), drawable(character));
        total += known->second;
    }
    return total / unitsPerEm;
}

/// A font's box reaches up to its tallest glyph. A few very tall ones must not push every line down.
double EmbeddedFont::ascent()
{
    return std::min(HPDF_Font_GetBBox(handle()).top / unitsPerEm, 1.0);
}

double EmbeddedFont::lineHeight()
{
    const HPDF_Box box = HPDF_Font_GetBBox(handle());
    return (box.top - box.bottom) / unitsPerEm;
}

std::string EmbeddedFont::encode(std::wstring_view text)
{
    std::wstring characters{text};
    std::ranges::transform(characters, characters.begin(), drawable);
    return toNarrow(characters);
}
