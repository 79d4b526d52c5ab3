#pragma once

#include "Trelna/core/statements.h"

/// What a search looks for: whole values, never parts of them.
struct SearchColumns {
    std::vector<std::string> asTyped;
    std::vector<std::string> anyCase;     ///< Also in capitals, in small letters, and capitalised.
    std::vector<std::string> capitalised; ///< Also with a capital followed by small letters.
};

/// The rows in which one of the columns holds the text. Callers answer an empty text themselves: it sets no condition.
Where matchingSearch(const std::wstring& text, const SearchColumns& columns);
