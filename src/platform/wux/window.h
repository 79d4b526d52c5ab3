#pragma once

#include "platform/wux/controls.h"
#include "platform/wux/dialogs.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace libtov::wux {

class Frame;
class wux_raw;

/// Receives the commands of a page. The parameter is null unless the control's record says otherwise.
using pageProcedure = std::function<void(wux_raw& window, int command, void* parameter)>;

struct WindowParams {
    std::wstring title;      ///< Also the name of the first page.
    pageProcedure procedure; ///< Serves the first page, the common area (page "") and the timers.
    Size size{640, 480};
    Theme theme;
    wux_raw* parent = nullptr;
    void* state = nullptr;
};

enum class captionButton { minimise, maximise, close };

/// A window with its pages, controls, timers and dialogs; see docs/windows.md. For the GUI thread only.
///
/// Controls are named by page and id, and an id that the page lacks is looked up in the common area. A missing control
/// is no fault: accessors then give false and an error text. No setter raises a command. Page code mostly uses the
/// shorter forms of `Page`.
class wux_raw {
    using Name = const std::wstring&;
    using Error = std::wstring&;
    using Path = std::filesystem::path;

public:
    using date = Date;
    using time = Time;
    using onResize = wux::onResize;
    using textAlignment = wux::textAlignment;
    using imgFormat = wux::imgFormat;
    using listviewColumn = wux::listviewColumn;
    using listviewItem = wux::listviewItem;
    using listviewRow = wux::listviewRow;
    using contextMenuItem = wux::contextMenuItem;
    using msgBoxParams = wux::msgBoxParams;
    using notParams = wux::notParams;
    using opensavefileParams = wux::opensavefileParams;

    explicit wux_raw(const WindowParams& params);
    wux_raw(const wux_raw&) = delete;
    wux_raw& operator=(const wux_raw&) = delete;
    ~wux_raw();

    static std::wstring GetVersion(); ///< The toolkit and its version.

    // The window

    /// Sends `startId`, shows the window and runs it until it is closed, then sends `shutdownId`; 0 sends nothing.
    /// A handler may run another window, which is then modal.
    void create(int startId = 0, int shutdownId = 0);
    void close();     ///< Takes effect when the running handler returns. Does nothing while quitting is prevented.
    void closeHard(); ///< Closes even while quitting is prevented.
    void preventQuit();
    void allowQuit();                  ///< Undoes one preventQuit.
    void addToPreventQuitList(int id); ///< That control of the first page or common area is disabled meanwhile.

    void showWindow();
    void hideWindow(); ///< Its open forms and dialogs go with it, and come back with it.
    bool windowVisible() const;
    void maximise();
    bool isMaximised() const;
    void setPosition(int width, int height); ///< Sizes the window and centres it.
    void setXY(int x, int y);                ///< Ignored for a place that is on no screen.
    Rect windowRect() const;                 ///< On the screen, and as it is when not maximised.
    void setMinWidthAndHeight(int width, int height);
    void allowResizing(bool allow = true);
    void setIcons(int icon);

    /// The layer minimises and maximises. Close sends its id, as does the window manager's; with id 0 it closes.
    void addCaptionButton(captionButton button, int id = 0);
    void addCaption(int closeId = 0, int titleId = 0); ///< Logo, title and buttons; call it after allowResizing.
    void excludeFromTitleBar(int id); ///< That control does not drag the window. Buttons and links never do.
    void setStatusBarHeight(int height);

    int getWidth() const;
    int getHeight() const;
    int getTitleBarHeight() const;
    Rect pageArea() const; ///< Between the caption and the status bar.
    double getDPIScale() const;
    void* getHWND() const; ///< The toolkit's widget, as the owner of a dialog.
    const Theme& theme() const;

    template <class State = void>
    State* getState() const
    {
        return static_cast<State*>(state);
    }

    static constexpr Rect posRect(Rect rect, Rect outer, int x, int y)
    {
        return outer.place({rect.width(), rect.height()}, x, y);
    }

