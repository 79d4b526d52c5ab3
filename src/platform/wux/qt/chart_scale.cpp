/*
 * Works out the range and line distance of a chart's axis, maps values to pixels on it and paints
 * upright text. Scale::of() widens an empty range, since roundStep() and yOf() need high above
 * low.
 */
#include "platform/wux/qt/chart_scale.h"

#include "platform/wux/qt/look.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace libtov::wux {

namespace {

/// 1, 2 or 5 times a power of ten, giving at most so many steps.
double roundStep(double range, int steps)
{
    // For a range of 93 in 7 steps the power is 10: 9.3 steps of 10 are too many, 4.65 steps of 20
    // fit, so the result is 20.
    const double power = std::pow(10, std::floor(std::log10(range / steps)));
    for (const double factor : {1, 2, 5})
        if (range / (factor * power) <= steps)
            return factor * power;
    return 10 * power;
}

} // namespace

Scale Scale::of(double least, double most, double lowerBound, double upperBound, bool automatic, double plotHeight)
{
    double low = lowerBound;
    double high = upperBound;
    if (automatic) {
        // Take values from 3 to 88 and a plot height of 200: the margin of 8.5 would pass zero, so
        // low is 0; 88 in at most 7 steps gives 20, and the axis runs from 0 to 100.
        const double margin = std::max((most - least) / 10, 1.0);
        low = least >= 0 ? std::max(0.0, least - margin) : least - margin;
        high = most;
    }
    if (!(high > low))
        high = low + 1;
    const double step = roundStep(high - low, std::clamp<int>(static_cast<int>(plotHeight / 28), 2, 10));
    return automatic ? Scale{std::floor(low / step) * step, std::ceil(high / step) * step, step}
                     : Scale{low, high, step};
}

int Scale::yOf(double value, const QRectF& plot) const
{
    return qRound(plot.bottom() - plot.height() * std::clamp((value - low) / (high - low), 0.0, 1.0));
}

void paintUpright(QPainter& painter, const QRect& box, const QString& text, const QColor& colour, int alignment)
{
    painter.save();
    // After the turn x runs up the box and y to the right, hence the swapped height and width.
    painter.translate(box.left(), box.bottom());
    painter.rotate(-90);
    paintText(painter, {0, 0, box.height(), box.width()}, text, colour, Qt::Alignment{alignment} | Qt::AlignVCenter);
    painter.restore();
}

} // namespace libtov::wux
