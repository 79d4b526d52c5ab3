#include "platform/wux/qt/application.h"
#include "platform/wux/qt/look.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using libtov::wux::paintBox;

/// A square box on whole pixels: its area, and a border whose every pixel, corners too, has the border's colour once.
TEST(PaintBoxTest, ASquareBoxIsItsAreaAndWholeLinesThatDoNotOverlap)
{
    libtov::wux::application();
    const QColor ground{200, 220, 240};
    const QColor fill{250, 250, 250};
    const QColor seeThrough{0, 0, 0, 128};
    for (const QColor& border : {QColor{120, 100, 140}, seeThrough}) {
        QImage image{40, 30, QImage::Format_ARGB32_Premultiplied};
        image.fill(ground);
        QPainter painter{&image};
        paintBox(painter, QRectF{5, 4, 30, 20}, fill, border, 0);
        painter.end();

        QImage expected{image.size(), image.format()};
        expected.fill(ground);
        QPainter reference{&expected};
        reference.fillRect(QRect{5, 4, 30, 20}, fill);
        for (int y = 4; y < 24; ++y)
            for (int x = 5; x < 35; ++x)
                if (x == 5 || x == 34 || y == 4 || y == 23)
                    reference.fillRect(QRect{x, y, 1, 1}, border);
        reference.end();
        EXPECT_EQ(image, expected) << "border alpha " << border.alpha();
    }
}

} // namespace
