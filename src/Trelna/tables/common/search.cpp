/*
 * Pairs each searched column with the spellings of the text that its group accepts, and joins all
 * pairs into one condition that any single match meets.
 */
#include "Trelna/tables/common/search.h"

#include "platform/system/text.h"

Where matchingSearch(const std::wstring& text, const SearchColumns& columns)
{
    const std::wstring lower = toLower(text);
    // Only the first letter of the whole text is raised, so "ann LEE" gives "Ann lee"; substr(1)
    // would throw on an empty text.
    const std::wstring capitalised = toUpper(lower.substr(0, 1)) + (lower.empty() ? L"" : lower.substr(1));

    ColumnValues pairs;
    const auto lookFor = [&](const std::vector<std::string>& names, const std::vector<std::wstring>& forms) {
        for (const auto& name : names)
            for (const auto& form : forms)
                pairs.push_back({name, form});
    };
    lookFor(columns.asTyped, {text});
    lookFor(columns.anyCase, {text, toUpper(text), lower, capitalised});
    lookFor(columns.capitalised, {text, capitalised});
    return Where::anyOf(pairs);
}
