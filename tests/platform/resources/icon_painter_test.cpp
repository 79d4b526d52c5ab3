/*
 * Paints icons into transparent images in memory and compares pixels, so no window is needed. Most
 * expectations compare one painting with another, which leaves the drawings free to change.
 */
#include "platform/resources/icon_painter.h"
#include "platform/resources/icons.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>

namespace {

constexpr int unknownId = 9999;
constexpr Colour orange = rgb(255, 128, 0);

QImage painted(int id, Colour tint = 0, QSize size = {32, 32}, double scale = 1)
{
    // The image has size times scale real pixels, while painting uses logical units: 16 by 16 at
    // scale 2 gives 32 by 32 pixels.
    QImage image{size * scale, QImage::Format_ARGB32_Premultiplied};
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter{&image};
    paintIcon(painter, QRectF{{0, 0}, size}, id, tint);
    return image;
}

// QGuiApplication keeps referring to the argument count and array, so they are members declared
// before it and outlive it.
class IconPainterTest : public testing::Test {
    int argumentCount = 1;
    char name[5] = "test";
    char* arguments[2] = {name, nullptr};
    QGuiApplication application{argumentCount, arguments};
};

TEST_F(IconPainterTest, EveryIconShowsADrawingAndAnUnknownIdTheFallback)
{
    const QImage blank = painted(icon::none);
    const QImage fallback = painted(unknownId);
    EXPECT_NE(fallback, blank);
    EXPECT_TRUE(iconOf(icon::none).isNull());

    QStringList ids = QDir{":/icons"}.entryList();
    ids.removeOne("unknown");
    // An empty listing would let the loop below pass without checking an icon.
    ASSERT_TRUE(ids.contains(QString::number(icon::logoPlaceholder)));
    for (const QString& id : ids) {
        EXPECT_NE(painted(id.toInt()), blank) << id.toInt();
        EXPECT_NE(painted(id.toInt()), fallback) << id.toInt();
    }
}

TEST_F(IconPainterTest, TintsGlyphsButNotTheLogo)
{
    EXPECT_EQ(painted(icon::add, orange).pixelColor(16, 16), QColor(255, 128, 0));
    EXPECT_EQ(painted(icon::add).pixelColor(16, 16), QColor(74, 74, 82));
    EXPECT_EQ(painted(icon::logo, orange), painted(icon::logo));
}

TEST_F(IconPainterTest, KeepsTheAspectAndDrawsAtTheDevicesResolution)
{
    const QImage square = painted(icon::back);
    // The 32-pixel icon is centred in the 72-pixel width, so it starts at (72 - 32) / 2 = 20.
    EXPECT_EQ(painted(icon::back, 0, {72, 32}).copy(20, 0, 32, 32), square);
    EXPECT_EQ(painted(icon::back, 0, {16, 16}, 2), square);
    EXPECT_EQ(iconOf(icon::back).pixmap({16, 16}, 2.0).toImage(), square);
}

} // namespace
