#pragma once

#include "platform/wux/qt/dispatcher.h"
#include "platform/wux/qt/look.h"

#include <QWidget>

namespace libtov::wux {

struct PageData;

/// What the layer knows of a widget on a page. Every control is both a Control and a QWidget, owned by its parent.
class Control {
public:
    virtual ~Control() = default;

    virtual QWidget& widget() = 0;

    /// The words on it that name it, if any: a caption or a cue.
    virtual QString caption() const { return {}; }
    /// What it holds, as a person would read it.
    virtual QString reading() const { return caption(); }
    /// A text that can name the control beside or under it.
    virtual bool isLabel() const { return false; }
    /// Whether some of its text has no room.
    virtual bool clipped() const { return false; }
    /// The part of the window that it draws on.
    virtual QRect ink() { return widget().geometry(); }

    int id = 0;
    Frame* frame = nullptr;
    PageData* page = nullptr;
    QString tooltip;

    Rect home; ///< Its rectangle while the window has the size `baseline`.
    QSize baseline;
    onResize onResizing;

    int tab = -1;
    bool shown = true;
    bool enabled = true;
    bool disabledWhileBusy = false;
    bool muted = true; ///< The program, not the user, is changing it.

protected:
    void send(Command::Parameter parameter = {}) { sendAs(id, id, std::move(parameter)); }
    void sendAs(int command, int control, Command::Parameter parameter = {});
    const Theme& theme() const;
};

template <class Widget>
class ControlOf : public Widget, public Control {
public:
    QWidget& widget() override { return *this; }

protected:
    QColor accent() const { return this->palette().highlight().color(); }
    QColor background() const { return this->palette().window().color(); }
    QColor lineColour() const { return this->palette().mid().color(); }
    QColor textColour() const { return this->palette().windowText().color(); }

    /// A focus ring is for those who came by keyboard.
    bool showsFocus() const { return this->hasFocus() && this->window()->testAttribute(Qt::WA_KeyboardFocusChange); }
};

/// How far a label is from a control that it could name: under it, or to its right. Nothing if it could not.
std::optional<int> labelDistance(const QRect& label, const QRect& control);

/// Row by row, and in a row from the left.
void sortInReadingOrder(std::vector<Control*>& controls);

/// Moves the controls that were added inside the area up behind the first of them.
void gatherBlock(std::vector<Control*>& controls, const Rect& area);

} // namespace libtov::wux
