#pragma once

#include "platform/system/colour.h"

class QIcon;
class QPainter;
class QRectF;

// For the thread of the windows only. The ids are those of icons.h: `icon::none` shows nothing, and an unknown id a
// question mark. Tint 0 leaves a glyph dark grey. The logo keeps its own colours whatever the tint.

/// Draws the icon in the middle of the area, as large as it fits and sharp at the painter's scale.
void paintIcon(QPainter& painter, const QRectF& area, int id, Colour tint = 0);

/// An icon that is sharp at every size; the null icon for `icon::none`.
QIcon iconOf(int id, Colour tint = 0);
