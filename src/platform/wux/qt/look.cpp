/*
 * Turns a theme into Qt fonts and palettes, and paints boxes and plain text. Boxes and text blocks
 * are kept in static `PaintMemo`s, keyed by what decides their look, so that a repaint often only
 * copies an image or draws ready glyphs. `paintBox` chooses between filling rectangles, copying a
 * kept image and drawing a rounded path; `paintText` fetches a laid-out block through
 * `TextBlock::of`, which then places and draws itself. The memos have no lock, so painting has to
 * stay on one thread, and they are emptied when the application object goes.
 */
#include "platform/wux/qt/look.h"

#include "platform/system/fonts.h"
#include "platform/wux/qt/paint_memo.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace libtov::wux {

namespace {

// The em in pixels at 96 dpi: 9 points give 12. The font must have been set in points, as Qt
// reports a point size of -1 for one set in pixels.
double emOf(const QFont& font)
{
    return font.pointSizeF() * 96 / 72;
}

} // namespace

QString plainTooltip(const QString& text)
{
    constexpr int longestUnwrapped = 80;
    // An empty tooltip has to stay empty, since Qt shows none for it; an empty paragraph would
    // count as text.
    if (text.isEmpty())
        return {};
    // Both arguments go in with one call, so a "%1" or "%2" within the text itself is not taken
    // for a place to fill. At 80 characters the text still keeps its own lines; from 81 on it may
    // wrap.
    return QString{"<p style='white-space:%1'>%2</p>"}.arg(text.size() > longestUnwrapped ? "pre-wrap" : "pre",
                                                           text.toHtmlEscaped());
}

QFont fontOf(const Font& font, const Theme& theme)
{
    const std::wstring& name = font.name.empty() ? theme.fontName : font.name;
    const Typeface* typeface = findTypeface(name);
    QFont result{typeface ? QString::fromUtf8(typeface->family.data(), std::ssize(typeface->family)) : toQt(name)};
    result.setPointSizeF(font.size > 0 ? font.size : theme.fontSize);
    // Bold wins over a light typeface, so the light weight applies only to text that is not bold.
    result.setWeight(font.bold ? QFont::DemiBold : typeface && typeface->light ? QFont::Light : QFont::Normal);
    // Without horizontal hinting a text is equally wide at every display scale.
    result.setHintingPreference(QFont::PreferVerticalHinting);
    return result;
}

QPalette paletteOf(const Theme& theme)
{
    const QColor background = toQt(theme.background);
    const QColor text = toQt(theme.text);
    // Qt derives the remaining roles from these two colours, so those not set below still suit the
    // background.
    QPalette palette{background, background};
    // Setting a role without a group sets it for all groups, so the disabled colour has to follow;
    // the other way round it would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
        palette.setColor(role, text);
        palette.setColor(QPalette::Disabled, role, blend(background, text, 45));
    }
    for (const auto role : {QPalette::Base, QPalette::Button, QPalette::ToolTipBase}) {
        palette.setColor(role, background);
        palette.setColor(QPalette::Disabled, role, toQt(theme.disabled));
    }
    palette.setColor(QPalette::AlternateBase, blend(background, text, 3));
    palette.setColor(QPalette::Mid, toQt(theme.line));
    palette.setColor(QPalette::PlaceholderText, blend(background, toQt(theme.greyText), 80));
    palette.setColor(QPalette::Link, toQt(theme.accent));
    palette.setColor(QPalette::Highlight, toQt(theme.accent));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, toQt(theme.line));
    palette.setColor(QPalette::HighlightedText, background);
    return palette;
}

// Works in whole numbers and cuts towards `base`: from 255 to 0 at 45 per cent, -11475 / 100 is
// -114, which gives 141. `percent` has to lie within 0 to 100 to keep the channels in range. Alpha
// is not mixed; the result is opaque.
QColor blend(const QColor& base, const QColor& colour, int percent)
{
    const auto mix = [percent](int from, int to) { return from + (to - from) * percent / 100; };
    return {mix(base.red(), colour.red()), mix(base.green(), colour.green()), mix(base.blue(), colour.blue())};
}

