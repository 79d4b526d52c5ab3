/*
 * Plays the user of the program under test: an action finds its widget through the screen
 * functions, sends it mouse or key events, and ends in acted(), which gives the program turns
 * until it is idle. Questions read the widgets between those turns, while the program stands
 * still. What cannot be found or reached ends in a DriverError that describes the screen. The
 * session holds what must outlast a single call, such as the last message, the notifications and
 * the opened files.
 */
#include "support/windows/window_driver.h"

#include "platform/system/text.h"
#include "platform/wux/qt/application.h"
#include "support/windows/screen.h"
#include "support/windows/session.h"

#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <iostream>

using namespace std::chrono_literals;
using screen::find;
using screen::giveUp;
using screen::is;

namespace {

bool isAnything(QWidget&)
{
    return true;
}

// A widget that takes the focus counts as well as a button, which lets click() reach fields and
// lists but passes over plain labels.
bool isClickable(QWidget& widget)
{
    return is<QAbstractButton>(widget) || widget.focusPolicy() != Qt::NoFocus;
}

// Spin boxes include the date and time fields. A rich text counts only while it can be edited, as
// it may serve for mere display.
bool isTextField(QWidget& widget)
{
    const auto* combo = qobject_cast<QComboBox*>(&widget);
    const auto* richText = qobject_cast<QTextEdit*>(&widget);
    return is<QLineEdit>(widget) || is<QPlainTextEdit>(widget) || is<QAbstractSpinBox>(widget) ||
           (combo && combo->isEditable()) || (richText && !richText->isReadOnly());
}

// A widget without this property yields an empty value, which reads as false.
bool isToggle(QWidget& widget)
{
    return widget.property("checkable").toBool();
}

/// Without a window manager nobody hands the focus back when a dialog closes.
QWindow* activate(QWidget& widget)
{
    QWidget* window = widget.window();
    // A popup gets its input without being the active window, so it is left alone.
    if (!window->isActiveWindow() && window->windowType() != Qt::Popup) {
        window->activateWindow();
        // The activation takes effect only once its events are processed, and keys sent earlier
        // could miss the window.
        QCoreApplication::processEvents();
    }
    return window->windowHandle();
}

/// The point in the widget's window, once it is certain that a click there would reach the widget.
QPoint aimAt(QWidget& widget, QPoint point, const std::string& name)
{
    if (!widget.isEnabled())
        giveUp('"' + name + "\" is disabled.");
    const QPoint inWindow = widget.mapTo(widget.window(), point);
    // The widget hit may be a part inside the one meant, so an ancestor is enough. Outside the
    // window childAt() finds nothing, which fails as well. A window itself is exempt, because
    // childAt() returns only children.
    if (!widget.isWindow() && !widget.isAncestorOf(widget.window()->childAt(inWindow)))
        giveUp('"' + name + "\" is covered, or outside the window.");
    return inWindow;
}

// The event goes to the window and not straight to the widget, so Qt delivers it as it would a
// real click. It does not let the program settle; that is left to the caller.
void clickAt(QWidget& widget, QPoint point, const std::string& name, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(activate(widget), button, modifiers, aimAt(widget, point, name));
}

// Aims at the left end, because a check box or radio button can be much wider than its text and
// ignores clicks in the empty part. Eight pixels in, or the middle if it is narrower than 16: a
// width of 10 gives 5.
void clickStart(QWidget& widget, const std::string& name)
{
    clickAt(widget, {std::min(8, widget.width() / 2), widget.height() / 2}, name);
}

// Aims eight pixels from the right edge, where the arrow that drops down a list or calendar is
// drawn.
void clickArrow(QWidget& field, const std::string& name)
{
    clickAt(field, {field.width() - 8, field.height() / 2}, name);
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(activate(screen::front()), key, modifiers);
}

// The front is looked up again for each character, since the one before may have opened or closed
// something. A line break is sent as the Return key, so in a dialog it can press the default
// button.
void typeCharacters(const std::string& text)
{
    for (const wchar_t character : toWide(text)) {
        if (character == L'\n')
            pressKey(Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, activate(screen::front()), Qt::Key_unknown,
                                QString::fromWCharArray(&character, 1), {});
    }
}

// Leaves the old text selected, so that whatever comes next replaces it.
void selectAllIn(const Target& field)
{
    clickStart(find(field, "text field", isTextField), field.name);
    pressKey(Qt::Key_A, Qt::ControlModifier);
}

// Null means that no menu is open, and the caller may look among the widgets instead. An open menu
// without the item gives up, because it would take the click anyway.
QAction* menuItem(const Target& item)
{
    const auto* menu = qobject_cast<QMenu*>(screen::frontOrNull());
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (screen::plain(action->text()) == item.name)
            return action;
    giveUp("The menu has no item \"" + item.name + "\".");
}

struct RowOnScreen {
    // The list's viewport, which receives the clicks on rows; the point is in its coordinates.
    QWidget& area;
    QPoint point;
};

// An unnamed list is found by the row it holds, so the row must occur in only one of the lists in
// front.
RowOnScreen scrollTo(const Target& row, const Target& listName)
{
    QTreeView& list = screen::findList(listName, " with a row \"" + row.name + '"',
                                       [&](QTreeView& view) { return screen::rowOf(view, row) >= 0; });
    const QModelIndex index = list.model()->index(screen::rowOf(list, row), 0);
    // Must come before visualRect(), which gives the place of the row as the list is scrolled at
    // that moment.
    list.scrollTo(index);
    return {*list.viewport(), {10, list.visualRect(index).center().y()}};
}

void clickRow(const Target& row, const Target& list, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
{
    const auto [area, point] = scrollTo(row, list);
    clickAt(area, point, row.name, button, modifiers);
}

// Looks only at the very front: a message box with a menu open over it does not count.
template <class Kind>
Kind& inFront(const char* kind)
{
    auto* widget = qobject_cast<Kind*>(screen::frontOrNull());
    if (!widget)
        giveUp("No " + std::string{kind} + " is open.");
    return *widget;
}

QLineEdit& fileNameField()
{
    return *inFront<QFileDialog>("file dialog").findChild<QLineEdit*>("fileNameEdit");
}

} // namespace

WindowDriver::WindowDriver()
{
    // Must come before the session, whose constructor already puts an event filter on the
    // application.
    wux::application();
    session = std::make_unique<Session>();
}

// A destructor must not let an exception out. The reason is printed first, as the abort would
// otherwise hide it.
WindowDriver::~WindowDriver()
{
    try {
        stop();
    } catch (const std::exception& failure) {
        std::cerr << "The program failed as it ended: " << failure.what() << '\n';
        std::abort();
    }
}

// Ends a program that still runs, and returns when the new one is idle for the first time.
WindowDriver& WindowDriver::start(std::function<void()> program)
{
    session->start(std::move(program));
    return *this;
}

void WindowDriver::stop()
{
    session->stop();
}

bool WindowDriver::running() const
{
    return session->running();
}

// The remembered message belongs to the time before the action, so it is dropped before the
// program can show a new one.
WindowDriver& WindowDriver::acted()
{
    session->message.reset();
    session->settle();
    return *this;
}

// A DriverError from the condition means "not yet", so it may ask about a window that is still to
// open. The condition is tested before the end of the program is, so it may also come true with
// the program's last step.
WindowDriver& WindowDriver::waitUntil(const std::function<bool()>& condition, const std::string& what)
{
    const auto holds = [&] {
        try {
            return condition();
        } catch (const DriverError&) {
            return false;
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!holds()) {
        if (!running() || std::chrono::steady_clock::now() > deadline)
            giveUp("Waited in vain for " + what + (running() ? "." : "; the program has ended."));
        session->settle(5ms);
    }
    return *this;
}

WindowDriver& WindowDriver::waitFor(const std::string& text)
{
    return waitUntil([&] { return shows(text); }, '"' + text + '"');
}

// While hurrying, settle() returns as soon as a handler waits, even if the program is busy.
// Settling after the switch back lets it finish what was left. The last message stays, unlike
// after an action.
WindowDriver& WindowDriver::hurry(bool on)
{
    session->hurrying = on;
    session->settle();
    return *this;
}

// Moves the last input into the past instead of sleeping, then fires the active timers that would
// have run out. Each fires once, however often its interval fits: ten minutes away fire a
// one-minute timer a single time, and a timer of fifteen minutes not at all.
WindowDriver& WindowDriver::stayAway(std::chrono::milliseconds time)
{
    wux::application().lastInput -= time;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (const auto* window = dynamic_cast<wux::Frame*>(widget))
            for (const auto& [id, timer] : window->timers)
                if (timer->isActive() && timer->intervalAsDuration() <= time)
                    QMetaObject::invokeMethod(timer, "timeout");
    return acted();
}

WindowDriver& WindowDriver::click(const Target& control)
{
    if (QAction* item = menuItem(control)) {
        auto& menu = inFront<QMenu>("menu");
        // Asks enabled() and not the item itself, because that brings the menu up to date first.
        if (!enabled(control))
            giveUp('"' + control.name + "\" is disabled.");
        clickAt(menu, menu.actionGeometry(item).center(), control.name);
    } else {
        QWidget& widget = find(control, "button", isClickable);
        widget.inherits("QRadioButton") ? clickStart(widget, control.name)
                                        : clickAt(widget, widget.rect().center(), control.name);
    }
    return acted();
}

// The Backspace empties the field by itself, so an empty text clears it.
WindowDriver& WindowDriver::type(const Target& field, const std::string& text)
{
    selectAllIn(field);
    pressKey(Qt::Key_Backspace);
    return typeKeys(text);
}

// Line breaks arrive as text here, not as presses of Return. The clipboard keeps the text
// afterwards.
WindowDriver& WindowDriver::paste(const Target& field, const std::string& text)
{
    selectAllIn(field);
    QApplication::clipboard()->setText(QString::fromStdString(text));
    return press("Ctrl+V");
}

WindowDriver& WindowDriver::typeKeys(const std::string& text)
{
    typeCharacters(text);
    return acted();
}

WindowDriver& WindowDriver::press(const std::string& key)
{
    const QKeySequence keys{QString::fromStdString(key)};
    // Exactly one combination is allowed: "Ctrl+V" passes, while an empty text or a sequence such
    // as "Ctrl+K, Ctrl+C" is refused.
    if (keys.count() != 1 || keys[0].key() == Qt::Key_unknown)
        giveUp("There is no key \"" + key + "\".");
    pressKey(keys[0].key(), keys[0].keyboardModifiers());
    return acted();
}

WindowDriver& WindowDriver::pressMouseBack()
{
    QWidget& window = screen::front();
    QTest::mouseClick(activate(window), Qt::BackButton, {}, window.rect().center());
    return acted();
}

WindowDriver& WindowDriver::choose(const Target& combo, const std::string& item)
{
    auto& box = find<QComboBox>(combo, "combo box");
    const int index = box.findText(QString::fromStdString(item));
    if (index < 0)
        giveUp('"' + combo.name + "\" does not offer \"" + item + "\", only: " + join(choices(combo), ", "));
    // A real click opens the list, so a disabled or covered box fails here. Return then confirms
    // the row, and the program hears of the choice as it would from a user.
    clickArrow(box, combo.name);
    box.view()->setCurrentIndex(box.model()->index(index, 0));
    QTest::keyClick(box.view(), Qt::Key_Return);
    return acted();
}

// Clicks only when the state differs, but settles and drops the last message in either case.
WindowDriver& WindowDriver::toggle(const Target& toggle, bool on)
{
    if (isOn(toggle) != on)
        clickStart(find(toggle, "toggle", isToggle), toggle.name);
    return acted();
}

WindowDriver& WindowDriver::pickDate(const Target& field, const Date& date)
{
    auto& box = find<QDateEdit>(field, "date field");
    clickArrow(box, field.name);
    box.calendarWidget()->setSelectedDate({date.year, date.month, date.day});
    // The calendar's inner table handles the keys; Return there takes the date over and closes the
    // calendar.
    QTest::keyClick(box.calendarWidget()->findChild<QAbstractItemView*>(), Qt::Key_Return);
    return acted();
}

WindowDriver& WindowDriver::pickTime(const Target& field, int hour, int minute)
{
    auto& box = find<QTimeEdit>(field, "time field");
    clickStart(box, field.name);
    for (const auto& [section, value] : {std::pair{QTimeEdit::HourSection, hour}, {QTimeEdit::MinuteSection, minute}}) {
        box.setSelectedSection(section);
        // Two digits fill a section completely: 7 is typed as "07", so the field does not wait for
        // another digit.
        typeCharacters((value < 10 ? "0" : "") + std::to_string(value));
    }
    // Losing the focus ends the editing, which is when some programs take the value over.
    box.clearFocus();
    return acted();
}

// The click gives the stars the focus and may already set a rating; the digit key then decides.
// The rating must therefore be a single digit.
WindowDriver& WindowDriver::rate(const Target& stars, int rating)
{
    QWidget& widget = find(stars, "star rating", isClickable);
    clickStart(widget, stars.name);
    return press(std::to_string(rating));
}

WindowDriver& WindowDriver::select(const Target& row, const Target& list)
{
    clickRow(row, list, Qt::LeftButton);
    return acted();
}

WindowDriver& WindowDriver::selectRows(const Texts& rows, const Target& list)
{
    // The first click replaces the old selection and the others add to it with Ctrl. The first is
    // told by its address, so a name given twice is clicked again with Ctrl, which deselects the
    // row. The program settles only after the last click.
    for (const std::string& row : rows)
        clickRow(row, list, Qt::LeftButton, &row == &rows.front() ? Qt::NoModifier : Qt::ControlModifier);
    return acted();
}

WindowDriver& WindowDriver::doubleClick(const Target& row, const Target& list)
{
    const auto [area, point] = scrollTo(row, list);
    QTest::mouseDClick(activate(area), Qt::LeftButton, {}, aimAt(area, point, row.name));
    return acted();
}

WindowDriver& WindowDriver::rightClick(const Target& row, const Target& list)
{
    clickRow(row, list, Qt::RightButton);
    return acted();
}

WindowDriver& WindowDriver::chooseFile(const std::filesystem::path& file)
{
    // Set directly, without typing, so no completion list opens in front of the dialog.
    fileNameField().setText(wux::toQt(file));
    // In the program's turn, because the dialog may go on to ask a question.
    QMetaObject::invokeMethod(screen::frontOrNull(), "accept", Qt::QueuedConnection);
    return acted();
}

WindowDriver& WindowDriver::resize(int width, int height)
{
    screen::frame().resize(width, height);
    return acted();
}

// Closes whatever is in front, so an open menu or dialog goes before the window.
WindowDriver& WindowDriver::closeWindow()
{
    screen::front().close();
    return acted();
}

// A box with only an OK button is closed on reading, and its text is remembered, so a test can ask
// again until its next action. A box with other buttons stays open for the test to answer. An open
// box goes before a remembered message.
WindowDriver::Message WindowDriver::lastMessage()
{
    if (!messageOpen() && session->message)
        return *session->message;
    auto& box = inFront<QMessageBox>("message box");
    // Copied before the click, which may destroy the box.
    const Message shown{box.windowTitle().toStdString(), box.text().toStdString()};
    if (box.standardButtons() == QMessageBox::Ok)
        click("OK");
    // Must follow the click, since that ends in acted() and clears the message.
    session->message = shown;
    return shown;
}

bool WindowDriver::messageOpen() const
{
    return qobject_cast<QMessageBox*>(screen::frontOrNull());
}

const std::vector<WindowDriver::Message>& WindowDriver::notifications() const
{
    return session->notifications;
}

const WindowDriver::Texts& WindowDriver::opened() const
{
    return session->opened;
}

WindowDriver& WindowDriver::uninstallPrograms()
{
    session->uninstallPrograms();
    return *this;
}

std::string WindowDriver::suggestedFile() const
{
    return fileNameField().text().toStdString();
}

std::string WindowDriver::clipboard() const
{
    return QApplication::clipboard()->text().toStdString();
}

std::string WindowDriver::title() const
{
    return screen::front().windowTitle().toStdString();
}

wux_raw& WindowDriver::window() const
{
    return screen::frame().owner;
}

std::string WindowDriver::page() const
{
    return toNarrow(screen::frame().currentPage().name);
}

bool WindowDriver::shows(const std::string& text) const
{
    return screen::shows(text);
}

// The name of a label leads to the field beside it, so this reads the field's content and not the
// label.
std::string WindowDriver::text(const Target& control) const
{
    return screen::readingOf(find(control, "control", isAnything));
}

bool WindowDriver::enabled(const Target& control) const
{
    const QAction* item = menuItem(control);
    if (!item)
        return find(control, "control", isAnything).isEnabled();
    inFront<QMenu>("menu").aboutToShow(); // Brings the items up to date without waiting for the menu's timer.
    return item->isEnabled();
}

// A combo box or spin box may hand the focus to a field inside it, which counts as its own.
bool WindowDriver::focused(const Target& control) const
{
    return find(control, "control", isAnything).isAncestorOf(screen::front().focusWidget());
}

bool WindowDriver::isOn(const Target& toggle) const
{
    return find(toggle, "toggle", isToggle).property("checked").toBool();
}

WindowDriver::Texts WindowDriver::choices(const Target& combo) const
{
    const auto& box = find<QComboBox>(combo, "combo box");
    Texts items;
    for (int index = 0; index < box.count(); ++index)
        items.push_back(box.itemText(index).toStdString());
    return items;
}

// Empty when no menu is open, where other questions would give up. Disabled items are included.
WindowDriver::Texts WindowDriver::menuItems() const
{
    Texts items;
    if (const auto* menu = qobject_cast<QMenu*>(screen::frontOrNull()))
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                items.push_back(screen::plain(action->text()));
    return items;
}

std::vector<WindowDriver::Texts> WindowDriver::rows(const Target& list) const
{
    const QTreeView& view = screen::findList(list, "", isAnything);
    std::vector<Texts> rows;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        rows.push_back(screen::cellsOf(view, row));
    return rows;
}

// The caption also picks the list if none is named. Only a list with that column passes the
// filter, so the column number is never -1 below.
WindowDriver::Texts WindowDriver::column(const std::string& caption, const Target& list) const
{
    const QTreeView& view = screen::findList(list, " with a column \"" + caption + '"',
                                             [&](QTreeView& any) { return screen::columnOf(any, caption) >= 0; });
    const int column = screen::columnOf(view, caption);
    Texts cells;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        cells.push_back(screen::cellsOf(view, row)[column]);
    return cells;
}

std::string WindowDriver::screen() const
{
    return screen::describe();
}

WindowDriver::Texts WindowDriver::layoutProblems() const
{
    return screen::layoutProblems();
}

WindowDriver& WindowDriver::screenshot(const std::filesystem::path& png)
{
    if (!screen::picture().save(wux::toQt(png), "PNG"))
        throw DriverError{"Cannot write " + png.string()};
    return *this;
}
