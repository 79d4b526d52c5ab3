#pragma once

#include "platform/resources/icons.h"
#include "platform/system/colour.h"
#include "platform/system/dates.h"
#include "platform/wux/geometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a page says about a control when it adds it. Every record starts with `id`, `rect` and `resize`, goes on with
// the content and ends with the look; what is left out comes from the window's theme. A control that the page never
// addresses needs no id.

namespace libtov::wux {

struct Theme {
    Colour background = 0xFFFFFF;
    Colour accent = 0x8B4F8B;
    Colour hot = 0x00B4FF;
    Colour disabled = 0xF0F0F0;
    Colour text = 0x000000;
    Colour greyText = 0x646464;
    Colour line = 0xC8C8C8;
    std::wstring fontName = L"Segoe UI";
    double fontSize = 9;
};

struct Font {
    double size = 0; ///< In points.
    bool bold = false;
    std::wstring name;
};

enum class textAlignment {
    topLeft,
    topCentre,
    topRight,
    middleLeft,
    middleCentre,
    middleRight,
    bottomLeft,
    bottomCentre,
    bottomRight
};

/// Plain text that wraps where its rectangle has room for more lines. A line of 9 points is 15 pixels high.
struct Text {
    int id = 0;
    Rect rect;
    onResize resize;
    std::wstring text;
    std::wstring tooltip;
    bool link = false; ///< Sends its id when clicked.
    textAlignment alignment = textAlignment::topLeft;
    Font font;
    std::optional<Colour> colour;
    std::optional<Colour> hotColour;
};

/// Sends its id at each change by the user. The limit and the filters hold for what the user types or pastes.
struct Edit {
    int id = 0;
    Rect rect;
    onResize resize;
    std::wstring text;
    std::wstring cue;
    std::wstring tooltip;
    int limit = 0;        ///< In characters; 0 is none.
    std::wstring allowed; ///< Empty allows all.
    std::wstring refused;
    bool password = false;
    bool readOnly = false;
    bool multiLine = false;
    int enterId = 0;       ///< Sent by Enter, in place of the default button's id. Single line only.
    int icon = icon::none; ///< A button at the end of a single line, which sends `iconId`.
    int iconId = 0;
    std::wstring iconTooltip;
    Font font;
};

struct Button {
    int id = 0;
    Rect rect;
    onResize resize;
    std::wstring caption;
    std::wstring tooltip;
    bool isDefault = false; ///< Stands out, and Enter presses it.
    Font font;
};

/// Sends its id with a pointer to the chosen std::wstring.
struct ComboBox {
    int id = 0;
    Rect rect;
    onResize resize;
    std::vector<std::wstring> items;
    std::wstring selected;
    std::wstring tooltip;
    bool editable = false;
    Font font;
};

/// Sends its id with a pointer to the new bool.
struct ToggleButton {
    int id = 0;
    Rect rect;
    onResize resize;
    std::wstring onCaption = L"On";
    std::wstring offCaption = L"Off";
    std::wstring tooltip;
    bool on = false;
    Font font;
};

struct UpDown {
    int id = 0;
    Rect rect;
    onResize resize;
    int minimum = 0;
    int maximum = 100;
    int value = 0;
    std::wstring tooltip;
    Font font;
};

struct selectorItem {
    int id = 0;
    std::wstring label;
};

/// One choice of a few: in a column where the rectangle has 18 pixels for each, else in a row. Sends the item's id.
struct Selector {
    int id = 0;
    Rect rect;
    onResize resize;
    std::vector<selectorItem> items;
    int selected = 0; ///< An item's id; the first item without one.
    std::wstring tooltip;
    Font font;
};

struct Time {
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const Time&) const = default;
};

struct DateBox {
    int id = 0;
    Rect rect;
    onResize resize;
    std::optional<Date> date; ///< Today without one.
    std::wstring tooltip;
    Font font;
};

struct TimeBox {
    int id = 0;
    Rect rect;
    onResize resize;
    std::optional<Time> time; ///< The present minute without one.
    std::wstring tooltip;
    Font font;
};

struct StarRating {
    int id = 0;
    Rect rect;
    onResize resize;
    int rating = 0; ///< 1 to 5; 0 is unrated.
    std::wstring tooltip;
    bool readOnly = false;
    std::optional<Colour> colour;
};

/// A progress bar, a password strength bar or a hair line.
struct Bar {
    int id = 0;
    Rect rect;
    onResize resize;
    std::optional<Colour> colour;
};

/// The value of a progress bar whose task has no known length.
constexpr double busyProgress = -1;

enum class columnType { text = 0, number = 2 };

struct listviewColumn {
    std::wstring caption;
    int width = 100;
    columnType type = columnType::text;
    std::optional<Colour> colour;
};

