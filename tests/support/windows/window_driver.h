#pragma once

#include "platform/system/dates.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace libtov::wux {
class wux_raw;
}

/// A step could not be taken. The text says why, and what was on the screen.
struct DriverError : std::runtime_error {
    using runtime_error::runtime_error;
};

/// A visible control, as a person names it: by its caption or cue, by the label above or before it, or by its tooltip;
/// a list also by the caption of a column. Where several have the name, `{"Name", 1}` is the second in reading order.
struct Target {
    Target(const char* name = "", int index = -1) : name{name}, index{index} {}
    Target(std::string name, int index = -1) : name{std::move(name)}, index{index} {}

    std::string name;
    int index;
    int id = 0;
};

/// For the few controls that nothing names, such as a photo or a progress bar.
inline Target byId(int id)
{
    Target target{"id " + std::to_string(id)};
    target.id = id;
    return target;
}

/// Uses a program through its windows, with real mouse and key events. Texts are UTF-8.
///
/// The program runs on the caller's thread but on a stack of its own, and only while a step waits for it. A step
/// returns when the program is idle: no handler is running or due, or it is waiting for the answer to a dialog. Between
/// steps the program stands still, so the caller may read its state freely. One program runs at a time.
class WindowDriver {
public:
    using Texts = std::vector<std::string>;

    struct Message {
        std::string title;
        std::string text;
    };

    WindowDriver();
    ~WindowDriver(); ///< Stops the program; call stop earlier if what the program uses goes first.

    // The program

    WindowDriver& start(std::function<void()> program);
    void stop(); ///< Closes every window without a question, and lets the program end.
    bool running() const;

    /// Lets the program run until the condition holds. A DriverError from the condition counts as "not yet".
    WindowDriver& waitUntil(const std::function<bool()>& condition, const std::string& what = "the condition");
    WindowDriver& waitFor(const std::string& text); ///< Until `shows`.
    /// While on, steps return even though a handler is waiting in keep_alive. Turning it off waits for the handlers.
    WindowDriver& hurry(bool on = true);
    /// As if that long had passed without input: the idle time grows, and each timer that would be due ticks once.
    WindowDriver& stayAway(std::chrono::milliseconds time);

    // Acting

    /// A button, tile, link, tab, toggle or selector item; an item of the open menu; a button of the open dialog.
    WindowDriver& click(const Target& control);
    WindowDriver& type(const Target& field, const std::string& text); ///< Replaces what the field holds.
    WindowDriver& paste(const Target& field, const std::string& text);
    WindowDriver& typeKeys(const std::string& text); ///< Into whatever has the focus.
    WindowDriver& press(const std::string& key);     ///< "Enter", "Tab", "Shift+Tab", "Esc", "Down", ...
    WindowDriver& pressMouseBack();                  ///< The mouse's back button, over the window in front.
    WindowDriver& choose(const Target& combo, const std::string& item);
    WindowDriver& toggle(const Target& toggle, bool on);
    WindowDriver& pickDate(const Target& field, const Date& date);
    WindowDriver& pickTime(const Target& field, int hour, int minute);
    WindowDriver& rate(const Target& stars, int rating);

    // A row is named by the text of any of its cells. The list needs naming only if another has such a row too.

    WindowDriver& select(const Target& row, const Target& list = {});
    WindowDriver& selectRows(const Texts& rows, const Target& list = {});
    WindowDriver& doubleClick(const Target& row, const Target& list = {});
    WindowDriver& rightClick(const Target& row, const Target& list = {}); ///< Then click an item of the menu.

    WindowDriver& chooseFile(const std::filesystem::path& file); ///< Answers the open file dialog.
    WindowDriver& resize(int width, int height);
    WindowDriver& closeWindow(); ///< As the window manager does.

    // Looking

    /// The message box that the last action brought up. One that only has OK is dismissed; a question stays, for
    /// `click("Yes")` or `click("No")`. Asking again gives the same message, unless another has followed it.
    Message lastMessage();
    bool messageOpen() const;
    const std::vector<Message>& notifications() const; ///< All since the start, oldest first.
    const Texts& opened() const;                       ///< The files and addresses handed to the desktop.
    /// The desktop has a program for every file that the tests open, until this takes them all away.
    WindowDriver& uninstallPrograms();
    std::string suggestedFile() const; ///< The name in the open file dialog.
    std::string clipboard() const;

    std::string title() const; ///< Of the window or dialog in front.
    std::string page() const;
    libtov::wux::wux_raw& window() const; ///< The one in front, for a test that stands in for a page.
    /// Whether a control, cell or dialog in front has exactly this text or tooltip.
    bool shows(const std::string& text) const;
    /// What a field holds, or the text that a label stands for. Dates read "05-Mar-2026", bars and stars as a number.
    std::string text(const Target& control) const;
    bool enabled(const Target& control) const;
    bool focused(const Target& control) const;
    bool isOn(const Target& toggle) const; ///< Also for a tab or a selector item.
    Texts choices(const Target& combo) const;
    Texts menuItems() const;
    std::vector<Texts> rows(const Target& list = {}) const;
    Texts column(const std::string& caption, const Target& list = {}) const;

    std::string screen() const; ///< Everything in front, one line for each control.
    /// Texts without room, controls on top of each other, and controls outside the window, on the visible page.
    Texts layoutProblems() const;
    WindowDriver& screenshot(const std::filesystem::path& png);

private:
    class Session;

    /// Waits for the program after an action.
    WindowDriver& acted();

    std::unique_ptr<Session> session;
};
