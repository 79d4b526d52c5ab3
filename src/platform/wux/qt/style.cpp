/*
 * Gives the controls flat fields, buttons, headers and scroll bars, with colours taken from the
 * option's palette. `FlatStyle` catches the drawing, measuring and hint calls of Qt's style and
 * passes those it does not handle on to Fusion through `QProxyStyle`. The free functions do the
 * painting, largely through `paintBox`. Chevrons and simple captions are kept in `PaintMemo`s from
 * one paint to the next; wherever a kept result could differ from a fresh one, the code draws
 * directly or leaves it to the base style.
 */
#include "platform/wux/qt/look.h"
#include "platform/wux/qt/paint_memo.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace libtov::wux {

namespace {

// All the bits given have to be set, so states joined with `|` mean "and".
bool has(const QStyleOption& option, QStyle::State state)
{
    return (option.state & state) == state;
}

bool isHovered(const QStyleOption& option)
{
    return has(option, QStyle::State_Enabled | QStyle::State_MouseOver);
}

// The cast gives null for an option of another type. A disabled default button counts as an
// ordinary one and so loses its accent.
bool isDefaultButton(const QStyleOption& option)
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option);
    return button && button->features & QStyleOptionButton::DefaultButton && has(option, QStyle::State_Enabled);
}

QColor borderOf(const QStyleOption& option)
{
    const QColor line = option.palette.mid().color();
    const QColor accent = option.palette.highlight().color();
    // Focus wins over hovering, which only goes half the way to the accent.
    return has(option, QStyle::State_HasFocus) ? accent : isHovered(option) ? blend(line, accent, 50) : line;
}

void paintField(QPainter& painter, const QStyleOption& option)
{
    // A disabled field is not treated as read-only; it takes the Base colour, which the palette
    // sets apart for its disabled group.
    const bool readOnly = has(option, QStyle::State_ReadOnly | QStyle::State_Enabled);
    const QColor fill = option.palette.color(readOnly ? QPalette::AlternateBase : QPalette::Base);
    paintBox(painter, option.rect, fill, borderOf(option));
}

void paintButton(QPainter& painter, const QStyleOption& option)
{
    const QColor accent = option.palette.highlight().color();
    const QColor face = option.palette.button().color();
    // The default button darkens by these per cents. An ordinary one takes 3 more as its share of
    // the accent: 3 at rest, 13 when hovered and 23 when pressed.
    const int emphasis = has(option, QStyle::State_Sunken) ? 20 : isHovered(option) ? 10 : 0;
    if (isDefaultButton(option))
        paintBox(painter, option.rect, blend(accent, Qt::black, emphasis));
    else
        paintBox(painter, option.rect, blend(face, accent, emphasis + 3), borderOf(option));
    // The ring shows only once the keyboard has been used to move the focus. On the default button
    // it takes the face colour, as the accent would vanish on its own ground.
    if (has(option, QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange))
        paintBox(painter, option.rect.adjusted(2, 2, -2, -2), Qt::transparent, isDefaultButton(option) ? face : accent,
                 2);
}

void drawChevron(QPainter& painter, QPointF centre, double halfWidth, bool up, const QColor& colour)
{
    // y grows downwards, so the ends of an upward chevron lie below its centre: with a half width
    // of 3 they are 1.5 below and the tip 1.5 above.
    const double rise = (up ? halfWidth : -halfWidth) / 2;
    const QPointF points[] = {centre + QPointF{-halfWidth, rise}, centre - QPointF{0, rise},
                              centre + QPointF{halfWidth, rise}};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen({colour, 1.3, Qt::SolidLine, Qt::RoundCap});
    painter.drawPolyline(points, 3);
    painter.restore();
}

