// Draws the product's icon as a PNG of one size, for desktops that do not read the scalable one.
// Usage: render_icon SVG SIZE PNG

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4)
        return EXIT_FAILURE;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application{argc, argv};
    QSvgRenderer drawing{QString::fromLocal8Bit(argv[1])};
    const int size = std::atoi(argv[2]);
    if (!drawing.isValid() || size <= 0)
        return EXIT_FAILURE;
    QImage icon{size, size, QImage::Format_ARGB32_Premultiplied};
    icon.fill(Qt::transparent);
    QPainter painter{&icon};
    drawing.render(&painter);
    painter.end();
    return icon.save(QString::fromLocal8Bit(argv[3]), "PNG") ? EXIT_SUCCESS : EXIT_FAILURE;
}
