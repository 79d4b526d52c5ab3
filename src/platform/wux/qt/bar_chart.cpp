/*
 * Draws a bar chart as a widget and carries out the window's operations on it. The control keeps
 * only its record: the plot area, scale and label layout are worked out again from the record and
 * the widget's size whenever they are needed, so a change needs just a repaint. Screen and saved
 * picture share one paint method. The wux_raw methods at the end reach the control through the
 * frame by page and id.
 */
#include "platform/system/numbers.h"
#include "platform/wux/qt/chart_scale.h"
#include "platform/wux/qt/frame.h"
#include "platform/wux/qt/pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace libtov::wux {

namespace {

constexpr int lineHeight = 16;

// An infinite or NaN value counts as 0, so that it cannot spoil the scale or the pixel positions.
// The texts still use the raw value.
double heightOf(const chartValue& bar)
{
    return std::isfinite(bar.value) ? bar.value : 0;
}

QString describe(const chartValue& bar)
{
    return toQt(bar.label + L": " + formatNumber(bar.value));
}

// Used both to test whether the values fit and to draw them, so the two must keep the same format.
QString valueText(const chartValue& bar)
{
    return toQt(formatNumber(bar.value, 4));
}

class BarChartControl : public ControlOf<QWidget> {
public:
    // Without tracking, Qt reports mouse moves only while a button is held, and the tooltip would
    // not follow the pointer.
    explicit BarChartControl(const BarChart& record) : record{record} { setMouseTracking(true); }

    QImage picture() const
    {
        constexpr int sharpness = 2;
        QImage image{size() * sharpness, QImage::Format_RGB32};
        // A widget of 400 by 300 gives 800 by 600 pixels, but the ratio lets paint go on using the
        // widget's own coordinates.
        image.setDevicePixelRatio(sharpness);
        // A new QImage holds undefined pixels, so the background has to be filled in first.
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
        for (const chartValue& bar : bars())
            lines << describe(bar);
        return lines.join('\n');
    }

    BarChart record;

private:
    const std::vector<chartValue>& bars() const { return record.content.bars; }
    // The 70 is the 60 that plot leaves on the left and 10 on the right. The minimum of 1 keeps
    // pitch above zero in a very narrow widget.
    double plotWidth() const { return std::max(1, width() - 70); }
    // The width of one bar's column: 8 bars on a plot 400 wide get 50 each. The inner minimum
    // avoids dividing by zero when there are no bars.
    double pitch() const { return plotWidth() / std::max<int>(1, std::ssize(bars())); }

    int widestLabel() const
    {
        int widest = 0;
        for (const chartValue& bar : bars())
            widest = std::max(widest, fontMetrics().horizontalAdvance(toQt(bar.label)) + 2);
        return widest;
    }

    // One label that is too wide turns them all: at a pitch of 50 a widest label of 46 stays flat,
    // and 47 goes upright.
    bool labelsUpright() const { return widestLabel() > pitch() - 4; }
    int labelRoom() const { return labelsUpright() ? std::min(widestLabel(), height() / 3) : lineHeight; }
    QRectF plot() const
    {
        // In a widget 300 high with flat labels the plot is 300 - 44 - 16 - 16 - 12 = 212 high. It
        // ends at 256, which leaves room below for the bar labels and the x label.
        return {60, 44, plotWidth(), std::max(1.0, height() - 44.0 - labelRoom() - lineHeight - 12)};
    }

    Scale scale() const
    {
        // The minimum and maximum of an empty range are undefined, so a chart without bars takes
        // the other branch even with autoScale on.
        const bool automatic = record.autoScale && !bars().empty();
        const auto [least, most] =
            automatic ? std::ranges::minmax(bars(), {}, heightOf) : std::ranges::min_max_result<chartValue>{};
        return Scale::of(heightOf(least), heightOf(most), record.content.lowerBound, record.content.upperBound,
                         automatic, plot().height());
    }

    void paintAxes(QPainter& painter, const Scale& scale, const QRectF& plot) const
    {
        const QColor grey = toQt(theme().greyText);
        const QRect area = plot.toRect();
        // The small tolerance keeps the top line when rounding turns 5 steps into 4.9999999. From
        // 0 to 100 in steps of 20 this draws 6 lines.
        for (int line = 0; line <= (scale.high - scale.low) / scale.step + 1e-6; ++line) {
            const double value = scale.low + line * scale.step;
            const int y = scale.yOf(value, plot);
            painter.fillRect(area.left(), y, area.width(), 1, blend(background(), lineColour(), line ? 40 : 100));
            paintText(painter, {lineHeight, y - lineHeight / 2, area.left() - lineHeight - 6, lineHeight},
                      toQt(formatNumber(value)), grey, Qt::AlignRight | Qt::AlignVCenter);
        }
        paintUpright(painter, {0, area.top(), lineHeight, area.height()}, toQt(record.content.yLabel), grey,
                     Qt::AlignHCenter);
        paintText(painter, {area.left(), height() - lineHeight - 2, area.width(), lineHeight},
                  toQt(record.content.xLabel), grey, Qt::AlignCenter);
    }

