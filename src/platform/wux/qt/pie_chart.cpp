/*
 * Draws a pie or doughnut chart with a title and a legend, and marks the slice under the mouse.
 * The control stores only its content and the hovered index; disc, legend and slice outlines are
 * worked out from these and the widget's size at each paint and mouse move, so drawing and hit
 * testing agree. A change to either ends in `hover`, which renews the tooltip and asks for a
 * repaint.
 */
#include "platform/system/numbers.h"
#include "platform/wux/qt/frame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace libtov::wux {

namespace {

// Kept free around the disc: a grown slice or an arc reaches 5 pixels out, which still fits.
// Shrunk slices draw back by the same 6.
constexpr int hoverRoom = 6;
constexpr int legendRow = 18;

// Negative, infinite and NaN values weigh nothing, so one of them cannot spoil the total that the
// shares are divided by.
double weightOf(const pieChartData& slice)
{
    return std::isfinite(slice.value) ? std::max(slice.value, 0.0) : 0;
}

/// Part of a ring or a disc. The angles are fractions of a turn, clockwise from the top.
QPainterPath sector(QPointF centre, double inner, double outer, double from, double span)
{
    const auto circle = [centre](double radius) {
        return QRectF{centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
    };
    // Qt counts degrees anticlockwise from three o'clock. A quarter turn from the top thus becomes
    // 90 - 90 = 0, and clockwise spans are negative.
    const double start = 90 - 360 * from;
    QPainterPath path;
    path.arcMoveTo(circle(outer), start);
    path.arcTo(circle(outer), start, -360 * span);
    // The inner arc runs back the other way, so that the outline closes into a ring segment;
    // without a hole the centre takes its place.
    if (inner > 0)
        path.arcTo(circle(inner), start - 360 * span, 360 * span);
    else
        path.lineTo(centre);
    path.closeSubpath();
    return path;
}

class PieChartControl : public ControlOf<QWidget> {
public:
    // Without tracking, Qt reports mouse moves only while a button is held.
    explicit PieChartControl(const PieChart& record) : content{record.content} { setMouseTracking(true); }

    void change(const PieChartContent& newContent)
    {
        content = newContent;
        // The old index may lie past the end of the new slices, so it is dropped along with its
        // tooltip.
        hover(-1);
    }

    QString caption() const override { return toQt(content.title); }

    QString reading() const override
    {
        QStringList lines;
        for (const pieChartData& slice : content.slices)
            lines << toQt(slice.label + L": " + formatNumber(slice.value, 12));
        return lines.join('\n');
    }

    bool clipped() const override { return title().clipped(); }

private:
    int count() const { return std::ssize(content.slices); }
    TextBlock title() const { return TextBlock::of(caption(), font(), {width(), 32}); }
    // An untitled chart has a title height of -1, so the body starts at 1; a title of 15 pixels
    // puts it at 17.
    QRect body() const { return rect().adjusted(0, title().size().height() + 2, 0, 0); }

    double share(int index) const
    {
        double total = 0;
        for (const pieChartData& slice : content.slices)
            total += weightOf(slice);
        // With nothing to show the total is 0, and each share is 0 instead of a division by zero.
        return total > 0 ? weightOf(content.slices[index]) / total : 0;
    }

    QString legendText(int index) const
    {
        return toQt(content.slices[index].label + L" (" + formatFixed(100 * share(index), 1) + L"%)");
    }

    /// Beside the disc or under it, whichever leaves the disc larger.
    std::pair<QRect, QRect> discAndLegend() const
    {
        int legendWidth = 0;
        // The text starts 16 pixels into its row, after the coloured mark; 20 leaves 4 to spare.
        for (int index = 0; index < count(); ++index)
            legendWidth = std::max(legendWidth, fontMetrics().horizontalAdvance(legendText(index)) + 20);
        const QRect room = body();
        const QSize legend = QSize{legendWidth, count() * legendRow}.boundedTo(room.size());
        // Both are the side of the disc that each arrangement would allow. In a room of 300 by 200
        // with a legend of 100 by 54, beside gives min(200, 192) = 192 and under it min(300, 142)
        // = 142, so the legend goes beside. It can claim at most two thirds of the width here, and
        // what sticks out is cut off by `& room`.
        const int beside = std::min(room.height(), room.width() - std::min(legend.width(), room.width() * 2 / 3) - 8);
        const int above = std::min(room.width(), room.height() - legend.height() - 4);
        if (beside >= above) {
            const int left = room.left() + std::max(0, room.width() - beside - 8 - legend.width()) / 2;
            const QRect disc{left, room.center().y() - beside / 2, beside, beside};
            return {disc, QRect{{left + beside + 8, room.center().y() - legend.height() / 2}, legend} & room};
        }
        const QRect disc{room.center().x() - above / 2, room.top(), above, above};
        return {disc, {{room.center().x() - legend.width() / 2, disc.bottom() + 4}, legend}};
    }

    QPainterPath shape(const QRectF& disc, int index, double innerChange = 0, double outerChange = 0) const
    {
        // A slice starts where the shares before it end: after shares of 0.25 and 0.5 the third
        // starts at 0.75 of a turn.
        double from = 0;
        for (int earlier = 0; earlier < index; ++earlier)
            from += share(earlier);
        const double radius = disc.width() / 2 - hoverRoom;
        return sector(disc.center(), holeOf(disc) + innerChange, radius + outerChange, from, share(index));
    }

    double holeOf(const QRectF& disc) const { return content.doughnut ? (disc.width() / 2 - hoverRoom) * 0.58 : 0; }

    void paintSlice(QPainter& painter, const QRectF& disc, int index) const
    {
        const QColor colour = toQt(content.slices[index].colour);
        const bool hot = index == hovered;
        const bool grows = hot && content.hover == pieChartHover::grow;
        const bool shrinks = hovered >= 0 && !hot && content.hover == pieChartHover::shrinkOthers;
        // Painted before the slice, which then covers all of it but the outer 5 pixels.
        if (hot && content.hover == pieChartHover::arc)
            painter.fillPath(shape(disc, index, 0, hoverRoom - 1), blend(background(), colour, 40));
        const QPainterPath path = shape(disc, index, 0, grows ? hoverRoom - 1 : shrinks ? -hoverRoom : 0);
        painter.fillPath(path, colour);
        // A slice that fills the whole turn has its two straight edges on top of each other;
        // stroked, they would show as a seam.
        if (share(index) < 1)
            painter.strokePath(path, QPen{background()});
    }

    void paintEvent(QPaintEvent*) override
    {
        const auto [disc, legend] = discAndLegend();
        QPainter painter{this};
        painter.setRenderHint(QPainter::Antialiasing);
        title().paint(painter, rect(), Qt::AlignTop | Qt::AlignHCenter, toQt(theme().greyText));

        bool empty = true;
        for (int index = 0; index < count(); ++index) {
            if (share(index) > 0) {
                paintSlice(painter, disc, index);
                empty = false;
            }
            // 18 pixels per row as long as the legend has its full height. Squeezed to 60 pixels,
            // 5 rows get 12 each.
            const int pitch = legend.height() / count();
            const QRect row{legend.left(), legend.top() + index * pitch, legend.width(), pitch};
            paintBox(painter, QRect{row.left(), row.center().y() - 4, 10, 10}, toQt(content.slices[index].colour),
                     Qt::transparent, 2);
            paintText(painter, row.adjusted(16, 0, 0, 0), legendText(index),
                      index == hovered ? accent() : textColour());
        }
        if (empty)
            painter.fillPath(sector(QRectF{disc}.center(), holeOf(disc), disc.width() / 2.0 - hoverRoom, 0, 1),
                             toQt(theme().disabled));
    }

    void hover(int index)
    {
        hovered = index;
        setToolTip(index < 0 ? QString{} : plainTooltip(legendText(index)));
        update();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QRect disc = discAndLegend().first;
        int index = count() - 1;
        // Tests the slices at rest, not as grown or shrunk by hovering, so that the marking cannot
        // change its own hit and flicker. With no hit the index ends at -1.
        while (index >= 0 && !shape(disc, index).contains(event->position()))
            --index;
        // Most moves stay within a slice and need no repaint.
        if (index != hovered)
            hover(index);
    }

    void leaveEvent(QEvent*) override { hover(-1); }

    PieChartContent content;
    int hovered = -1;
};

} // namespace

void wux_raw::addPieChart(Name page, const PieChart& chart)
{
    frame->add<PieChartControl>(page, chart);
}

bool wux_raw::pieChartReload(Name page, int id, const PieChartContent& content, Error error)
{
    return frame->with<PieChartControl>(page, id, error, [&](auto& chart) { chart.change(content); });
}

} // namespace libtov::wux