/// The arrow of a combo or spin box. Each field of a page has the same, which is drawn once on a clear ground, as it
/// lies within its pixel, and copied.
void paintChevron(QPainter& painter, const QStyleOption& option, const QRectF& rect, double halfWidth, bool up)
{
    const QColor colour = blend(option.palette.base().color(), option.palette.text().color(), 65);
    const QPointF centre = rect.center();
    // With scaling, opacity or the like a copied image would not match, so the lines are drawn
    // straight onto the device.
    if (!copiesExactly(painter))
        return drawChevron(painter, centre, halfWidth, up, colour);
    // Splits the centre into a whole pixel and the rest: 10.5 becomes 10 and 0.5. Only the rest is
    // in the key, so arrows at different places share one image.
    const QPointF corner{std::floor(centre.x()), std::floor(centre.y())};
    const QPointF within = centre - corner;
    // Room for the chevron and 2 pixels on each side for the pen's width and the fraction: a half
    // width of 3.5 gives 12. The side is always even, so half of it is a whole number of pixels.
    const int side = 2 * static_cast<int>(std::ceil(halfWidth)) + 4;
    using Chevrons = PaintMemo<QImage, double, bool, QRgb, double, double>;
    static Chevrons& chevrons = *[] {
        qAddPostRoutine([] { chevrons.clear(); });
        return new Chevrons{100};
    }();
    const QImage& image = chevrons.get({halfWidth, up, colour.rgba(), within.x(), within.y()}, [&] {
        QImage drawn{side, side, QImage::Format_ARGB32_Premultiplied};
        drawn.fill(Qt::transparent);
        QPainter onImage{&drawn};
        drawChevron(onImage, QPointF(side / 2, side / 2) + within, halfWidth, up, colour);
        return drawn;
    });
    // In the image the centre lies at `side / 2 + within`. Taking `side / 2` off the corner again
    // puts it exactly on `centre`.
    painter.drawImage(corner - QPointF(side / 2, side / 2), image);
}

void paintRadio(QPainter& painter, const QStyleOption& option)
{
    const bool on = has(option, QStyle::State_On);
    const QColor accent = option.palette.highlight().color();
    const double radius = option.rect.height() / 2.0;
    paintBox(painter, option.rect, option.palette.base().color(), on ? accent : borderOf(option).darker(120), radius);
    // The radius is more than half the dot's side, and Qt cuts it down to that, so the dot stays
    // round: a button of 14 pixels gets a dot of 8.
    if (on)
        paintBox(painter, option.rect.adjusted(3, 3, -3, -3), accent, Qt::transparent, radius);
}

void paintHeaderSection(QPainter& painter, const QStyleOption& option)
{
    const QRect& rect = option.rect;
    const QColor line = blend(option.palette.window().color(), option.palette.mid().color(), 60);
    painter.fillRect(rect, option.palette.alternateBase());
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, line);
    // Stops 4 pixels short of both ends, so the separator does not meet the line along the bottom.
    painter.fillRect(rect.right(), rect.top() + 4, 1, rect.height() - 8, line);
}

/// The glyphs of one line of text in a box as the painter lays it out, from the box's corner.
struct BoxedText {
    QList<QGlyphRun> runs;
    // Relative to the box's corner, so one layout serves boxes of the same size wherever they lie.
    QPointF start;
    bool overflows;
};