namespace {

void drawBox(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A fill that cannot be seen still costs its whole area.
    painter.setBrush(fill.alpha() ? QBrush{fill} : QBrush{Qt::NoBrush});
    painter.setPen(border.alpha() ? QPen{border} : QPen{Qt::NoPen});
    // A one-pixel pen reaches half a pixel to each side of its path. Moving the path in by half
    // makes the border cover whole pixels: for a box from 0 to 20 it runs from 0.5 to 19.5 and
    // fills 0 to 1 and 19 to 20.
    painter.drawRoundedRect(border.alpha() ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect, radius, radius);
    painter.restore();
}

/// A box drawn once on a clear ground, for the boxes of the same size and colours that follow.
const QImage* drawnBox(QSize size, const QColor& fill, const QColor& border, double radius)
{
    // Fields, buttons and the like; a larger box costs more to copy than to draw.
    constexpr int largest = 256 * 64;
    // A field of 200 by 30 is 6000 pixels and is kept; 300 by 64 is 19200, over the limit of
    // 16384, and the null tells the caller to draw it directly.
    if (size.width() * size.height() > largest)
        return nullptr;
    using Boxes = PaintMemo<QImage, int, int, QRgb, QRgb, double>;
    // The memo is allocated and never deleted, so no static destructor touches images after Qt is
    // gone; the post routine empties it instead.
    static Boxes& boxes = *[] {
        qAddPostRoutine([] { boxes.clear(); });
        return new Boxes{300};
    }();
    // The pointer is good only until the next `get`, which may clear the memo, so the caller has
    // to draw at once.
    return &boxes.get({size.width(), size.height(), fill.rgba(), border.rgba(), radius}, [&] {
        QImage image{size, QImage::Format_ARGB32_Premultiplied};
        // A new `QImage` has undefined pixels.
        image.fill(Qt::transparent);
        QPainter onImage{&image};
        drawBox(onImage, QRectF{QPointF{}, size}, fill, border, radius);
        onImage.end();
        return image;
    });
}

bool isWhole(double value)
{
    return value == std::floor(value);
}

/// A square box on whole pixels is its area and four lines that do not overlap, which the raster engine fills directly
/// where it would stroke an outline over a large box's whole height. Its corners come out whole, where the joins of a
/// stroke leave them faint.
void paintSquareBox(QPainter& painter, const QRect& rect, const QColor& fill, const QColor& border)
{
    if (fill.alpha())
        painter.fillRect(rect, fill);
    // The side lines start one pixel down and are two shorter, so the corners belong to the top
    // and bottom lines alone: a box 6 high has sides of 4. This needs a height above 2, which
    // `paintBox` checks.
    if (border.alpha())
        for (const QRect& edge :
             {QRect{rect.left(), rect.top(), rect.width(), 1}, QRect{rect.left(), rect.bottom(), rect.width(), 1},
              QRect{rect.left(), rect.top() + 1, 1, rect.height() - 2},
              QRect{rect.right(), rect.top() + 1, 1, rect.height() - 2}})
            painter.fillRect(edge, border);
}

} // namespace

bool copiesExactly(const QPainter& painter)
{
    const QTransform& transform = painter.deviceTransform();
    // The types rise from none over translation to scaling and rotation, so this admits at most a
    // shift. A shift by half a pixel is refused, as a copied image would be smeared over its
    // neighbours.
    return transform.type() <= QTransform::TxTranslate && isWhole(transform.dx()) && isWhole(transform.dy()) &&
           painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter.device() && painter.device()->devicePixelRatio() == 1;
}

void paintBox(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border, double radius)
{
    const bool copyable = copiesExactly(painter) && isWhole(rect.x()) && isWhole(rect.y()) && isWhole(rect.width()) &&
                          isWhole(rect.height()) && !rect.isEmpty();
    // Colours that are partly see-through would blend where lines and area meet, unlike a stroke's.
    const auto solid = [](const QColor& colour) { return colour.alpha() == 0 || colour.alpha() == 255; };
    if (copyable && radius <= 0 && rect.width() > 2 && rect.height() > 2 && solid(fill) && solid(border))
        return paintSquareBox(painter, rect.toRect(), fill, border);
    // The size is whole here, so `toSize` rounds nothing. Null stands for both a box that cannot
    // be copied and one too large to keep.
    const QImage* box = copyable ? drawnBox(rect.size().toSize(), fill, border, radius) : nullptr;
    if (box)
        painter.drawImage(rect.topLeft(), *box);
    else
        drawBox(painter, rect, fill, border, radius);
}

TextBlock::TextBlock(const QString& text, const QFont& font, QSize box)
    : font{font}, lineHeight{qRound(emOf(font) * 1.25)}, shaping{std::make_shared<std::optional<Shaping>>()}
{
    // Leaves no lines, and `extent` as the default `QSize`, which is -1 by -1 and not 0 by 0.
    if (text.isEmpty())
        return;
    // A `QTextLayout` takes one paragraph and breaks it at line separators, not at "\n". Dropping
    // "\r" first makes "\r\n" a single break. Positions in the layout are positions in `flowing`,
    // which the loop relies on.
    const QString flowing = QString{text}.remove('\r').replace('\t', ' ').replace('\n', QChar::LineSeparator);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout{flowing, font};
    layout.setTextOption(wrapping);

    const QFontMetricsF metrics{font};
    const auto add = [&](const QString& line) { lines.push_back({line, metrics.horizontalAdvance(line)}); };
    // At least one line is laid out even in a box lower than a line. With lines of 15 pixels a box
    // of 40 holds 2.
    const int room = std::max(1, box.height() / lineHeight);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && !cut; line = layout.createLine()) {
        line.setLineWidth(box.width());
        const QString rest = flowing.mid(line.textStart());
        // True on the last line that fits if more than blanks follow it, so trailing empty lines
        // do not count as lost text.
        cut = lines.size() + 1 >= room && !rest.mid(line.textLength()).trimmed().isEmpty();
        // The last line takes all that remains, its breaks turned into spaces. The ellipsis is
        // appended beforehand, so it shows even where `elidedText` finds nothing to shorten.
        if (cut)
            add(metrics.elidedText(rest.simplified() + u'…', Qt::ElideRight, box.width()));
        else if (lines.size() < room)
            add(rest.left(line.textLength()).remove(QChar::LineSeparator));
    }
    layout.endLayout();
    // Tested after the loop, which a set `cut` would stop. At 9 points the least height is 13
    // pixels; a box of 12 still gets its line but counts as clipped.
    cut = cut || box.height() < qRound(emOf(font) * 1.1);

    double width = 0;
    for (const Line& line : lines)
        width = std::max(width, line.width);
    extent = {static_cast<int>(std::ceil(width)), static_cast<int>(lines.size()) * lineHeight};
}

