#pragma once

#include <QRectF>

class QPainter;
class QColor;
class QRect;
class QString;

namespace libtov::wux {

/// The values that a chart's axis runs over, and the distance of its lines.
struct Scale {
    double low;
    double high;
    double step;

    /// Automatic scaling fits the values, from a round number to a round number; otherwise the bounds hold.
    static Scale of(double least, double most, double lowerBound, double upperBound, bool automatic, double plotHeight);

    int yOf(double value, const QRectF& plot) const;
};

/// Text that reads upwards, ending at the top of the box.
void paintUpright(QPainter& painter, const QRect& box, const QString& text, const QColor& colour, int alignment);

} // namespace libtov::wux
