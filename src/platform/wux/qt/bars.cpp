/*
 * Draws hairlines and progress bars, and gives wux_raw the calls that add and set them. A new
 * value goes through the frame to the bar, which stores it and either paints at once or leaves a
 * repaint to the event loop. A negative value stands for work of unknown length and makes the bar
 * sweep, with each painted frame starting the timer for the next. The password strength bar is the
 * same control with a visible empty track and a colour picked from the value.
 */
#include "platform/wux/qt/frame.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPainter>
#include <QProgressBar>
#include <algorithm>

namespace libtov::wux {

namespace {

class HairLineControl : public ControlOf<QWidget> {
public:
    explicit HairLineControl(const Bar& record) : colour{record.colour}
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

private:
    void paintEvent(QPaintEvent*) override
    {
        const QRect line = width() >= height() ? QRect{0, 0, width(), 1} : QRect{0, 0, 1, height()};
        QPainter{this}.fillRect(line, toQt(colour.value_or(theme().line)));
    }

    std::optional<Colour> colour;
};

class BarControl : public ControlOf<QProgressBar> {
public:
    // A fresh QProgressBar holds -1, which reading() would report until the first change.
    explicit BarControl(const Bar& record) : usualColour{record.colour} { setValue(0); }

    void change(double value, std::optional<Colour> newColour)
    {
        busy = value < 0;
        // The fraction is kept for painting while the base class gets a rounded value: 33.4 fills
        // 33.4 % of the width and reads as 33.
        percent = value > 0 ? std::min(value, 100.0) : 0;
        colour = newColour ? newColour : usualColour;
        // A progress bar paints at once on every new value. Many small steps would cost more than the work they
        // follow, so between them the bar waits for the event loop, which runs while any request waits.
        const bool paintNow = !painted.isValid() || painted.hasExpired(paintInterval);
        // Disabled updates swallow the repaint that setValue() makes; the update() below then
        // queues one instead.
        setUpdatesEnabled(paintNow);
        setValue(qRound(percent));
        setUpdatesEnabled(true);
        update();
    }

    QString reading() const override { return busy ? "busy" : QString::number(value()); }

    bool showsEmptyTrack = false;

private:
    void paintEvent(QPaintEvent*) override
    {
        painted.start();
        if (!busy && percent == 0 && !showsEmptyTrack)
            return;
        const double radius = std::min(cornerRadius, height() / 2.0);
        QRectF done{0, 0, width() * percent / 100, static_cast<double>(height())};
        if (busy) {
            done.setWidth(width() / 4.0);
            // The block enters from beyond the left edge and leaves at the right. At width 200 it
            // is 50 wide, and step 12 puts it at 250 * 12 / 50 - 50 = 10.
            done.moveLeft((width() + done.width()) * step / sweepSteps - done.width());
            // Each frame asks for the next, so a bar that nobody sees costs nothing.
            nextFrame.start(30, this);
        }
        QPainter painter{this};
        paintBox(painter, rect(), blend(background(), lineColour(), 45), Qt::transparent, radius);
        paintBox(painter, done, toQt(colour.value_or(theme().accent)), Qt::transparent, radius);
    }

    void timerEvent(QTimerEvent*) override
    {
        // A QBasicTimer repeats until it is stopped, and the next frame must be asked for by a
        // paint.
        nextFrame.stop();
        step = (step + 1) % sweepSteps;
        update();
    }

    static constexpr int sweepSteps = 50;
    static constexpr int paintInterval = 40; // milliseconds

    QElapsedTimer painted;

    std::optional<Colour> usualColour;
    std::optional<Colour> colour;
    double percent = 0;
    bool busy = false;
    int step = sweepSteps / 4;
    QBasicTimer nextFrame;
};

} // namespace

void wux_raw::addHairLine(Name page, const Bar& line)
{
    frame->add<HairLineControl>(page, line);
}

void wux_raw::addProgressBar(Name page, const Bar& bar)
{
    frame->add<BarControl>(page, bar);
}

bool wux_raw::setProgressBar(Name page, int id, double value, std::optional<Colour> colour, Error error)
{
    return frame->with<BarControl>(page, id, error, [&](auto& bar) { bar.change(value, colour); });
}

void wux_raw::addPasswordStrengthBar(Name page, const Bar& bar)
{
    if (auto* control = frame->add<BarControl>(page, bar))
        control->showsEmptyTrack = true;
}

bool wux_raw::setPasswordStrengthBar(Name page, int id, double value, Error error)
{
    const Colour verdict = value < 30 ? errorColour : value < 50 ? warningColour : successColour;
    // A value below zero would start the sweep, so it is raised to an empty bar.
    return setProgressBar(page, id, std::max(value, 0.0), verdict, error);
}

} // namespace libtov::wux
