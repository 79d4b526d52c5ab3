#pragma once

#include "Trelna/pages/common/lists.h"

/// A page on which the user looks through records, with the details of one beside the list, and selects from them.
struct Picker {
    static constexpr int listId = 10;
    static constexpr int firstDetailId = 100;

    using Command = void (*)(const wux::Page& page);

    std::wstring pageName;
    PageHeader header;
    std::wstring heading;                     ///< Above the list; may be empty.
    std::wstring noun;                        ///< For the menu: "View <noun>", "Select <noun>".
    std::vector<wux::listviewColumn> columns; ///< After "#". The last holds the key.
    bool selectsSeveral = false;              ///< Then marking a second row is no attempt to view it.

    void (*addDetails)(const wux::Page& page, wux::Rect area);
    Command hideDetails;
    Command view;
    Command select;
    int analyticsId;
    Command viewAnalytics;

    /// Shows the page with these rows, and without details.
    void open(const wux::Page& opener, const std::vector<std::vector<std::wstring>>& rows) const;

    /// Ends a selection.
    static void returnToOpener(const wux::Page& page);
};

/// Reads the record of a picker's one selected row afresh.
template <class Record>
std::optional<Record> readSelectedRecord(const Action& action, const std::wstring& noun,
                                         bool (*read)(const std::wstring& key, Record&, std::wstring& error))
{
    const auto key = singleKey(action, Picker::listId, noun);
    if (!key)
        return std::nullopt;
    Record record;
    if (std::wstring error; !read(*key, record, error))
        return action.refuse(error);
    return record;
}
