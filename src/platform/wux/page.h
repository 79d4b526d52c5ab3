/*
 * Forwards short calls to a wux_raw window, adding the page's name to each of them. Adding,
 * showing and enabling go straight to the window, while values mostly pass through two private
 * templates: get supplies a default and returns the value, and set returns whether the operation
 * succeeded. Both drop the error text, so a caller that needs the reason must call the window
 * itself. The handle keeps no state of the page, so what it reports is asked of the window afresh.
 */
#pragma once

#include "platform/wux/window.h"

namespace libtov::wux {

/// One page of a window: a light handle that need not name a page that exists yet.
///
/// Its members are the window's operations in short. A missing control reads as empty, 0 or false, and setting it
/// does nothing; the operations that can fail for another reason say so.
class Page {
    using Name = const std::wstring&;
    using Path = const std::filesystem::path&;

public:
    // The window is not owned and must outlive the handle. A copy refers to the same page, and
    // making a handle does not add the page.
    Page(wux_raw& window, std::wstring name) : owner{&window}, pageName{std::move(name)} {}

    wux_raw& window() const { return *owner; }
    const std::wstring& name() const { return pageName; }
    Rect area() const { return owner->pageArea(); }

    /// True the first time: then add the controls, and call create.
    bool add(pageProcedure procedure) const { return owner->addPage(pageName, std::move(procedure)); }
    void create() const { owner->createPage(pageName); }
    bool exists() const { return owner->checkPage(pageName); }
    void show() const { owner->showPage(pageName); }
    // Compares names, so two separate handles with the same name give the same answer.
    bool isCurrent() const { return owner->currentPage() == pageName; }
    void leave() const; ///< Shows the previous page, if this is still the current one.

    // The add members pass the record on unchanged. The id that the caller puts in it is the one
    // to give later to members such as setText or enable, together with the same page.
    void addText(const Text& control) const { owner->addText(pageName, control); }
    void addEdit(const Edit& control) const { owner->addEdit(pageName, control); }
    void addButton(const Button& control) const { owner->addButton(pageName, control); }
    void addComboBox(const ComboBox& control) const { owner->addComboBox(pageName, control); }
    void addToggleButton(const ToggleButton& control) const { owner->addToggleButton(pageName, control); }
    void addUpDown(const UpDown& control) const { owner->addUpDown(pageName, control); }
    void addSelector(const Selector& control) const { owner->addSelector(pageName, control); }
    void addDate(const DateBox& control) const { owner->addDate(pageName, control); }
    void addTime(const TimeBox& control) const { owner->addTime(pageName, control); }
    void addStarRating(const StarRating& control) const { owner->addStarRating(pageName, control); }
    void addProgressBar(const Bar& control) const { owner->addProgressBar(pageName, control); }
    void addPasswordStrengthBar(const Bar& control) const { owner->addPasswordStrengthBar(pageName, control); }
    void addHairLine(const Bar& control) const { owner->addHairLine(pageName, control); }
    void addListview(const Listview& control) const { owner->addListview(pageName, control); }
    void addImage(const Image& control) const { owner->addImage(pageName, control); }
    void addPieChart(const PieChart& control) const { owner->addPieChart(pageName, control); }
    void addBarChart(const BarChart& control) const { owner->addBarChart(pageName, control); }
    void addLineChart(const LineChart& control) const { owner->addLineChart(pageName, control); }
    void addRichEdit(const RichEdit& control) const { owner->addRichEdit(pageName, control); }
    void addTabControl(const TabControl& control) const { owner->addTabControl(pageName, control); }
    void addReadingBlock(Rect area) const { owner->addReadingBlock(pageName, area); }
    void addTab(Name caption, Name tooltip = {}) const { owner->addTab(pageName, caption, tooltip); }
    void endTabs() const { owner->endTabs(pageName); }

    void showTab(Name caption) const { owner->showTab(pageName, caption); }
    std::wstring selectedTab() const { return owner->getSelectedTab(pageName); }

    // The members that show, hide and enable return nothing, so a caller cannot tell from them
    // whether the id was found.
    void setVisible(int id, bool visible) const;
    void setVisible(const std::vector<int>& ids, bool visible) const;
    bool visible(int id) const { return owner->controlVisible(pageName, id); }
    void enable(int id, bool enabled = true) const;
    void enable(const std::vector<int>& ids, bool enabled = true) const;
    bool enabled(int id) const { return owner->controlEnabled(pageName, id); }
    void focus(int id) const { owner->focusControl(pageName, id); }

    // Value is deduced from the getter's third parameter, here std::wstring, so a member needs to
    // name no type. The getter must be a const operation with one output.
    std::wstring text(int id) const { return get(&wux_raw::getText, id); }
    void setText(int id, Name text) const { set(&wux_raw::setText, id, text); }
    void setTextColour(int id, Colour colour) const { set(&wux_raw::setTextColour, id, colour); }

    std::wstring editText(int id) const { return get(&wux_raw::getEditText, id); }
    void setEditText(int id, Name text) const { set(&wux_raw::setEditText, id, text); }
    // Starts from -1 in place of 0, so that a missing control can be told from a full edit box,
    // provided the getter leaves the value alone when it fails.
    int editCharsLeft(int id) const { return get(&wux_raw::getEditCharsLeft, id, -1); }

