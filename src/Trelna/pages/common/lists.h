#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/frame.h"

// Lists of records: their tools, their selection, and acting on several records at once.

/// The "#" column, which `Page::fillList` numbers.
inline const wux::listviewColumn numberColumn{L"#", 44, wux::columnType::number};

struct Tool {
    int id = 0;
    int icon = icon::none;
    std::wstring tooltip;
};

constexpr int toolHeight = 26;

/// Small image buttons in a row that ends at the top right of the area.
void addTools(const wux::Page& page, wux::Rect area, const std::vector<Tool>& tools, wux::onResize resize = {});

/// A list of records in the left column of the area, from below its tools down, and a hair line beside it. Gives the
/// room to the right, for the details of the chosen record.
wux::Rect addRecordList(const wux::Page& page, wux::Rect area, wux::Rect left, wux::Rect tools, wux::Listview list);

/// Changes cells of the rows that have the cell `key`, and keeps the selection.
void updateRow(const wux::Page& page, int listId, const wux::listviewItem& key, const wux::listviewRow& cells);

/// Whether this event of a list opens the selected record: any does, unless the user has asked for double clicks.
bool opensRecord(const wux_raw& window, const void* listEvent);

/// The key of the one selected row of the action's page. With no row there is none; with several, the user also hears
/// "Check to make sure a single <noun> is selected in the list".
std::optional<std::wstring> singleKey(const Action& action, int listId, const std::wstring& noun);

/// The keys of the selected rows. With none the user hears "Check to make sure at least one <noun> is selected ...".
std::vector<std::wstring> someKeys(const Action& action, int listId, const std::wstring& noun);

/// What the user is asked, and told, about an action on one record or on several.
struct BatchTexts {
    Message askOne;
    Message askSeveral;
    Message doneOne;
    Message doneSeveral;
};

/// "Delete Term", "Are you sure you would like to delete the Terms?", "Term Deleted" and so on.
BatchTexts deletionTexts(const std::wstring& singular, const std::wstring& plural);

/// Acts on one record and says whether it changed. It may leave one alone, with or without an error text.
using RecordAction = std::function<bool(const std::wstring& key, std::wstring& error)>;

/// Brings the page up to date. It fails with an error text.
using Refresh = std::function<bool(std::wstring& error)>;

/// What a page tells where records changed and the page could not be brought up to date after them.
enum class RefreshFailure { toldAsFailed, toldAsDone };

/// Asks once, acts on every record, refreshes, and reports: the last error, or else how many records really changed;
/// with `toldAsDone`, a change that was made is told as made where only the refresh failed.
void confirmAndApply(const Action& action, const std::vector<std::wstring>& keys, const BatchTexts& texts,
                     const RecordAction& apply, const Refresh& refresh,
                     RefreshFailure refreshFailure = RefreshFailure::toldAsFailed);
