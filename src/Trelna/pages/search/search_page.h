#pragma once

#include "platform/wux/window.h"

struct SearchResults {
    std::wstring text;                            ///< What was looked for.
    std::vector<std::vector<std::wstring>> found; ///< "Unique ID" and "Type" of each record.
    std::wstring error;                           ///< Why some records may be missing.
};

/// Courses, students, instructors and classes, in this order.
SearchResults searchDatabase(const std::wstring& text);

/// Shows the "Search" page, and then the error if there is one.
void showSearchResults(wux_raw& window, const SearchResults& results);