    std::wstring comboText(int id) const { return get(&wux_raw::getComboText, id); }
    void repopulateCombo(int id, const std::vector<std::wstring>& items) const
    {
        set(&wux_raw::repopulateCombo, id, items);
    }
    // Returns the operation's result, unlike setComboText, so the caller can tell whether the
    // selection was made.
    bool selectComboItem(int id, Name text) const { return set(&wux_raw::selectComboItem, id, text); }
    void setComboText(int id, Name text) const { set(&wux_raw::setComboText, id, text); }

    bool toggle(int id) const { return get(&wux_raw::getToggleButton, id); }
    void setToggle(int id, bool on) const { set(&wux_raw::setToggleButton, id, on); }
    int upDown(int id) const { return get(&wux_raw::getUpDown, id); }
    void setUpDown(int id, int value) const { set(&wux_raw::setUpDown, id, value); }
    int selector(int id) const { return get(&wux_raw::getSelector, id); }
    void setSelector(int id, int itemId) const { set(&wux_raw::setSelector, id, itemId); }
    int starRating(int id) const { return get(&wux_raw::getStarRating, id); }
    void setStarRating(int id, int rating) const { set(&wux_raw::setStarRating, id, rating); }

    Date date(int id) const { return get(&wux_raw::getDate, id); }
    // The result matters here: it is false when the window did not take the date, and setTime does
    // the same for a time.
    bool setDate(int id, const Date& date) const { return set(&wux_raw::setDate, id, date); }
    Time time(int id) const { return get(&wux_raw::getTime, id); }
    bool setTime(int id, const Time& time) const { return set(&wux_raw::setTime, id, time); }

    // Without a colour the empty optional is passed on, which leaves the choice of colour to the
    // window.
    void setProgress(int id, double percent, std::optional<Colour> colour = {}) const
    {
        set(&wux_raw::setProgressBar, id, percent, colour);
    }
    void setPasswordStrength(int id, double percent) const { set(&wux_raw::setPasswordStrengthBar, id, percent); }

    // Cannot go through get, because getListview fills two outputs, the columns and the rows; the
    // columns are dropped.
    std::vector<listviewRow> rows(int id) const;
    std::vector<listviewRow> selectedRows(int id) const { return get(&wux_raw::getListviewSelected, id); }
    /// The key column's texts in the selected rows.
    std::vector<std::wstring> selectedKeys(int id) const { return get(&wux_raw::getListviewSelectedKeys, id); }
    // Hands over the complete set of rows, whereas addRow and setCell each pass a single change.
    // fillList ends here too, after building its rows.
    void setRows(int id, const std::vector<listviewRow>& rows) const { set(&wux_raw::repopulateListview, id, rows); }
    /// Takes each row's texts in the order of the columns, less a "#" column, which it numbers from 1.
    void fillList(int id, const std::vector<std::vector<std::wstring>>& texts) const;
    void addRow(int id, const listviewRow& row) const { set(&wux_raw::addListviewRow, id, row); }
    // The window takes the item before the row index, the reverse of the order here.
    void setCell(int id, int rowIndex, const listviewItem& item) const
    {
        set(&wux_raw::updateListViewItem, id, item, rowIndex);
    }
    void removeRow(int id, int rowIndex) const { set(&wux_raw::removeListViewRow, id, rowIndex); }

    // Separate from setPicture by name, so that a number and a file cannot be confused at the
    // call, although both reach changeImage.
    void setIcon(int id, int icon) const;
    bool setPicture(int id, Path file) const;
    void setImageText(int id, Name caption, Name description = {}) const
    {
        set(&wux_raw::changeImageText, id, caption, description);
    }
    void setImageColours(int id, Colour colour, std::optional<Colour> textColour = {}) const
    {
        set(&wux_raw::setImageColors, id, colour, textColour);
    }
    bool saveImage(int id, Path file, imgFormat format, Size limit) const
    {
        // The file, format and limit must stay in this order, since set passes its values on by
        // position.
        return set(&wux_raw::saveImage, id, file, format, limit);
    }

    // The content replaces what the chart showed; there is no member here for changing a single
    // value of it.
    void setPieChart(int id, const PieChartContent& content) const { set(&wux_raw::pieChartReload, id, content); }
    void setBarChart(int id, const BarChartContent& content) const { set(&wux_raw::barChartReload, id, content); }
    void setLineChart(int id, const LineChartContent& content) const { set(&wux_raw::lineChartReload, id, content); }
    void setRichText(int id, const std::string& rtf) const { set(&wux_raw::richEditRTFLoad, id, rtf); }

private:
    // The default argument value-initialises, so text starts empty, numbers at 0 and flags at
    // false. The getter gets this variable by reference, and whatever it holds afterwards is
    // returned, whether or not the getter succeeded.
    template <class Value>
    Value get(bool (wux_raw::*getter)(Name, int, Value&, std::wstring&) const, int id, Value value = {}) const
    {
        std::wstring ignored;
        (owner->*getter)(pageName, id, value, ignored);
        return value;
    }

    // Takes the values by const reference, so an operation that writes into one of them cannot be
    // called this way. The error text is added as the last argument, where these operations expect
    // it. A setter with overloads needs a direct call, since its type could not be deduced.
    template <class Setter, class... Values>
    bool set(Setter setter, int id, const Values&... values) const
    {
        std::wstring ignored;
        return (owner->*setter)(pageName, id, values..., ignored);
    }

    // A pointer in place of a reference keeps the handle assignable; the constructor takes a
    // reference, so it starts out non-null.
    wux_raw* owner;
    std::wstring pageName;
};

} // namespace libtov::wux
