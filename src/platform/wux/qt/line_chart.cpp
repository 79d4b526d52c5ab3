/*
 * Draws line charts with axes, a legend and a tooltip for the point near the mouse. The plot area,
 * the scale and the legend's rows are worked out anew from the record and the widget's size on
 * each use, so a method that changes the record needs no more than update(). The legend is
 * measured first, as its height limits the plot's, which in turn feeds the scale. The screen and
 * the saved file go through the same paint(). Values that are not finite count as 0 for places and
 * scale, but reach formatNumber() unchanged.
 */
#include "platform/system/numbers.h"
#include "platform/wux/qt/chart_scale.h"
#include "platform/wux/qt/frame.h"
#include "platform/wux/qt/pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace libtov::wux {

namespace {

// Also the width of the column for the upright y label and the pitch of the legend's rows; plot()
// keeps two of them free under the axis.
constexpr int lineHeight = 16;
constexpr int legendSwatch = 18;
constexpr int legendGap = 14;
constexpr int pointRadius = 3;

double valueOf(const chartValue& point)
{
    return std::isfinite(point.value) ? point.value : 0;
}

QString describe(const lineInfo& line, const chartValue& point)
{
    return toQt(line.name + L"\n" + point.label + L": " + formatNumber(point.value));
}

class LineChartControl : public ControlOf<QWidget> {
public:
    // Without mouse tracking, moves would arrive only while a button is held, and the tooltip
    // would not follow the pointer.
    explicit LineChartControl(const LineChart& record) : record{record} { setMouseTracking(true); }

    // Paints at twice the resolution: 400 by 300 becomes 800 by 600 pixels, while paint() still
    // works in widget coordinates. The ground and the font are set here because a painter on an
    // image takes neither from the widget.
    QImage picture() const
    {
        constexpr int sharpness = 2;
        QImage image{size() * sharpness, QImage::Format_RGB32};
        image.setDevicePixelRatio(sharpness);
        image.fill(background());
        QPainter painter{&image};
        painter.setFont(font());
        paint(painter);
        return image;
    }

    QString caption() const override { return toQt(record.content.title); }

    QString reading() const override
    {
        QStringList lines;
        for (const lineInfo& line : chartLines()) {
            QStringList values;
            for (const chartValue& point : line.points)
                values << toQt(formatNumber(point.value));
            lines << toQt(line.name) + ": " + values.join(", ");
        }
        return lines.join('\n');
    }

    LineChart record;

private:
    const std::vector<lineInfo>& chartLines() const { return record.content.lines; }

    std::size_t pointCount() const
    {
        std::size_t most = 0;
        for (const lineInfo& line : chartLines())
            most = std::max(most, line.points.size());
        return most;
    }

    /// Past the given colours each line gets a hue of its own, a golden angle from the last, and a dash.
    QColor colourOf(std::size_t index) const
    {
        if (index < record.colours.size())
            return toQt(record.colours[index]);
        // The index counts the given colours too. The hues for 0, 1 and 2 are 0.1, 0.718 and 0.336
        // once fmod drops the whole turns, and odd indexes are darker.
        const double hue = std::fmod(0.1 + 0.618034 * static_cast<double>(index), 1.0);
        return QColor::fromHsvF(static_cast<float>(hue), 0.75F, index % 2 ? 0.6F : 0.8F);
    }

    // With no given colours, all lines are solid. With two, the third and later ones are dashed,
    // which tells them from the given ones.
    Qt::PenStyle styleOf(std::size_t index) const
    {
        return record.colours.empty() || index < record.colours.size() ? Qt::SolidLine : Qt::DashLine;
    }

    QString legendText(std::size_t index) const { return toQt(chartLines()[index].name); }

    /// The legend's entries in rows that fit the width, each row a list of (index, width).
    std::vector<std::vector<std::pair<std::size_t, int>>> legendRows() const
    {
        std::vector<std::vector<std::pair<std::size_t, int>>> rows;
        const int room = std::max(1, width() - 20);
        // Starting full makes the first entry open a row. In a room of 200, entries of 90, 90 and
        // 60 fill 90, then 90 + 14 + 90 = 194, and the third, which would reach 268, goes to a new
        // row.
        int used = room;
        for (std::size_t index = 0; index < chartLines().size(); ++index) {
            const int entry = std::min(room, legendSwatch + 10 + fontMetrics().horizontalAdvance(legendText(index)));
            if (used + legendGap + entry > room) {
                rows.emplace_back();
                used = -legendGap;
            }
            rows.back().emplace_back(index, entry);
            used += legendGap + entry;
        }
        return rows;
    }

    int legendHeight() const
    {
        const auto rows = legendRows();
        return rows.empty() ? 0 : static_cast<int>(rows.size()) * lineHeight + 8;
    }

