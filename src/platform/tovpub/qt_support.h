#pragma once

#include "platform/system/colour.h"
#include "platform/system/page_geometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <string_view>

class Printer;
class QPrinter;

// For the sources of this library and of the window layer.

/// Fonts and printers need an application object. Makes one unless the program has it already.
void ensureApplication();

/// The font for one of the product's font names, or any installed family, with the same widths on every device.
QFont documentFont(std::wstring_view name, int pixelSize);

/// The printer that a print dialog has set up. A PDF file takes every job of the printer.
Printer printerOf(std::shared_ptr<QPrinter> device);

/// For printers and formats that know no transparency, where it would come out black.
QImage onWhite(const QImage& image);

inline QString toQt(std::wstring_view text)
{
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor toQt(Colour colour)
{
    return {redOf(colour), greenOf(colour), blueOf(colour)};
}

inline QRectF toQt(const XRECT& rect)
{
    return {rect.left, rect.top, rect.width(), rect.height()};
}