    void paintBars(QPainter& painter, const Scale& scale, const QRectF& plot) const
    {
        const QColor colour = toQt(record.colour.value_or(theme().accent));
        // Bars fill 70% of their column up to 60 pixels: a pitch of 50 gives 35, and a pitch of
        // 100 gives 60.
        const double barWidth = std::min(pitch() * 0.7, 60.0);
        const int base = scale.yOf(0, plot);
        const bool upright = labelsUpright();
        const int room = labelRoom();
        // Upright labels need 13 pixels each. At a pitch of 5 the quotient 2.6 rounds up to 3, so
        // every third label is drawn. Rounding up a positive number gives at least 1, so the
        // remainder below is defined.
        const int labelEvery = static_cast<int>(std::ceil((lineHeight - 3) / pitch()));
        // All or none: a lone round number would single out its bar.
        const bool valuesFit = std::ranges::all_of(record.content.bars, [this](const chartValue& bar) {
            return fontMetrics().horizontalAdvance(valueText(bar)) < pitch() - 2;
        });
        for (int index = 0; const chartValue& bar : bars()) {
            const double middle = plot.left() + (index + 0.5) * pitch();
            const int top = scale.yOf(heightOf(bar), plot);
            // A negative value puts top below base and makes the height negative; normalized turns
            // the rectangle round. With base 200 and top 230 it covers 200 to 230.
            painter.fillRect(QRectF{middle - barWidth / 2, 1.0 * top, barWidth, 1.0 * base - top}.normalized(), colour);

            const QRect slot{qRound(middle - pitch() / 2), qRound(plot.bottom()) + 5, qRound(pitch()), room};
            if (valuesFit)
                paintText(painter, {slot.left(), std::min(top, base) - lineHeight, slot.width(), lineHeight},
                          valueText(bar), textColour(), Qt::AlignCenter);
            if (!upright)
                paintText(painter, slot, toQt(bar.label), textColour(), Qt::AlignCenter);
            else if (index % labelEvery == 0)
                paintUpright(painter, {qRound(middle) - lineHeight / 2, slot.top(), lineHeight, room}, toQt(bar.label),
                             textColour(), Qt::AlignRight);
            ++index;
        }
    }

    void paint(QPainter& painter) const
    {
        const QRect heading{0, 0, width(), 24};
        TextBlock::of(caption(), fontOf({.size = 11}, theme()), heading.size())
            .paint(painter, heading, Qt::AlignCenter, textColour());
        paintAxes(painter, scale(), plot());
        paintBars(painter, scale(), plot());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter{this};
        paint(painter);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // With a pitch of 50, x = 185 gives (185 - 60) / 50 = 2.5, which is bar 2. The test for 0
        // comes before the cast, since -0.5 would truncate to bar 0. The height of the pointer
        // plays no part.
        const double index = (event->position().x() - plot().left()) / pitch();
        const bool onBar = index >= 0 && index < static_cast<double>(bars().size());
        setToolTip(onBar ? plainTooltip(describe(bars()[static_cast<std::size_t>(index)])) : QString{});
    }
};

} // namespace

void wux_raw::addBarChart(Name page, const BarChart& chart)
{
    frame->add<BarChartControl>(page, chart);
}

bool wux_raw::barChartReload(Name page, int id, const BarChartContent& content, Error error)
{
    return frame->with<BarChartControl>(page, id, error, [&](auto& chart) {
        // Replaces the content alone; the colour and the autoScale flag stay as they were.
        chart.record.content = content;
        chart.update();
    });
}

bool wux_raw::barChartScaleGet(Name page, int id, bool& autoScale, Error error) const
{
    return frame->with<BarChartControl>(page, id, error, [&](auto& chart) { autoScale = chart.record.autoScale; });
}

bool wux_raw::barChartScaleSet(Name page, int id, bool autoScale, Error error)
{
    return frame->with<BarChartControl>(page, id, error, [&](auto& chart) {
        chart.record.autoScale = autoScale;
        chart.update();
    });
}

bool wux_raw::barChartNameGet(Name page, int id, std::wstring& title, Error error) const
{
    return frame->with<BarChartControl>(page, id, error, [&](auto& chart) { title = chart.record.content.title; });
}

bool wux_raw::barChartSave(Name page, int id, const Path& file, imgFormat format, Error error) const
{
    // The picture is drawn anew at the widget's current size, and the same error string is passed
    // on to writePicture.
    return frame->with<BarChartControl>(
        page, id, error, [&](auto& chart) { return writePicture(chart.picture(), file, format, error); });
}

} // namespace libtov::wux
