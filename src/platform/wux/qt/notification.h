#pragma once

#include "platform/wux/qt/frame.h"

namespace libtov::wux {

/// A notice in the corner of the screen. It deletes itself after a while, or when it is clicked.
class Notification : public QWidget {
public:
    Notification(Frame& frame, const notParams& params);

    const notParams content;

private:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    Colour tint;
    TextBlock title;
    TextBlock text;
};

} // namespace libtov::wux
