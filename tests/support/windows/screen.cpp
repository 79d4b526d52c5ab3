/*
 * Reads the widgets in front into a flat list of things with captions and tooltips, and answers
 * from it what the screen shows and which widget a name means. frontOrNull() decides what is in
 * front; find() ranks the matches for a target, findList() seeks lists, and describe() puts the
 * same things into words for error messages. The list is built anew for each question and holds
 * bare pointers, so it must not be kept while the program runs on. layoutProblems() and picture()
 * work on the frame itself.
 */
#include "support/windows/screen.h"

#include "platform/system/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <algorithm>

namespace screen {

namespace {

using wux::Control;

/// A control, or a button inside a control or a dialog.
struct Thing {
    QWidget* widget;
    // Null for buttons inside a control and for whatever stands in a dialog.
    Control* control;
    std::string caption;
    std::string tooltip;
    // Set when the control's page has an empty name; a button takes it over from the control that
    // holds it.
    bool common = false;

    bool isLabel() const { return control && control->isLabel(); }
};

// Tooltips may be rich text, so they are reduced to the words a person reads before anything is
// compared with them.
void addButtonsIn(const QWidget& parent, std::vector<Thing>& things, bool common)
{
    for (auto* button : parent.findChildren<QAbstractButton*>()) {
        const QString tooltip = QTextDocumentFragment::fromHtml(button->toolTip()).toPlainText();
        // findChildren() also descends into child windows, such as an open dialog, whose buttons
        // do not belong to this one.
        if (button->isVisible() && button->window() == parent.window())
            things.push_back({button, nullptr, plain(button->text()), tooltip.toStdString(), common});
    }
}

// In a frame, a control comes before its own buttons; in a dialog, the labels come before the
// buttons. This order decides which widget an index means. The result is empty when nothing is
// shown.
std::vector<Thing> thingsInFront()
{
    std::vector<Thing> things;
    QWidget* top = frontOrNull();
    if (auto* window = dynamic_cast<wux::Frame*>(top)) {
        for (Control* control : window->visibleControls()) {
            const bool common = control->page->name.empty();
            things.push_back({&control->widget(), control, control->caption().toStdString(),
                              control->tooltip.toStdString(), common});
            addButtonsIn(control->widget(), things, common);
        }
    } else if (top) {
        for (auto* label : top->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                things.push_back({label, nullptr, label->text().toStdString()});
        addButtonsIn(*top, things, false);
    }
    return things;
}

bool looksAlike(const QWidget& a, const QWidget& b)
{
    return a.font() == b.font() && a.palette().color(a.foregroundRole()) == b.palette().color(b.foregroundRole());
}

// Finds the nearest control that passes the filter, or null. A control that looks like the label
// itself is probably another label, so it counts as 1000 further off: at distance 10 it counts as
// 1010 and loses to a field at 300, but still wins when nothing else is near.
QWidget* labelledBy(const Thing& label, const std::vector<Thing>& things, const Filter& filter)
{
    constexpr int probablyAnotherLabel = 1000;
    QWidget* nearest = nullptr;
    int least = INT_MAX;
    for (const Thing& thing : things) {
        const QRect place = thing.widget->geometry();
        // Anything two pixels thin or less is a line, which would otherwise take the name from the
        // field behind it.
        const bool hairLine = std::min(place.width(), place.height()) <= 2;
        // The label is recognised by its address, so it must be an element of the list and not a
        // copy.
        if (!thing.control || &thing == &label || thing.common != label.common || hairLine || !filter(*thing.widget))
            continue;
        auto distance = wux::labelDistance(label.widget->geometry(), place);
        if (distance && thing.isLabel() && looksAlike(*label.widget, *thing.widget))
            *distance += probablyAnotherLabel;
        // On a tie the earlier thing stays.
        if (distance && *distance < least) {
            least = *distance;
            nearest = thing.widget;
        }
    }
    return nearest;
}

/// The best kind of match decides: a caption before a label before a tooltip, and the page before the common area.
std::vector<QWidget*> matches(const Target& target, const Filter& filter)
{
    const auto things = thingsInFront();
    std::map<int, std::vector<QWidget*>> ranked;
    // The key joins the rank with the area: a caption on the page gives 0 and in the common area
    // 1, a label 2 and 3, a tooltip 4 and 5. The filter comes before the map is touched, because
    // an empty entry at a better rank would hide the real matches below it.
    const auto note = [&](int rank, const Thing& thing, QWidget* widget) {
        if (widget && filter(*widget))
            if (auto& found = ranked[2 * rank + thing.common]; std::ranges::count(found, widget) == 0)
                found.push_back(widget);
    };
    for (const Thing& thing : things) {
        const auto* list = qobject_cast<QTreeView*>(thing.widget);
        const auto* label = qobject_cast<QLabel*>(thing.widget);
        // A target with an id is sought by that alone; its name no longer counts.
        if (target.id != 0)
            note(0, thing, thing.control && thing.control->id == target.id ? thing.widget : nullptr);
        else if (label && !thing.control && label->buddy() && plain(label->text()) == target.name)
            note(1, thing, label->buddy()); // In the toolkit's own dialogs.
        else if (thing.caption == target.name && thing.isLabel())
            note(1, thing, labelledBy(thing, things, filter));
        else if (thing.caption == target.name)
            note(0, thing, thing.widget);
        else if (thing.tooltip == target.name || (list && columnOf(*list, target.name) >= 0))
            note(2, thing, thing.widget);
    }
    // The map is sorted, so its first entry is the best rank that found anything.
    return ranked.empty() ? std::vector<QWidget*>{} : ranked.begin()->second;
}

std::string quote(const std::string& text)
{
    return '"' + text + '"';
}

// Takes the first text that is not empty: the caption, the accessible name, then the reading. The
// result looks like "Save" (id 5 at 10,20 size 80x24).
std::string nameOf(Control& control)
{
    const QRect place = control.widget().geometry();
    QString name = control.caption();
    for (const QString& other : {control.widget().accessibleName(), control.reading()})
        name = name.isEmpty() ? other : name;
    return quote(name.toStdString()) + QString{" (id %1 at %2,%3 size %4x%5)"}
                                           .arg(control.id)
                                           .arg(place.x())
                                           .arg(place.y())
                                           .arg(place.width())
                                           .arg(place.height())
                                           .toStdString();
}

// The reading is left out when it only repeats the caption, and a list shows its first 12 rows at
// most.
std::string describe(const Thing& thing)
{
    constexpr int mostRows = 12;
    std::string line = "  " + (thing.control ? nameOf(*thing.control) : quote(thing.caption));
    if (const std::string reading = readingOf(*thing.widget); reading != thing.caption)
        line += " = " + quote(reading);
    if (!thing.tooltip.empty())
        line += ", tooltip " + quote(thing.tooltip);
    if (const auto* button = qobject_cast<QAbstractButton*>(thing.widget); button && button->isChecked())
        line += ", on";
    if (!thing.widget->isEnabled())
        line += ", disabled";
    if (const auto* list = qobject_cast<QTreeView*>(thing.widget))
        for (int row = 0; row < std::min(mostRows, list->model()->rowCount()); ++row)
            line += "\n      " + join(cellsOf(*list, row), " | ");
    return line + "\n";
}

// Climbs through the parents, from a menu or dialog to the frame that owns it. The loop ends only
// at a frame or at null, so the cast needs no check.
wux::Frame* frameUnder(QWidget* widget)
{
    while (widget && !is<wux::Frame>(*widget))
        widget = widget->parentWidget();
    return static_cast<wux::Frame*>(widget);
}

} // namespace

void giveUp(const std::string& reason)
{
    throw DriverError{reason + "\n" + describe()};
}

// A menu can be open over a dialog, and a dialog over a window, so they are asked for in that
// order.
QWidget* frontOrNull()
{
    for (QWidget* widget : {QApplication::activePopupWidget(), QApplication::activeModalWidget()})
        if (widget)
            return widget;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (is<wux::Frame>(*widget) && widget->isVisible())
            return widget;
    return nullptr;
}

// The description alone is the message here, since without a window it reads "No window is shown."
QWidget& front()
{
    QWidget* widget = frontOrNull();
    return widget ? *widget : throw DriverError{describe()};
}

wux::Frame& frame()
{
    wux::Frame* window = frameUnder(&front());
    if (!window)
        giveUp("The dialog in front belongs to no window.");
    return *window;
}

// A negative index demands a unique match, and any other picks one, counted from 0. With two
// matches, -1 gives up as ambiguous, 1 returns the second, and 2 gives up because there is none.
QWidget& find(const Target& target, const char* kind, const Filter& filter)
{
    const auto found = matches(target, filter);
    if (std::max(target.index, 0) >= std::ssize(found))
        giveUp("There is no " + std::string{kind} + " " + quote(target.name) + ".");
    if (target.index < 0 && found.size() > 1)
        giveUp("More than one " + std::string{kind} + " is named " + quote(target.name) + "; give an index.");
    return *found[std::max(target.index, 0)];
}

QTreeView& findList(const Target& list, const std::string& wanted, const std::function<bool(QTreeView&)>& filter)
{
    std::vector<QTreeView*> lists;
    if (!list.name.empty())
        lists.push_back(&find<QTreeView>(list, "list"));
    else
        for (const Thing& thing : thingsInFront())
            lists.push_back(qobject_cast<QTreeView*>(thing.widget));
    // Null stands for a thing that is no list. A list found by name must pass the filter too, so a
    // missing row or column is reported here.
    std::erase_if(lists, [&](QTreeView* view) { return !view || !filter(*view); });
    if (lists.size() != 1)
        giveUp(lists.empty() ? "There is no list" + wanted + "."
                             : "There is more than one list" + wanted + "; name one.");
    return *lists.front();
}

WindowDriver::Texts cellsOf(const QTreeView& list, int row)
{
    WindowDriver::Texts cells;
    for (int column = 0; column < list.model()->columnCount(); ++column)
        cells.push_back(list.model()->index(row, column).data().toString().toStdString());
    return cells;
}

// Searches from the right, so the last of several equal captions wins, and a failed search runs
// down to -1 by itself.
int columnOf(const QTreeView& list, const std::string& caption)
{
    int column = list.model()->columnCount() - 1;
    while (column >= 0 && list.model()->headerData(column, Qt::Horizontal).toString().toStdString() != caption)
        --column;
    return column;
}

// The index skips matching rows: with 1, the first match lowers the count to 0 and the second is
// returned. A negative index takes the first match, without the demand for uniqueness that find()
// makes. A row counts once, even if several of its cells match.
int rowOf(const QTreeView& list, const Target& row)
{
    for (int index = 0, skip = row.index; index < list.model()->rowCount(); ++index)
        if (std::ranges::count(cellsOf(list, index), row.name) > 0 && skip-- <= 0)
            return index;
    return -1;
}

// Turns "&Save" into "Save" and "A && B" into "A & B", since the character after the mark is kept
// even if it is a mark itself.
std::string plain(QString caption)
{
    return caption.replace(QRegularExpression{"&(.)"}, "\\1").toStdString();
}

std::string readingOf(QWidget& widget)
{
    const auto* control = dynamic_cast<Control*>(&widget);
    const auto* combo = qobject_cast<QComboBox*>(&widget);
    const QString text = control ? control->reading()
                         : combo ? combo->currentText()
                                 : widget.property("text").toString();
    // Only a button outside the wux controls has shortcut marks to strip; in a typed text the same
    // character is content. A widget without a text property reads as empty.
    return !control && is<QAbstractButton>(widget) ? plain(text) : text.toStdString();
}

// Compares whole texts, not parts of them. The title of a dialog counts, but that of a frame does
// not.
bool shows(const std::string& text)
{
    QWidget* top = frontOrNull();
    if (top && !is<wux::Frame>(*top) && top->windowTitle().toStdString() == text)
        return true;
    return std::ranges::any_of(thingsInFront(), [&](const Thing& thing) {
        const auto* list = qobject_cast<QTreeView*>(thing.widget);
        return thing.caption == text || thing.tooltip == text || readingOf(*thing.widget) == text ||
               (list && rowOf(*list, text) >= 0);
    });
}

std::string describe()
{
    // Must not use front() or giveUp(), because both call this function for their message and
    // would never come back when no window is shown.
    QWidget* top = frontOrNull();
    if (!top)
        return "No window is shown.";
    std::string text = "In front: " + quote(top->windowTitle().toStdString());
    if (auto* window = dynamic_cast<wux::Frame*>(top))
        text += ", page " + quote(toNarrow(window->currentPage().name));
    text += "\n";
    for (const QAction* item : is<QMenu>(*top) ? top->actions() : QList<QAction*>{})
        text += "  menu item " + quote(plain(item->text())) + (item->isEnabled() ? "\n" : ", disabled\n");
    for (const Thing& thing : thingsInFront())
        text += describe(thing);
    return text;
}

WindowDriver::Texts layoutProblems()
{
    WindowDriver::Texts problems;
    const auto controls = frame().visibleControls();
    for (auto next = controls.begin(); next != controls.end();) {
        // Moving on before the comparisons leaves only the later controls for the inner loop, so
        // no pair is reported twice.
        Control& control = **next++;
        if (control.clipped())
            problems.push_back(nameOf(control) + " is clipped");
        const QRect place = control.widget().geometry();
        const QRect area = frame().pageArea();
        // Controls with an empty page name are exempt, as they do not belong to the page area.
        if (!control.page->name.empty() && !place.isEmpty() &&
            (place.top() < area.top() || place.bottom() > area.bottom()))
            problems.push_back(nameOf(control) + " lies under the caption or the status bar");
        if (!control.ink().isEmpty() && !frame().rect().contains(control.ink()))
            problems.push_back(nameOf(control) + " reaches outside the window");
        for (Control* other : std::ranges::subrange{next, controls.end()}) {
            // Lines may meet, and frames may share an edge.
            const QRect shared = control.ink() & other->ink();
            // Catches a thin line through a text: a shared area of 40x1 passes the test for
            // overlaps above one pixel, but is a fault if a label is involved and one of the two
            // is only one pixel high.
            const bool struckOut = (control.isLabel() || other->isLabel()) && shared.width() > 1;
            if (std::min(shared.width(), shared.height()) > 1 ||
                (struckOut && std::min(control.ink().height(), other->ink().height()) == 1))
                problems.push_back(nameOf(control) + " overlaps " + nameOf(*other));
        }
    }
    return problems;
}

// Grabbing a window leaves out other top-level windows, so an open menu or dialog is painted onto
// the picture of its frame. Without a visible frame beneath, the front is grabbed alone.
QPixmap picture()
{
    QWidget& top = front();
    wux::Frame* window = frameUnder(&top);
    if (!window || window == &top || !window->isVisible())
        return top.grab();
    QPixmap whole = window->grab();
    QPainter painter{&whole};
    // A popup keeps its real place, translated from the screen to the window; a dialog is drawn in
    // the middle, wherever it stands.
    const QPoint corner = top.windowType() == Qt::Popup ? window->mapFromGlobal(top.pos())
                                                        : window->rect().center() - top.rect().center();
    // The shade goes on before the dialog, so that only the window behind it is darkened.
    if (top.isModal())
        painter.fillRect(window->rect(), QColor{0, 0, 0, 60});
    painter.drawPixmap(corner, top.grab());
    painter.end();
    return whole;
}

} // namespace screen
