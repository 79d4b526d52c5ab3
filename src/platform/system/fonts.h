#pragma once

#include <filesystem>
#include <string_view>

/// The installed font that stands for one of the product's font names, in windows and in documents alike.
struct Typeface {
    std::wstring_view productName; ///< "Segoe UI", "Calibri Light", ...
    std::string_view family;       ///< As the font system knows it.
    bool light = false;            ///< Drawn in the family's light weight.
    std::string_view regularFile;
    std::string_view boldFile;

    std::filesystem::path file(bool bold = false) const;
};

/// Null for a name that is not one of the product's.
const Typeface* findTypeface(std::wstring_view productName);