    /// Lets a second run of the program bring this window forward. False when another window has the id.
    bool registerInstance(Name instanceId);
    /// False when no window has the id. A hidden window stays hidden, unless it has a tray icon.
    static bool openExistingInstance(Name instanceId);
    /// A click on the icon shows the window. False when the desktop has no tray.
    bool addTrayIcon(Name tooltip, const std::vector<contextMenuItem>& menu = {});

    // Timers repeat until they are stopped. Setting one again restarts it.

    void setTimer(int id, int milliseconds);
    void stopTimer(int id);
    bool timerRunning(int id) const;

    // Dialogs

    int msgBox(const msgBoxParams& params); ///< Gives a msgBoxResult.
    bool messageBoxOpen() const;
    void notX(const notParams& params);
    Path openFile(const opensavefileParams& params);                     ///< Empty when cancelled.
    Path saveFile(const opensavefileParams& params, Name suggestedName); ///< Has one of the types' extensions.

    // Pages

    bool addPage(Name page, pageProcedure procedure); ///< False, and no change, when the page exists.
    void createPage(Name page);                       ///< Ends the adding of its controls.
    void addReadingBlock(Name page, Rect area);       ///< Tab goes through the area before what lies beside it.
    bool checkPage(Name page) const;
    bool showPage(Name page); ///< Goes back to a page that is in the history, and forward to any other.
    std::wstring currentPage() const;
    std::wstring previousPage() const; ///< The first page is its own previous page.

    // Any control. The states are the control's own, whichever page or tab is shown.

    bool showControl(Name page, int id);
    bool hideControl(Name page, int id);
    bool controlVisible(Name page, int id) const;
    bool enableControl(Name page, int id);
    bool disableControl(Name page, int id);
    bool controlEnabled(Name page, int id) const;
    bool focusControl(Name page, int id);

    // Texts and fields

    void addText(Name page, const Text& text);
    bool getText(Name page, int id, std::wstring& text, Error error) const;
    bool setText(Name page, int id, Name text, Error error);
    bool setTextColour(Name page, int id, Colour colour, Error error);

    void addEdit(Name page, const Edit& edit);
    bool getEditText(Name page, int id, std::wstring& text, Error error) const;
    bool setEditText(Name page, int id, Name text, Error error);
    bool getEditCharsLeft(Name page, int id, int& left, Error error) const; ///< -1 without a limit.

    void addComboBox(Name page, const ComboBox& combo);
    bool getComboText(Name page, int id, std::wstring& text, Error error) const;
    bool repopulateCombo(Name page, int id, const std::vector<std::wstring>& items, Error error); ///< None is chosen.
    bool selectComboItem(Name page, int id, Name text, Error error); ///< "" and an unknown text clear the choice.
    bool setComboText(Name page, int id, Name text, Error error);    ///< Any text, in an editable box.

    void addUpDown(Name page, const UpDown& upDown);
    bool getUpDown(Name page, int id, int& value, Error error) const;
    bool setUpDown(Name page, int id, int value, Error error); ///< Clamps.

    void addDate(Name page, const DateBox& box);
    bool getDate(Name page, int id, date& value, Error error) const;
    bool setDate(Name page, int id, const date& value, Error error);

    void addTime(Name page, const TimeBox& box);
    bool getTime(Name page, int id, time& value, Error error) const;
    bool setTime(Name page, int id, const time& value, Error error);

    void addRichEdit(Name page, const RichEdit& richEdit);
    bool richEditRTFGet(Name page, int id, std::string& rtf, Error error) const;
    bool richEditRTFLoad(Name page, int id, const std::string& rtf, Error error);

    // Buttons

    void addButton(Name page, const Button& button);

    void addToggleButton(Name page, const ToggleButton& toggle);
    bool getToggleButton(Name page, int id, bool& on, Error error) const;
    bool setToggleButton(Name page, int id, bool on, Error error);

    void addSelector(Name page, const Selector& selector);
    bool getSelector(Name page, int id, int& itemId, Error error) const;
    bool setSelector(Name page, int id, int itemId, Error error);

