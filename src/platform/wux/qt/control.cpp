/*
 * Passes the controls' commands to the dispatcher, and holds the geometry for matching labels with
 * controls and for ordering controls. sortInReadingOrder() goes by the widgets' current positions
 * and gatherBlock() by their home rectangles, so the two can differ after a resize.
 */
#include "platform/wux/qt/control.h"

#include "platform/wux/qt/frame.h"

#include <algorithm>

namespace libtov::wux {

void Control::sendAs(int command, int control, Command::Parameter parameter)
{
    // The command 0 posts nothing, nor does a change made while muted. Beyond this test, page must
    // be set.
    if (!muted && command != 0)
        dispatcher().post({frame, page->name, command, control, std::move(parameter)});
}

const Theme& Control::theme() const
{
    return frame->theme;
}

std::optional<int> labelDistance(const QRect& label, const QRect& control)
{
    constexpr int slack = 6;
    constexpr int farthestBelow = 45;
    constexpr int farthestBeside = 200;

    // QRect's bottom is the last row inside, hence the + 1: a label at y 10, 16 high, and a
    // control at y 30 are 4 apart.
    const int below = control.top() - (label.bottom() + 1);
    const int indent = std::abs(control.left() - label.left());
    if (below >= -slack && below <= farthestBelow && control.left() <= label.right() && label.left() <= control.right())
        return std::abs(below) + indent;

    const int beside = control.left() - (label.right() + 1);
    const int middle = label.center().y();
    if (beside >= -slack && beside <= farthestBeside && middle >= control.top() && middle <= control.bottom())
        return std::abs(beside) + std::abs(control.top() - label.top()) / 4;
    return {};
}

void sortInReadingOrder(std::vector<Control*>& controls)
{
    constexpr int rowTolerance = 10;
    const auto top = [](Control* control) { return control->widget().y(); };
    const auto left = [](Control* control) { return control->widget().x(); };
    std::ranges::stable_sort(controls, {}, top);
    for (auto row = controls.begin(); row != controls.end();) {
        // A row is measured from its topmost control: tops of 100, 108 and 112 make a row of two,
        // and 112 starts the next.
        const auto end = std::ranges::upper_bound(row, controls.end(), top(*row) + rowTolerance, {}, top);
        std::ranges::stable_sort(row, end, {}, left);
        row = end;
    }
}

void gatherBlock(std::vector<Control*>& controls, const Rect& area)
{
    const auto inside = [&](Control* control) { return toQt(area).contains(toQt(control->home)); };
    // Starting at the first control inside leaves those before it in place: with B and D inside, a
    // B c D becomes a B D c. With none inside the range is empty and nothing moves.
    std::stable_partition(std::ranges::find_if(controls, inside), controls.end(), inside);
}

} // namespace libtov::wux
