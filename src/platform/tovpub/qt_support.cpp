#include "platform/tovpub/qt_support.h"

#include "platform/system/fonts.h"
#include "platform/system/text.h"

#include <QApplication>
#include <QPainter>

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static char name[] = "Trelna";
    static char* arguments[] = {name, nullptr};
    static int count = 1;
    // Never destroyed: Qt's own statics are gone before ours.
    [[maybe_unused]] static const auto* const application = new QApplication{count, arguments};
}

QFont documentFont(std::wstring_view name, int pixelSize)
{
    const Typeface* typeface = findTypeface(name);
    QFont font{toQt(typeface ? toWide(typeface->family) : name)};
    font.setWeight(typeface && typeface->light ? QFont::Light : QFont::Normal);
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);

    // PDF files have neither kerning nor ligatures, and lines should break alike. The least spacing ends ligatures.
    font.setKerning(false);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    return font;
}

QImage onWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage opaque{image.size(), QImage::Format_RGB32};
    opaque.fill(Qt::white);
    QPainter{&opaque}.drawImage(opaque.rect(), image);
    return opaque;
}
