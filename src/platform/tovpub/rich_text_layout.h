#pragma once

#include "platform/system/page_geometry.h"
#include "platform/tovpub/rich_text_progress.h"

#include <QImage>
#include <QTextDocument>
#include <string_view>

/// An RTF text broken into lines of one width, the same on every device.
class RichTextLayout {
public:
    RichTextLayout(std::string_view rtf, double width);

    /// Draws the whole lines that fit into `rect`, with a painter that measures in millimetres. A first line above
    /// `tallestLine` is cut off instead of being left for a later page that would have no room for it either.
    void draw(QPainter& painter, const XRECT& rect, double tallestLine, RichTextProgress& progress);

private:
    QImage referenceDevice;
    QTextDocument document;
};
