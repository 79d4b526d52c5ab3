/*
 * Builds the window's own title bar from a logo, the title and up to three buttons, on the page
 * with the empty name. addCaption() sizes the title and picks the buttons that suit the window;
 * each button added leads to a new arrangement of them all from the right edge. Clicks act on the
 * frame directly instead of posting a command from here, and the id of the close button is kept in
 * the frame.
 */
#include "platform/wux/qt/frame.h"

#include <QAbstractButton>
#include <QPainter>

namespace libtov::wux {

namespace {

constexpr int buttonWidth = 36;

struct CaptionButton {
    int id;
    Rect rect;
    onResize resize;
    captionButton kind;
    std::wstring tooltip;
};

class CaptionButtonControl : public ControlOf<QAbstractButton> {
public:
    explicit CaptionButtonControl(const CaptionButton& record) : kind{record.kind}
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        connect(this, &QAbstractButton::clicked, [this] { act(); });
    }

    const captionButton kind;

private:
    void act()
    {
        switch (kind) {
        // Adding the flag keeps a maximised window's state for when it comes back; the exclusive
        // or below toggles between maximised and normal.
        case captionButton::minimise: return frame->setWindowState(frame->windowState() | Qt::WindowMinimized);
        case captionButton::maximise: return frame->setWindowState(frame->windowState() ^ Qt::WindowMaximized);
        case captionButton::close: return frame->requestClose();
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter{this};
        const bool alarming = underMouse() && kind == captionButton::close;
        if (underMouse())
            painter.fillRect(rect(), alarming ? QColor{200, 50, 50} : blend(background(), accent(), 20));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(alarming ? background() : blend(background(), textColour(), 75));
        // Centres a glyph of 9 by 9. In a button 36 wide the origin falls on 13.5, so that upright
        // antialiased lines cover whole pixels instead of smearing over two.
        painter.translate(width() / 2 - 4.5, height() / 2 - 4.5);

        if (kind == captionButton::minimise) {
            painter.drawLine(0, 5, 9, 5);
        } else if (kind == captionButton::close) {
            painter.drawLine(0, 0, 9, 9);
            painter.drawLine(0, 9, 9, 0);
        } else if (frame->isMaximized()) {
            painter.drawRect(0, 2, 7, 7);
            painter.drawPolyline(QPolygon{{{2, 0}, {9, 0}, {9, 7}}});
        } else {
            painter.drawRect(0, 0, 9, 9);
        }
    }
};

/// Close is outermost and minimise innermost, in whichever order they were added.
void arrangeButtons(Frame& frame)
{
    // In a window 800 wide, close gets 763 to 799, maximise 727 to 763 and minimise 691 to 727; a
    // kind that is absent takes no room. The baseline must change together with home, which holds
    // for that window size.
    int right = frame.width() - 1;
    for (const auto kind : {captionButton::close, captionButton::maximise, captionButton::minimise}) {
        for (Control* control : frame.findPage({})->controls) {
            if (auto* button = dynamic_cast<CaptionButtonControl*>(control); button && button->kind == kind) {
                button->home = {right - buttonWidth, 1, right, Frame::captionHeight};
                button->baseline = frame.size();
                right -= buttonWidth;
            }
        }
    }
    frame.layOut();
}

} // namespace

void wux_raw::addCaptionButton(captionButton button, int id)
{
    // Indexed by the enumerator's value, so the order must match captionButton.
    constexpr const wchar_t* tooltips[] = {L"Minimise", L"Maximise", L"Close"};
    if (button == captionButton::close)
        frame->closeId = id;
    frame->add<CaptionButtonControl>({},
                                     CaptionButton{id, {}, resize::right, button, tooltips[static_cast<int>(button)]});
    arrangeButtons(*frame);
}

void wux_raw::addCaption(int closeId, int titleId)
{
    const QString title = frame->windowTitle();
    // Four button widths are held back: in a window 400 wide the title gets at most 400 - 144 =
    // 256. Starting at 34 it ends by 290, just short of the innermost of three buttons at 291.
    const int titleWidth = std::min(frame->fontMetrics().horizontalAdvance(title) + 4, getWidth() - 4 * buttonWidth);
    addImage({}, {.rect = Rect::at(10, 7, 16, 16), .icon = icon::logo});
    addText({}, {.id = titleId,
                 .rect = Rect::at(34, 1, titleWidth, Frame::captionHeight - 1),
                 .text = title.toStdWString(),
                 .link = titleId != 0,
                 .alignment = textAlignment::middleLeft,
                 .colour = theme().text});
    addCaptionButton(captionButton::close, closeId);
    if (frame->resizable)
        addCaptionButton(captionButton::maximise);
    if (!frame->parentWidget())
        addCaptionButton(captionButton::minimise);
}

} // namespace libtov::wux