    // Leaves 44 above for the heading, 60 on the left for the numbers and the y label, 20 on the
    // right, and room below for the axis numbers, the x label and the legend. A height of 300 with
    // one legend row puts the bottom at 300 - 24 - 32 - 12 = 232. The minimum of 1 keeps the size
    // above 0 in a tiny widget.
    QRectF plot() const
    {
        const double bottom = height() - legendHeight() - 2.0 * lineHeight - 12;
        return {60, 44, std::max(1, width() - 80) * 1.0, std::max(1.0, bottom - 44)};
    }

    // Spreads the longest line over the full width, so shorter lines stop early: of 5 places in
    // 400 pixels starting at 60, index 1 lies at 160. A single point goes to the middle, which
    // also avoids dividing by 0.
    double xOf(std::size_t index, const QRectF& plot) const
    {
        const std::size_t count = pointCount();
        if (count <= 1)
            return plot.center().x();
        return plot.left() + plot.width() * static_cast<double>(index) / static_cast<double>(count - 1);
    }

    Scale scale() const
    {
        bool any = false;
        double least = 0, most = 0;
        for (const lineInfo& line : chartLines())
            for (const chartValue& point : line.points) {
                // The first point replaces the initial 0, which would otherwise count as a value.
                // With no points at all, automatic scaling is turned off below.
                least = any ? std::min(least, valueOf(point)) : valueOf(point);
                most = any ? std::max(most, valueOf(point)) : valueOf(point);
                any = true;
            }
        return Scale::of(least, most, record.content.lowerBound, record.content.upperBound, record.autoScale && any,
                         plot().height());
    }

    /// The points of the longest line name the places on the x axis.
    const lineInfo* longestLine() const
    {
        const auto longest =
            std::ranges::max_element(chartLines(), {}, [](const lineInfo& line) { return line.points.size(); });
        return longest == chartLines().end() ? nullptr : &*longest;
    }

    void paintAxes(QPainter& painter, const Scale& scale, const QRectF& plot) const
    {
        const QColor grey = toQt(theme().greyText);
        const QRect area = plot.toRect();
        // The small addition keeps the top line when the division falls just short, as 0.3 / 0.1
        // does at 2.9999999999999996.
        for (int line = 0; line <= (scale.high - scale.low) / scale.step + 1e-6; ++line) {
            const double value = scale.low + line * scale.step;
            const int y = scale.yOf(value, plot);
            painter.fillRect(area.left(), y, area.width(), 1, blend(background(), lineColour(), line ? 40 : 100));
            paintText(painter, {lineHeight, y - lineHeight / 2, area.left() - lineHeight - 6, lineHeight},
                      toQt(formatNumber(value)), grey, Qt::AlignRight | Qt::AlignVCenter);
        }
        paintUpright(painter, {0, area.top(), lineHeight, area.height()}, toQt(record.content.yLabel), grey,
                     Qt::AlignHCenter);

        // Each place on the x axis is named by its number; the label is in the tooltip.
        const std::size_t count = pointCount();
        const double pitch = count > 1 ? plot.width() / static_cast<double>(count - 1) : plot.width();
        const int numberWidth = fontMetrics().horizontalAdvance(QString::number(count)) + 6;
        // Leaves out numbers that would overlap: with 4 pixels between points and numbers 24 wide,
        // every sixth point gets one.
        const std::size_t every = static_cast<std::size_t>(std::max(1.0, std::ceil(numberWidth / pitch)));
        // The longest line has exactly pointCount() points, so the index stays within it.
        if (const lineInfo* longest = longestLine())
            for (std::size_t index = 0; index < count; index += every) {
                const int x = qRound(xOf(index, plot));
                painter.fillRect(x, area.bottom(), 1, 4, lineColour());
                paintText(painter, {x - numberWidth, area.bottom() + 5, 2 * numberWidth, lineHeight},
                          QString::number(longest->points[index].id), textColour(), Qt::AlignCenter);
            }
        paintText(painter, {area.left(), area.bottom() + 5 + lineHeight, area.width(), lineHeight},
                  toQt(record.content.xLabel), grey, Qt::AlignCenter);
    }

