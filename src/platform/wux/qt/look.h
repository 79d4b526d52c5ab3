#pragma once

#include "platform/wux/controls.h"

#include <QFont>
#include <QGlyphRun>
#include <QPalette>
#include <QRect>
#include <filesystem>
#include <memory>
#include <optional>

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

/// Whether the painter puts whole pixels straight onto its device, with nothing to blend them by: then an image of what
/// it would draw, drawn once on a clear ground, looks the same.
bool copiesExactly(const QPainter& painter);

/// A rounded box whose one-pixel border lies just inside the rectangle.
void paintBox(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border = Qt::transparent,
              double radius = cornerRadius);

/// Plain text broken into the lines that fit a box; the last one ends in an ellipsis if there is more.
///
/// Lines are 1.25 em high. The font's own spacing is wider, and would not let 9 points fit 15 pixels.
/// A block keeps its lines shaped once painted, so that painting it again costs only the drawing; copies share them.
class TextBlock {
public:
    TextBlock(const QString& text, const QFont& font, QSize box);

    /// The block of a text in a box as a recent paint laid it out, for a text that is painted again and again.
    static TextBlock of(const QString& text, const QFont& font, QSize box);

    QSize size() const { return extent; }
    bool clipped() const { return cut; }
    QRect placedIn(const QRect& box, Qt::Alignment alignment) const;
    void paint(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QColor& colour) const;

private:
    struct Line {
        QString text;
        double width;
    };
    /// The glyphs of each line and how far below its top their baseline lies, made when the block is first painted.
    struct Shaped {
        QList<QGlyphRun> runs;
        double ascent = 0;
    };
    struct Shaping {
        int dpi;
        QList<Shaped> lines;
    };

    const QList<Shaped>* shapedFor(const QPainter& painter) const;

    QFont font;
    int lineHeight;
    QList<Line> lines;
    QSize extent;
    bool cut = false;
    std::shared_ptr<std::optional<Shaping>> shaping;
};

/// Paints `text` in the box as a `TextBlock` of the painter's font.
void paintText(QPainter& painter, const QRect& box, const QString& text, const QColor& colour,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace libtov::wux
