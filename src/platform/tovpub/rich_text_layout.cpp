/*
 * Lays out an RTF text for one width and draws it piece by piece into rectangles, on a painter
 * scaled to millimetres. The constructor reads the text and ties the line breaks to a made-up
 * device of 720 dots per inch, so the real one has no say in them. draw() then starts at the line
 * holding `progress.position`, draws the lines that fit and moves the position on for the next
 * call.
 */
#include "platform/tovpub/rich_text_layout.h"

#include "platform/tovpub/qt_support.h"
#include "platform/tovpub/rtf_reader.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <span>
#include <vector>

namespace {

/// Qt rounds font sizes to whole dots; at this resolution every half point is whole.
constexpr int dotsPerPoint = 10;
constexpr double dotsPerMillimetre = dotsPerPoint / millimetresPerPoint;

constexpr int defaultPointSize = 9;
constexpr int listIndent = 24; ///< In 1/96 inch.

struct Line {
    QTextBlock paragraph;
    QTextLine text;

    int start() const { return paragraph.position() + text.textStart(); }
    double top() const { return (paragraph.layout()->position().y() + text.y()) / dotsPerMillimetre; }
    double bottom() const { return top() + text.height() / dotsPerMillimetre; }
};

/// The line that holds `position` and all after it.
std::vector<Line> linesFrom(const QTextDocument& document, int position)
{
    document.documentLayout()->documentSize(); // Completes the layout.
    std::vector<Line> lines;
    for (QTextBlock block = document.findBlock(position); block.isValid(); block = block.next()) {
        for (int index = 0; index < block.layout()->lineCount(); ++index) {
            const Line line{block, block.layout()->lineAt(index)};
            // With lines starting at 0, 40 and 80 and position 50, the line at 40 drops the one
            // before it, and 40 and 80 remain.
            if (line.start() <= position)
                lines.clear();
            lines.push_back(line);
        }
    }
    return lines;
}

/// Qt scales fonts and list indents to the device, but takes a paragraph's margin as dots.
void scaleMargins(QTextDocument& document)
{
    constexpr double dotsPerScreenPixel = dotsPerPoint * 72.0 / 96;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Starts from the present format, as that also holds the paragraph's place in a list.
        QTextBlockFormat format = block.blockFormat();
        // A margin of 48 pixels becomes 360 dots; both are half an inch.
        format.setLeftMargin(format.leftMargin() * dotsPerScreenPixel);
        QTextCursor{block}.setBlockFormat(format);
    }
}

void drawListMarker(QPainter& painter, const Line& line)
{
    const QTextList* list = line.paragraph.textList();
    // QTextLine draws no markers, so they are drawn here, beside a paragraph's first line only.
    if (!list || line.text.lineNumber() > 0)
        return;
    const bool bullet = list->format().style() == QTextListFormat::ListDisc;
    const QString marker = (bullet ? QString{u'•'} : list->itemText(line.paragraph)) + "  ";
    QFont font = line.paragraph.charFormat().font().resolve(line.paragraph.document()->defaultFont());
    // Sized in dots, as a point size would be scaled by the real device's resolution: 9 points are
    // 90.
    font.setPixelSize(qRound(font.pointSizeF() * dotsPerPoint));

    const QPointF textStart = line.paragraph.layout()->position() + line.text.naturalTextRect().topLeft();
    painter.setFont(font);
    painter.drawText(textStart + QPointF{-QFontMetricsF{font}.horizontalAdvance(marker), line.text.ascent()}, marker);
}

} // namespace

RichTextLayout::RichTextLayout(std::string_view rtf, double width) : referenceDevice{1, 1, QImage::Format_RGB32}
{
    referenceDevice.setDotsPerMeterX(qRound(dotsPerMillimetre * 1000));
    referenceDevice.setDotsPerMeterY(qRound(dotsPerMillimetre * 1000));

    QFont font = documentFont(L"Calibri", defaultPointSize * dotsPerPoint);
    // Replaces the pixel size. drawListMarker() needs this, as pointSizeF() is -1 for a font sized
    // in pixels.
    font.setPointSize(defaultPointSize);
    document.setDefaultFont(font);
    readRtf(rtf, document);
    scaleMargins(document);
    document.documentLayout()->setPaintDevice(&referenceDevice);
    document.setUseDesignMetrics(true);
    document.setDocumentMargin(0);
    document.setIndentWidth(listIndent);
    document.setTextWidth(width * dotsPerMillimetre);
}

void RichTextLayout::draw(QPainter& painter, const XRECT& rect, double tallestLine, RichTextProgress& progress)
{
    const auto lines = linesFrom(document, static_cast<int>(progress.position));
    progress.bottom = rect.top;
    progress.done = document.isEmpty() || lines.empty();
    if (progress.done)
        return;

    const double top = lines.front().top();
    // Lines of 4 mm in a height of 10 mm: the third would end at 12, so two are drawn and `bottom`
    // is 8 below the top.
    auto end = std::ranges::find_if(lines, [&](const Line& line) { return line.bottom() - top > rect.height(); });
    // Draws nothing and leaves `done` false, so that the caller can go on with the same line in a
    // taller space.
    if (end == lines.begin() && end->bottom() - top <= tallestLine)
        return;
    end = std::max(end, lines.begin() + 1);
    const double height = std::min(std::prev(end)->bottom() - top, rect.height());

    painter.save();
    painter.setClipRect(QRectF{rect.left, rect.top, rect.width(), height});
    painter.translate(rect.left, rect.top - top);
    painter.scale(1 / dotsPerMillimetre, 1 / dotsPerMillimetre);
    // For text without a colour of its own.
    painter.setPen(Qt::black);
    for (const Line& line : std::span{lines.begin(), end}) {
        drawListMarker(painter, line);
        line.text.draw(&painter, line.paragraph.layout()->position());
    }
    painter.restore();

    progress.bottom = rect.top + height;
    progress.done = end == lines.end();
    if (!progress.done)
        progress.position = end->start();
}