    void paintLines(QPainter& painter, const Scale& scale, const QRectF& plot) const
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // Leaves room for the whole dot of a point on the edge, its radius of 3 and 1 more for the
        // outline. What lies further out is cut off.
        painter.setClipRect(plot.adjusted(-pointRadius - 1, -pointRadius - 1, pointRadius + 1, pointRadius + 1));
        for (std::size_t index = 0; index < chartLines().size(); ++index) {
            const auto& points = chartLines()[index].points;
            QPainterPath path;
            for (std::size_t at = 0; at < points.size(); ++at) {
                const QPointF place{xOf(at, plot), 1.0 * scale.yOf(valueOf(points[at]), plot)};
                at ? path.lineTo(place) : path.moveTo(place);
            }
            const QColor colour = colourOf(index);
            painter.strokePath(path, QPen{colour, 2, styleOf(index), Qt::RoundCap, Qt::RoundJoin});
            // The dots come after the stroke so that they lie on top of it. For a line of one
            // point, the dot is all there is to see.
            for (std::size_t at = 0; at < points.size(); ++at) {
                painter.setPen(QPen{background(), 1});
                painter.setBrush(colour);
                painter.drawEllipse(QPointF{xOf(at, plot), 1.0 * scale.yOf(valueOf(points[at]), plot)}, pointRadius,
                                    pointRadius);
            }
        }
        painter.restore();
    }

    void paintLegend(QPainter& painter) const
    {
        int top = height() - legendHeight() + 4;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        for (const auto& row : legendRows()) {
            // Starts below 0 because the first entry has no gap before it: two entries of 90 give
            // 194, which in a width of 220 starts at 13.
            int rowWidth = -legendGap;
            for (const auto& [index, entry] : row)
                rowWidth += legendGap + entry;
            int left = std::max(10, (width() - rowWidth) / 2);
            for (const auto& [index, entry] : row) {
                const double middle = top + lineHeight / 2.0;
                painter.setPen(QPen{colourOf(index), 2, styleOf(index), Qt::RoundCap});
                painter.drawLine(QPointF{left + 1.0, middle}, QPointF{left + legendSwatch - 1.0, middle});
                paintText(painter, {left + legendSwatch + 6, top, entry - legendSwatch - 6, lineHeight},
                          legendText(index), textColour());
                left += entry + legendGap;
            }
            top += lineHeight;
        }
        painter.restore();
    }

    void paint(QPainter& painter) const
    {
        const QRect heading{0, 0, width(), 24};
        TextBlock::of(caption(), fontOf({.size = 11}, theme()), heading.size())
            .paint(painter, heading, Qt::AlignCenter, textColour());
        const Scale scaled = scale();
        const QRectF area = plot();
        paintAxes(painter, scaled, area);
        paintLines(painter, scaled, area);
        paintLegend(painter);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter{this};
        paint(painter);
    }

    /// The nearest point within a few pixels.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const Scale scaled = scale();
        const QRectF area = plot();
        QString tip;
        // Points 8 pixels away or further do not count, and of two equally near ones the first
        // found stays. The places are computed as in paintLines(), so they match the dots.
        double nearest = 8;
        for (const lineInfo& line : chartLines())
            for (std::size_t at = 0; at < line.points.size(); ++at) {
                const QPointF place{xOf(at, area), 1.0 * scaled.yOf(valueOf(line.points[at]), area)};
                if (const double distance = QLineF{place, event->position()}.length(); distance < nearest) {
                    nearest = distance;
                    tip = describe(line, line.points[at]);
                }
            }
        // An empty tip clears the last one once the pointer has left its point.
        setToolTip(tip.isEmpty() ? QString{} : plainTooltip(tip));
    }
};

} // namespace

void wux_raw::addLineChart(Name page, const LineChart& chart)
{
    frame->add<LineChartControl>(page, chart);
}

// The colours and autoScale lie outside the content and are kept; the title, labels, lines and
// bounds are replaced.
bool wux_raw::lineChartReload(Name page, int id, const LineChartContent& content, Error error)
{
    return frame->with<LineChartControl>(page, id, error, [&](auto& chart) {
        chart.record.content = content;
        chart.update();
    });
}

// On failure autoScale is left untouched.
bool wux_raw::lineChartScaleGet(Name page, int id, bool& autoScale, Error error) const
{
    return frame->with<LineChartControl>(page, id, error, [&](auto& chart) { autoScale = chart.record.autoScale; });
}

bool wux_raw::lineChartScaleSet(Name page, int id, bool autoScale, Error error)
{
    return frame->with<LineChartControl>(page, id, error, [&](auto& chart) {
        chart.record.autoScale = autoScale;
        chart.update();
    });
}

bool wux_raw::lineChartNameGet(Name page, int id, std::wstring& title, Error error) const
{
    return frame->with<LineChartControl>(page, id, error, [&](auto& chart) { title = chart.record.content.title; });
}

// Paints the chart afresh at its present size instead of copying the screen.
bool wux_raw::lineChartSave(Name page, int id, const Path& file, imgFormat format, Error error) const
{
    return frame->with<LineChartControl>(
        page, id, error, [&](auto& chart) { return writePicture(chart.picture(), file, format, error); });
}

} // namespace libtov::wux