    void addStarRating(Name page, const StarRating& stars);
    bool getStarRating(Name page, int id, int& rating, Error error) const;
    bool setStarRating(Name page, int id, int rating, Error error);

    // Tabs: one strip on a page. The controls added after addTab, up to endTabs or createPage, belong to that tab.

    void addTabControl(Name page, const TabControl& tabs);
    void addTab(Name page, Name caption, Name tooltip = {});
    void endTabs(Name page);
    bool showTab(Name page, Name caption);
    std::wstring getSelectedTab(Name page) const;

    // Bars take per cent.

    void addHairLine(Name page, const Bar& line);
    void addProgressBar(Name page, const Bar& bar);
    /// Without a colour the bar has the one that it was added with.
    bool setProgressBar(Name page, int id, double value, std::optional<Colour> colour, Error error);
    void addPasswordStrengthBar(Name page, const Bar& bar);
    bool setPasswordStrengthBar(Name page, int id, double value, Error error);

    // Lists

    void addListview(Name page, const Listview& list);
    bool getListview(Name page, int id, std::vector<listviewColumn>& columns, std::vector<listviewRow>& rows,
                     Error error) const;
    bool getListviewColumns(Name page, int id, std::vector<listviewColumn>& columns, Error error) const;
    bool getListviewSelected(Name page, int id, std::vector<listviewRow>& rows, Error error) const;
    bool getListviewSelectedKeys(Name page, int id, std::vector<std::wstring>& keys, Error error) const;
    bool repopulateListview(Name page, int id, const std::vector<listviewRow>& rows, Error error);
    bool addListviewRow(Name page, int id, const listviewRow& row, Error error);
    bool updateListViewItem(Name page, int id, const listviewItem& item, int rowIndex, Error error);
    bool removeListViewRow(Name page, int id, int rowIndex, Error error);

    // Images

    void addImage(Name page, const Image& image);
    bool changeImage(Name page, int id, int icon, Error error);
    /// Reads the file at once, whatever its name. A file that is no picture leaves the control empty.
    bool changeImage(Name page, int id, const Path& file, Error error);
    bool changeImageText(Name page, int id, Name caption, Name description, Error error);
    bool setImageColors(Name page, int id, Colour colour, std::optional<Colour> textColour, Error error);
    bool updateImage(Name page, int id, Error error); ///< Repaints it; the changes above do so already.
    /// Writes the picture, shrunk to fit the size. Without a picture (an icon is none) the file is empty.
    bool saveImage(Name page, int id, const Path& file, imgFormat format, Size limit, Error error) const;
    /// Writes a copy that fits the limit. A target that is the source itself gets the format's extension appended.
    static bool resizeImage(Path source, imgFormat format, Path& target, Size limit, Size& size, Error error);

    // Charts

    void addPieChart(Name page, const PieChart& chart);
    bool pieChartReload(Name page, int id, const PieChartContent& content, Error error);

    void addBarChart(Name page, const BarChart& chart);
    bool barChartReload(Name page, int id, const BarChartContent& content, Error error);
    bool barChartScaleGet(Name page, int id, bool& autoScale, Error error) const;
    bool barChartScaleSet(Name page, int id, bool autoScale, Error error);
    bool barChartNameGet(Name page, int id, std::wstring& title, Error error) const;
    bool barChartSave(Name page, int id, const Path& file, imgFormat format, Error error) const;

    void addLineChart(Name page, const LineChart& chart);
    bool lineChartReload(Name page, int id, const LineChartContent& content, Error error);
    bool lineChartScaleGet(Name page, int id, bool& autoScale, Error error) const;
    bool lineChartScaleSet(Name page, int id, bool autoScale, Error error);
    bool lineChartNameGet(Name page, int id, std::wstring& title, Error error) const;
    bool lineChartSave(Name page, int id, const Path& file, imgFormat format, Error error) const;

private:
    void* state;
    std::unique_ptr<Frame> frame;
};

/// By the file's extension; PNG for an unknown one.
imgFormat imgFormatOf(const std::filesystem::path& file);

} // namespace libtov::wux

using libtov::wux::pageProcedure;
using libtov::wux::wux_raw;