TextBlock TextBlock::of(const QString& text, const QFont& font, QSize box)
{
    // Enough for the texts of a few pages. The glyphs hold fonts, which must go before the toolkit does.
    using Blocks = PaintMemo<TextBlock, QString, QFont, int, int>;
    static Blocks& blocks = *[] {
        qAddPostRoutine([] { blocks.clear(); });
        return new Blocks{1000};
    }();
    // Returns a copy, as the memo's reference may not outlive the next call. The copy shares
    // `shaping` with the kept block, so glyphs made while painting it serve later copies too.
    return blocks.get({text, font, box.width(), box.height()}, [&] { return TextBlock{text, font, box}; });
}

QRect TextBlock::placedIn(const QRect& box, Qt::Alignment alignment) const
{
    // The size is bounded first, so a block larger than the box is placed at the box's edges and
    // not outside them.
    return QStyle::alignedRect(Qt::LeftToRight, alignment, size().boundedTo(box.size()), box);
}

/// The lines as the painter would shape them, or null where its text must be drawn as it comes: turned or decorated.
const QList<TextBlock::Shaped>* TextBlock::shapedFor(const QPainter& painter) const
{
    const QFont& face = painter.font();
    if (painter.transform().type() > QTransform::TxTranslate || face.underline() || face.overline() ||
        face.strikeOut() || !painter.device())
        return nullptr;
    const int dpi = painter.device()->logicalDpiY();
    // Filled through the shared pointer, which is why a const method can do it, and only once.
    if (!*shaping) {
        QTextOption plain;
        plain.setTextDirection(painter.layoutDirection());
        QList<Shaped> shapedLines;
        for (const Line& line : lines) {
            // An empty line still gets an entry, since `paint` uses the same index for `lines` and
            // the shaped ones.
            if (line.text.isEmpty()) {
                shapedLines.push_back({});
                continue;
            }
            QTextLayout layout{line.text, face};
            layout.setTextOption(plain);
            layout.beginLayout();
            QTextLine only = layout.createLine();
            // Takes the whole text by its length and not by a width, so a line broken once is not
            // broken again.
            only.setNumColumns(line.text.size());
            layout.endLayout();
            shapedLines.push_back({only.glyphRuns(), only.ascent()});
        }
        *shaping = Shaping{dpi, std::move(shapedLines)};
    }
    // Glyphs fit the resolution they were shaped for. After a first paint at 96 dpi, a device of
    // 600 dpi gets null and draws from the text.
    return (*shaping)->dpi == dpi ? &(*shaping)->lines : nullptr;
}

void TextBlock::paint(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QColor& colour) const
{
    const QRect block = placedIn(box, alignment);
    // The share of the free room that goes to a line's left: a line of 60 pixels in a centred
    // block of 100 starts at 20.
    const double share = alignment & Qt::AlignRight ? 1 : alignment & Qt::AlignHCenter ? 0.5 : 0;
    // The baseline lies about a quarter em above the line's end: at 9 points 15 - 3 = 12 pixels
    // below the top. In a box of 12 pixels it moves up to 9, so the descenders keep their room.
    int baseline = block.top() + std::min(lineHeight, box.height()) - qRound(emOf(font) * 0.26);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    // Has to follow `setFont`, as the lines are shaped in the painter's current font.
    const QList<Shaped>* shaped = shapedFor(painter);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int left = block.left() + qRound((block.width() - lines[index].width) * share);
        // The runs count their positions from the line's top, `drawText` from the baseline, hence
        // the ascent taken off here.
        if (shaped)
            for (const QGlyphRun& run : (*shaped)[index].runs)
                painter.drawGlyphRun(QPointF(left, baseline - (*shaped)[index].ascent), run);
        else
            painter.drawText(left, baseline, lines[index].text);
        baseline += lineHeight;
    }
    painter.restore();
}

void paintText(QPainter& painter, const QRect& box, const QString& text, const QColor& colour, Qt::Alignment alignment)
{
    TextBlock::of(text, painter.font(), box.size()).paint(painter, box, alignment, colour);
}

} // namespace libtov::wux
