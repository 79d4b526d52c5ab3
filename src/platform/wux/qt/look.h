#pragma once

#include "platform/wux/controls.h"

#include <QFont>
#include <QPalette>
#include <QRect>
#include <filesystem>

class QPainter;
class QStyle;

namespace libtov::wux {

inline QString toQt(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

inline QString toQt(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

inline QColor toQt(Colour colour)
{
    return {redOf(colour), greenOf(colour), blueOf(colour)};
}

inline QRect toQt(const Rect& rect)
{
    return {rect.left, rect.top, rect.width(), rect.height()};
}

/// For the captions in which Qt would read "&" as the mark of a shortcut.
inline QString withoutShortcut(const std::wstring& caption)
{
    return toQt(caption).replace("&", "&&");
}

/// For tooltips, in which Qt would read markup.
QString plainTooltip(const QString& text);

constexpr Colour errorColour = 0x0000FF;
constexpr Colour warningColour = 0x008CFF;
constexpr Colour successColour = 0x009600;
constexpr double cornerRadius = 3;

QFont fontOf(const Font& font, const Theme& theme);

/// The accent is the palette's Highlight, the line colour its Mid and the grey text its PlaceholderText.
QPalette paletteOf(const Theme& theme);
QStyle* makeStyle();

/// `base` with so many per cent of `colour` in it.
QColor blend(const QColor& base, const QColor& colour, int percent);

/// A rounded box whose one-pixel border lies just inside the rectangle.
void paintBox(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border = Qt::transparent,
              double radius = cornerRadius);

/// Plain text broken into the lines that fit a box; the last one ends in an ellipsis if there is more.
///
/// Lines are 1.25 em high. The font's own spacing is wider, and would not let 9 points fit 15 pixels.
class TextBlock {
public:
    TextBlock(const QString& text, const QFont& font, QSize box);

    QSize size() const;
    bool clipped() const { return cut; }
    QRect placedIn(const QRect& box, Qt::Alignment alignment) const;
    void paint(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QColor& colour) const;

private:
    QFont font;
    int lineHeight;
    QStringList lines;
    bool cut = false;
};

void paintText(QPainter& painter, const QRect& box, const QString& text, const QColor& colour,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace libtov::wux
