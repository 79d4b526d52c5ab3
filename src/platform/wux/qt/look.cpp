#include "platform/wux/qt/look.h"

#include "platform/system/fonts.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace libtov::wux {

namespace {

double emOf(const QFont& font)
{
    return font.pointSizeF() * 96 / 72;
}

} // namespace

QString plainTooltip(const QString& text)
{
    constexpr int longestUnwrapped = 80;
    if (text.isEmpty())
        return {};
    return QString{"<p style='white-space:%1'>%2</p>"}.arg(text.size() > longestUnwrapped ? "pre-wrap" : "pre",
                                                           text.toHtmlEscaped());
}

QFont fontOf(const Font& font, const Theme& theme)
{
    const std::wstring& name = font.name.empty() ? theme.fontName : font.name;
    const Typeface* typeface = findTypeface(name);
    QFont result{typeface ? QString::fromUtf8(typeface->family.data(), std::ssize(typeface->family)) : toQt(name)};
    result.setPointSizeF(font.size > 0 ? font.size : theme.fontSize);
    result.setWeight(font.bold ? QFont::DemiBold : typeface && typeface->light ? QFont::Light : QFont::Normal);
    // Without horizontal hinting a text is equally wide at every display scale.
    result.setHintingPreference(QFont::PreferVerticalHinting);
    return result;
}

QPalette paletteOf(const Theme& theme)
{
    const QColor background = toQt(theme.background);
    const QColor text = toQt(theme.text);
    QPalette palette{background, background};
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

QColor blend(const QColor& base, const QColor& colour, int percent)
{
    const auto mix = [percent](int from, int to) { return from + (to - from) * percent / 100; };
    return {mix(base.red(), colour.red()), mix(base.green(), colour.green()), mix(base.blue(), colour.blue())};
}

void paintBox(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A fill that cannot be seen still costs its whole area.
    painter.setBrush(fill.alpha() ? QBrush{fill} : QBrush{Qt::NoBrush});
    painter.setPen(border.alpha() ? QPen{border} : QPen{Qt::NoPen});
    painter.drawRoundedRect(border.alpha() ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect, radius, radius);
    painter.restore();
}

TextBlock::TextBlock(const QString& text, const QFont& font, QSize box)
    : font{font}, lineHeight{qRound(emOf(font) * 1.25)}
{
    if (text.isEmpty())
        return;
    const QString flowing = QString{text}.remove('\r').replace('\t', ' ').replace('\n', QChar::LineSeparator);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout{flowing, font};
    layout.setTextOption(wrapping);

    const int room = std::max(1, box.height() / lineHeight);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && !cut; line = layout.createLine()) {
        line.setLineWidth(box.width());
        const QString rest = flowing.mid(line.textStart());
        cut = lines.size() + 1 >= room && !rest.mid(line.textLength()).trimmed().isEmpty();
        if (cut)
            lines << QFontMetricsF{font}.elidedText(rest.simplified() + u'…', Qt::ElideRight, box.width());
        else if (lines.size() < room)
            lines << rest.left(line.textLength()).remove(QChar::LineSeparator);
    }
    layout.endLayout();
    cut = cut || box.height() < qRound(emOf(font) * 1.1);
}

QSize TextBlock::size() const
{
    const QFontMetricsF metrics{font};
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {static_cast<int>(std::ceil(width)), static_cast<int>(lines.size()) * lineHeight};
}

QRect TextBlock::placedIn(const QRect& box, Qt::Alignment alignment) const
{
    return QStyle::alignedRect(Qt::LeftToRight, alignment, size().boundedTo(box.size()), box);
}

void TextBlock::paint(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QColor& colour) const
{
    const QRect block = placedIn(box, alignment);
    const QFontMetricsF metrics{font};
    const double share = alignment & Qt::AlignRight ? 1 : alignment & Qt::AlignHCenter ? 0.5 : 0;
    int baseline = block.top() + std::min(lineHeight, box.height()) - qRound(emOf(font) * 0.26);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    for (const QString& line : lines) {
        const double indent = (block.width() - metrics.horizontalAdvance(line)) * share;
        painter.drawText(block.left() + qRound(indent), baseline, line);
        baseline += lineHeight;
    }
    painter.restore();
}

void paintText(QPainter& painter, const QRect& box, const QString& text, const QColor& colour, Qt::Alignment alignment)
{
    TextBlock{text, painter.font(), box.size()}.paint(painter, box, alignment, colour);
}

} // namespace libtov::wux