/// A caption that the painter would lay out as one line of glyphs: one without a shortcut, tab, break or variant.
bool isOneLine(const QString& text, int flags)
{
    // Flags that could wrap, stretch or reverse the text, or let the painter choose among variants
    // of it; `layOut` does none of this.
    constexpr int breaking = Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextJustificationForced | Qt::AlignJustify |
                             Qt::TextForceRightToLeft | Qt::TextLongestVariant;
    if (text.isEmpty() || flags & breaking || text.front().isSpace() || text.back().isSpace())
        return false;
    // Right-to-left letters are refused too, since `layOut` has a fixed left-to-right direction.
    return std::ranges::none_of(text, [](QChar c) {
        return c == '&' || c == '\t' || c == '\n' || c == '\r' || c == QChar(0x9c) || c == QChar::LineSeparator ||
               c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
}

/// Lays a caption out as the painter lays out a text in a rectangle.
BoxedText layOut(const QString& text, const QFont& font, QSize box, int flags)
{
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    QTextLayout layout{text, font};
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // So wide that the text cannot reach it and stays on one line.
    line.setLineWidth(0x01000000);
    line.setPosition({0, 0});
    layout.endLayout();

    const double height = line.ascent() + line.descent();
    const double width = line.naturalTextWidth();
    // Bottom is tested before centre, and top is what remains. Text 14 high in a box of 20 starts
    // at 3 when centred.
    const double top = flags & Qt::AlignBottom    ? box.height() - height
                       : flags & Qt::AlignVCenter ? (box.height() - height) / 2
                                                  : 0;
    const double indent = flags & Qt::AlignRight     ? box.width() - width
                          : flags & Qt::AlignHCenter ? (box.width() - width) / 2
                                                     : 0;
    // Placed by the advance, whereas the bounds above use the width that the text occupies.
    // Centred text wider than its box gets a negative start: 120 in 100 begins at -10 and hangs
    // over evenly.
    const double left = flags & Qt::AlignRight     ? box.width() - line.horizontalAdvance()
                        : flags & Qt::AlignHCenter ? (box.width() - line.horizontalAdvance()) / 2
                                                   : 0;
    const QRectF bounds{indent, top, width, height};
    // Text that may leave its box never counts as overflowing, so it is not clipped later.
    return {layout.glyphRuns(), {left, top}, !(flags & Qt::TextDontClip) && !QRectF{{}, box}.contains(bounds)};
}

/// Flat fields and buttons in the palette's accent. Fusion supplies the behaviour, and draws the rest.
class FlatStyle : public QProxyStyle {
public:
    FlatStyle() : QProxyStyle{"Fusion"} {}

    /// Captions of buttons, combo boxes and headers keep their glyphs from one paint to the next.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        const QFont& font = painter->font();
        // What the kept glyphs cannot stand for goes to the base style: scaled or turned painting,
        // lines under, over or through the text, and a painter without a pen.
        if (!isOneLine(text, flags) || painter->layoutDirection() != Qt::LeftToRight ||
            painter->transform().type() > QTransform::TxTranslate || font.underline() || font.overline() ||
            font.strikeOut() || painter->pen().style() == Qt::NoPen)
            return QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);

        // The reference lasts until the next `get` on this memo; nothing between here and the last
        // glyph run asks for one.
        const BoxedText& caption = captions.get({text, font, rect.width(), rect.height(), flags},
                                                [&] { return layOut(text, font, rect.size(), flags); });
        painter->save();
        // Without a role the painter's own pen stays. Otherwise only its colour is replaced, and
        // its width kept.
        if (role != QPalette::NoRole)
            painter->setPen(QPen(palette.brush(role), painter->pen().widthF()));
        // Intersected, so that a clip set by the caller still holds.
        if (caption.overflows)
            painter->setClipRect(rect, Qt::IntersectClip);
        for (const QGlyphRun& run : caption.runs)
            painter->drawGlyphRun(rect.topLeft() + caption.start, run);
        painter->restore();
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_PanelButtonCommand: return paintButton(*painter, *option);
        case PE_IndicatorRadioButton: return paintRadio(*painter, *option);
        // A radius of 0 lets `paintBox` take its quick way with plain rectangles.
        case PE_Frame: return paintBox(*painter, option->rect, Qt::transparent, borderOf(*option), 0);
        case PE_PanelLineEdit:
            // The line inside a combo or spin box has no frame of its own.
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0)
                paintField(*painter, *option);
            return;
        case PE_PanelItemViewItem:
        case PE_PanelItemViewRow:
            // A row or a cell has a panel for a selection, an alternate colour or a background of its own. The base
            // style works out a number of colours before it finds that a plain one has none.
            if (const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option);
                cell && !has(*cell, State_Selected) && !(cell->features & QStyleOptionViewItem::Alternate) &&
                cell->backgroundBrush.style() == Qt::NoBrush)
                return;
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        // Push buttons draw their own ring in `paintButton`, and items of a view get none.
        case PE_FrameFocusRect:
            if (has(*option, State_KeyboardFocusChange) && !has(*option, State_Item) &&
                !qobject_cast<const QPushButton*>(widget))
                paintBox(*painter, option->rect, Qt::transparent, option->palette.highlight().color());
            return;
        default: return QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_HeaderSection || element == CE_HeaderEmptyArea)
            return paintHeaderSection(*painter, *option);
        if (element == CE_PushButtonLabel && isDefaultButton(*option)) {
            // The option is const, so the text colour is changed in a copy. `isDefaultButton` has
            // already made this cast, so it cannot be null here.
            QStyleOptionButton inverse = *qstyleoption_cast<const QStyleOptionButton*>(option);
            inverse.palette.setBrush(QPalette::ButtonText, option->palette.highlightedText());
            return QProxyStyle::drawControl(element, &inverse, painter, widget);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // Goes through the override below, so a part has the same place here as for the widget.
        const auto part = [&](SubControl which) { return subControlRect(control, option, which, widget); };
        switch (control) {
        case CC_ComboBox:
            paintField(*painter, *option);
            return paintChevron(*painter, *option, part(SC_ComboBoxArrow), 3.5, false);
        case CC_SpinBox:
            paintField(*painter, *option);
            paintChevron(*painter, *option, part(SC_SpinBoxUp), 3, true);
            return paintChevron(*painter, *option, part(SC_SpinBoxDown), 3, false);
        case CC_ScrollBar:
            // The groove has to be filled before the slider is painted on it. With the extent of
            // 12 from `pixelMetric`, 3 off each side leaves a slider 6 wide, whose radius of 3
            // makes its ends round. `darker(100)` leaves the colour as it is.
            painter->fillRect(option->rect, option->palette.window());
            return paintBox(*painter, part(SC_ScrollBarSlider).adjusted(3, 3, -3, -3),
                            option->palette.mid().color().darker(isHovered(*option) ? 130 : 100));
        default: return QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        // Only the right edge is kept from Fusion, which leaves the arrows their room. The
        // coordinates are inclusive: a field of 20 pixels has its bottom at 19, so the text gets
        // rows 1 to 18, 18 pixels in all. Left and top count from the widget's corner.
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        // Fusion's margins would cut the descenders off in a field of 20 pixels.
        if ((control == CC_ComboBox && part == SC_ComboBoxEditField) ||
            (control == CC_SpinBox && part == SC_SpinBoxEditField))
            rect.setCoords(3, 1, rect.right(), option->rect.bottom() - 1);
        return rect;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        // `drawComplexControl` takes 6 pixels off this for the slider, so the two have to change
        // together.
        case PM_ScrollBarExtent: return 12;
        case PM_HeaderMargin: return 5;
        case PM_FocusFrameHMargin: return 4; // Also the padding of a list's cells.
        case PM_MenuHMargin:
        case PM_MenuVMargin: return 3;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override
    {
        // Fusion's size is the starting point, so fonts and icons are already counted; only the
        // padding is changed.
        const QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        switch (type) {
        case CT_MenuItem: return size + QSize{12, 4};
        case CT_HeaderSection: return size - QSize{0, 4};
        default: return size;
        }
    }

private:
    // Mutable because Qt's drawing methods are const. It belongs to the style, so its glyphs go
    // when the style does. A resized control makes new entries, as the size is part of the key; at
    // 2000 the memo starts again.
    mutable PaintMemo<BoxedText, QString, QFont, int, int, int> captions{2000};

public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override
    {
        switch (hint) {
        // False for the popup hint makes a combo box open its list as a drop-down and not as a
        // menu over the field.
        case SH_ComboBox_Popup:
        case SH_DialogButtonBox_ButtonsHaveIcons:
        case SH_EtchDisabledText:
        case SH_UnderlineShortcut: return false;
        default: return QProxyStyle::styleHint(hint, option, widget, result);
        }
    }
};

} // namespace

// Each call makes a new style without a parent, which the caller has to own or hand to Qt.
QStyle* makeStyle()
{
    return new FlatStyle;
}

} // namespace libtov::wux
