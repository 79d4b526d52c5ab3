#include "platform/wux/qt/application.h"
#include "platform/wux/qt/look.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using libtov::wux::paintBox;

/// A square box on whole pixels: its area, and a border whose every pixel, the corners too, has the border's colour.
TEST(PaintBoxTest, ASquareBoxIsItsAreaAndABorderWithWholeCorners)
{
    libtov::wux::application();
    const QColor ground{200, 220, 240};
    const QColor fill{250, 250, 250};
    const QColor border{120, 100, 140};
    QImage image{40, 30, QImage::Format_ARGB32_Premultiplied};
    image.fill(ground);
    QPainter painter{&image};
    paintBox(painter, QRectF{5, 4, 30, 20}, fill, border, 0);
    painter.end();

    QImage expected{image.size(), image.format()};
    expected.fill(ground);
    QPainter reference{&expected};
    reference.fillRect(QRect{5, 4, 30, 20}, border);
    reference.fillRect(QRect{6, 5, 28, 18}, fill);
    reference.end();
    EXPECT_EQ(image, expected);
}

} // namespace
