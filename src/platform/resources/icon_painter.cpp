#include "platform/resources/icon_painter.h"

#include "platform/resources/icons.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

constexpr Colour untintedGlyph = rgb(74, 74, 82);
constexpr double disabledOpacity = 0.35;

/// Glyphs are drawn in "currentColor". The logo names its colours, so no tint reaches it.
QByteArray tintedDrawing(int id, Colour tint)
{
    QFile file{QStringLiteral(":/icons/%1").arg(id)};
    if (!file.exists())
        file.setFileName(QStringLiteral(":/icons/unknown"));
    file.open(QIODevice::ReadOnly);

    const Colour colour = tint == 0 ? untintedGlyph : tint;
    return file.readAll().replace("currentColor",
                                  QColor{redOf(colour), greenOf(colour), blueOf(colour)}.name().toLatin1());
}

QPixmap transparentPixmap(QSize size)
{
    QPixmap pixmap{size};
    pixmap.fill(Qt::transparent);
    return pixmap;
}

/// Every drawing is square. A window shows a few icons again and again, so each stays rendered, in each of its tints
/// and sizes, until there are more than a few pages could show; pixmaps must go before the toolkit does.
const QPixmap& renderedIcon(int id, Colour tint, int pixels)
{
    using Rendered = std::map<std::tuple<int, Colour, int>, QPixmap>;
    static Rendered& rendered = *[] {
        qAddPostRoutine([] { rendered.clear(); });
        return new Rendered;
    }();
    constexpr std::size_t most = 1000;
    const auto key = std::tuple{id, tint, pixels};
    if (const auto found = rendered.find(key); found != rendered.end())
        return found->second;
    if (rendered.size() >= most)
        rendered.clear();

    QPixmap pixmap = transparentPixmap({pixels, pixels});
    QPainter painter{&pixmap};
    QSvgRenderer{tintedDrawing(id, tint)}.render(&painter);
    painter.end();
    return rendered[key] = std::move(pixmap);
}

class IconEngine : public QIconEngine {
public:
    IconEngine(int id, Colour tint) : id{id}, tint{tint} {}

    QIconEngine* clone() const override { return new IconEngine{id, tint}; }

    void paint(QPainter* painter, const QRect& area, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * disabledOpacity);
        paintIcon(*painter, area, id, tint);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return {};
        QPixmap result = transparentPixmap(size);
        QPainter painter{&result};
        paint(&painter, result.rect(), mode, state);
        return result;
    }

    /// A window manager gets a window's icon in these sizes.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    }

private:
    int id;
    Colour tint;
};

} // namespace

void paintIcon(QPainter& painter, const QRectF& area, int id, Colour tint)
{
    // The square is laid on whole pixels of the device, so that the rendered icon is copied and never resampled.
    const QTransform toDevice = painter.deviceTransform();
    const QRectF deviceArea = toDevice.mapRect(area);
    const int pixels = qRound(std::min(deviceArea.width(), deviceArea.height()));
    if (id == icon::none || area.isEmpty() || pixels < 1)
        return;

    const QPointF corner = deviceArea.center() - QPointF(pixels, pixels) / 2;
    const QRectF square{corner.toPoint(), QSizeF(pixels, pixels)};
    const QPixmap& pixmap = renderedIcon(id, tint, pixels);
    painter.drawPixmap(toDevice.inverted().mapRect(square), pixmap, pixmap.rect());
}

QIcon iconOf(int id, Colour tint)
{
    return id == icon::none ? QIcon{} : QIcon{new IconEngine{id, tint}};
}
