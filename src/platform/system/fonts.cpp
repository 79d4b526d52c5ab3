/*
 * Looks a product font name up in a constant table and builds the path of the regular or bold file
 * that stands in for it.
 */
#include "platform/system/fonts.h"

#include <algorithm>

namespace {

// The table has no light Carlito files, so Calibri Light shares Calibri's and is not marked light.
constexpr Typeface typefaces[] = {
    {L"Segoe UI", "Open Sans", false, "open-sans/OpenSans-Regular.ttf", "open-sans/OpenSans-Bold.ttf"},
    {L"Segoe UI Light", "Open Sans", true, "open-sans/OpenSans-Light.ttf", "open-sans/OpenSans-Semibold.ttf"},
    {L"Calibri", "Carlito", false, "crosextra/Carlito-Regular.ttf", "crosextra/Carlito-Bold.ttf"},
    {L"Calibri Light", "Carlito", false, "crosextra/Carlito-Regular.ttf", "crosextra/Carlito-Bold.ttf"},
    {L"Consolas", "DejaVu Sans Mono", false, "dejavu/DejaVuSansMono.ttf", "dejavu/DejaVuSansMono-Bold.ttf"},
    {L"Quorin Dingbats", "DejaVu Sans", false, "dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans-Bold.ttf"},
};

} // namespace

std::filesystem::path Typeface::file(bool bold) const
{
    return std::filesystem::path{"/usr/share/fonts/truetype"} / (bold ? boldFile : regularFile);
}

const Typeface* findTypeface(std::wstring_view productName)
{
    // The match is exact, so "calibri" finds nothing.
    const auto found = std::ranges::find(typefaces, productName, &Typeface::productName);
    return found == std::end(typefaces) ? nullptr : found;
}
