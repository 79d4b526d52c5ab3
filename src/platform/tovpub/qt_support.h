#pragma once

#include "platform/system/colour.h"

#include <QColor>
#include <QString>
#include <string_view>

// For this library's own sources.

inline QString toQt(std::wstring_view text)
{
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor toQt(Colour colour)
{
    return {redOf(colour), greenOf(colour), blueOf(colour)};
}