struct listviewItem {
    std::wstring column;
    std::wstring text;
    std::optional<Colour> colour; ///< In place of the column's.
    int index = -1;               ///< The row, from 0. The list sets it in the rows that it hands out.
};

/// `{{L"#", L"1"}, {L"Term", termId}}`: cells go by their column's caption.
struct listviewRow : std::vector<listviewItem> {
    using vector::vector;

    /// Empty for a column that the row does not have.
    std::wstring text(std::wstring_view column) const;
    int index() const { return empty() ? -1 : front().index; }
};

struct contextMenuItem {
    int id = 0;
    std::wstring label;
    int icon = icon::none;
    bool isDefault = false; ///< Shown in bold.
};

inline const contextMenuItem menuSeparator{-1};

struct listviewEvent {
    bool doubleClick = false; ///< Or Enter. Otherwise the selection has changed.
};

/// Whether the parameter of a list's command tells of a double click.
inline bool isDoubleClick(const void* parameter)
{
    return parameter && static_cast<const listviewEvent*>(parameter)->doubleClick;
}

/// Sends its id with a pointer to a listviewEvent. A menu item is disabled while a control with its id is.
struct Listview {
    int id = 0;
    Rect rect;
    onResize resize;
    std::vector<listviewColumn> columns;
    std::wstring keyColumn;
    std::vector<contextMenuItem> menu;
    std::vector<listviewRow> rows;
    Font font;
};

/// Only the vertical strip of captions; the tabs' controls lie beside it.
struct TabControl {
    int id = 0;
    Rect rect;
    onResize resize;
    Font font;
};

enum class captionPlacement { beside, below };

/// What clicks an image, besides the mouse, while its page is shown: `back` is Alt+Left and the mouse's back button,
/// `refresh` is F5.
enum class imageKey { none, back, refresh };

/// An icon or a picture, with or without a caption. With a tooltip it is a button, and sends its id.
struct Image {
    int id = 0;
    Rect rect;
    onResize resize;
    int icon = icon::none;
    std::wstring caption;
    std::wstring description; ///< In small type under the caption.
    std::wstring tooltip;
    captionPlacement placement = captionPlacement::beside;
    bool tile = false;   ///< A card that is always a button.
    bool border = false; ///< For photos and previews.
    int iconSize = 0;    ///< 0 fits the icon to the rectangle.
    Font font;
    std::optional<Colour> colour; ///< The icon's tint; 0 leaves it untinted.
    std::optional<Colour> hotColour;
    std::optional<Colour> textColour;
    imageKey key = imageKey::none; ///< Only for a button.
};

enum class imgFormat { png, bmp, jpeg };

struct pieChartData {
    int id = 0;
    double value = 0;
    std::wstring label;
    Colour colour = 0;
};

enum class pieChartHover { none, arc, grow, shrinkOthers };

struct PieChartContent {
    std::wstring title;
    std::vector<pieChartData> slices;
    pieChartHover hover = pieChartHover::arc;
    bool doughnut = true;
};

struct PieChart {
    int id = 0;
    Rect rect;
    onResize resize;
    PieChartContent content;
};

struct chartValue {
    int id = 0;
    std::wstring label;
    double value = 0;
};

struct BarChartContent {
    std::wstring title;
    std::wstring xLabel;
    std::wstring yLabel;
    std::vector<chartValue> bars;
    double lowerBound = 0; ///< The bounds hold while auto-scale is off.
    double upperBound = 100;
};

struct BarChart {
    int id = 0;
    Rect rect;
    onResize resize;
    BarChartContent content;
    bool autoScale = true;
    std::optional<Colour> colour;
};

/// One line of a line chart: a point for each value, in the order of the x axis.
struct lineInfo {
    std::wstring name;
    int value = 0; ///< The caller's own.
    std::vector<chartValue> points;
};

struct LineChartContent {
    std::wstring title;
    std::wstring xLabel;
    std::wstring yLabel;
    std::vector<lineInfo> lines;
    double lowerBound = 0; ///< The bounds hold while auto-scale is off.
    double upperBound = 100;
};

/// The lines take the colours in turn; past the last, they get hues of their own and dashes.
struct LineChart {
    int id = 0;
    Rect rect;
    onResize resize;
    LineChartContent content;
    bool autoScale = true;
    std::vector<Colour> colours;
};

/// Rich text, read as RTF. An editable one has a toolbar for bold, italic, underline, lists, alignment and the font
/// size; Ctrl+B, Ctrl+I and Ctrl+U work as in a word processor. Text that the RTF gives no font of its own has
/// `contentFont`, or else `font`, which is also the toolbar's.
struct RichEdit {
    int id = 0;
    Rect rect;
    onResize resize;
    std::string rtf;
    std::wstring tooltip;
    bool editable = false;
    bool border = true;
    Font font;
    std::optional<Font> contentFont;
};

} // namespace libtov::wux
