/*
 * Carries out the window's public calls on the Frame it owns, which holds the pages, controls,
 * timers and the flags for visibility and closing. Most calls change a value there and then have
 * the frame lay out or refresh what depends on it. Controls are looked up by page and id, and a
 * failed lookup gives false or does nothing. Timers do not act directly: each tick is posted to
 * the dispatcher as a command.
 */
#include "platform/wux/window.h"

#include "platform/resources/icon_painter.h"
#include "platform/wux/qt/application.h"
#include "platform/wux/qt/frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace libtov::wux {

namespace {

// The member pointer picks the flag, so one function serves showing, enabling and blocking while
// busy. The refresh follows the write so that it sees the new value.
bool setFlag(Frame& frame, const std::wstring& page, int id, bool Control::*flag, bool value)
{
    Control* control = frame.find(page, id);
    if (!control)
        return false;
    control->*flag = value;
    frame.refresh(*control);
    return true;
}

} // namespace

wux_raw::wux_raw(const WindowParams& params) : state{params.state}
{
    // Qt needs its application object before the first widget, so this must precede the Frame.
    application();
    frame = std::make_unique<Frame>(*this, params, params.parent ? params.parent->frame.get() : nullptr);
    setPosition(params.size.width, params.size.height);
    setIcons(icon::logo);
}

wux_raw::~wux_raw() = default;

std::wstring wux_raw::GetVersion()
{
    return L"Qt " + QString{qVersion()}.toStdWString();
}

void wux_raw::create(int startId, int shutdownId)
{
    if (!frame->resizable)
        frame->setFixedSize(frame->size());
    frame->run(startId, shutdownId);
}

void wux_raw::close()
{
    // Does nothing while a quit prevention is held; closeHard skips this check.
    if (frame->quitPreventions == 0)
        closeHard();
}

void wux_raw::closeHard()
{
    frame->markClosed();
}

void wux_raw::preventQuit()
{
    frame->holdOpen(+1);
}

void wux_raw::allowQuit()
{
    frame->holdOpen(-1);
}

void wux_raw::addToPreventQuitList(int id)
{
    // Looks on the first page in the history, not on the current one.
    setFlag(*frame, frame->history.front()->name, id, &Control::disabledWhileBusy, true);
}

void wux_raw::showWindow()
{
    frame->wantsToBeSeen = true;
    frame->reveal();
}

void wux_raw::hideWindow()
{
    frame->wantsToBeSeen = false;
    frame->conceal();
}

bool wux_raw::windowVisible() const
{
    // A window asked to show before create has started running still counts as not visible.
    return frame->running && frame->wantsToBeSeen;
}

void wux_raw::maximise()
{
    frame->setWindowState(Qt::WindowMaximized);
}

bool wux_raw::isMaximised() const
{
    return frame->isMaximized();
}

void wux_raw::setPosition(int width, int height)
{
    // A fixed size would hold back the resize below, so it is replaced first. Before running, no
    // size has been fixed yet.
    if (frame->running && !frame->resizable)
        frame->setFixedSize(width, height);
    frame->resize(width, height);
    frame->layOut(); // A hidden widget gets no resize event.

    const QRect screen = frame->screen()->availableGeometry();
    const QPoint centre = (frame->parentWidget() ? frame->parentWidget()->geometry() : screen).center();
    // On a 1920 by 1040 screen an 800 by 600 window goes to 959 - 399 = 560 and 519 - 299 = 220.
    const QPoint corner = centre - frame->rect().center();
    // A window larger than the screen would get a negative offset; this keeps its top left corner
    // in view.
    frame->move(std::max(corner.x(), screen.left()), std::max(corner.y(), screen.top()));
}

void wux_raw::setXY(int x, int y)
{
    // Tests a point slightly inside the window, so a position on a monitor that is gone leaves the
    // window where it is.
    if (QGuiApplication::screenAt({x + Frame::captionHeight, y + Frame::captionHeight}))
        frame->move(x, y);
}

Rect wux_raw::windowRect() const
{
    // For a maximised window this is the size it returns to when restored.
    const bool restorable = frame->isMaximized() && frame->normalGeometry().isValid();
    const QRect rect = restorable ? frame->normalGeometry() : frame->geometry();
    return Rect::at(rect.x(), rect.y(), rect.width(), rect.height());
}

void wux_raw::setMinWidthAndHeight(int width, int height)
{
    frame->setMinimumSize(width, height);
    frame->layOut();
}

void wux_raw::allowResizing(bool allow)
{
    frame->resizable = allow;
}

void wux_raw::setIcons(int icon)
{
    frame->setWindowIcon(iconOf(icon));
}

void wux_raw::excludeFromTitleBar(int id)
{
    // Also read by TextControl, which then keeps taking the mouse.
    if (Control* control = frame->find(currentPage(), id))
        control->widget().setAttribute(Qt::WA_NoMousePropagation);
}

void wux_raw::setStatusBarHeight(int height)
{
    frame->statusBarHeight = height;
    frame->layOut();
    frame->update();
}

int wux_raw::getWidth() const
{
    return frame->width();
}

int wux_raw::getHeight() const
{
    return frame->height();
}

int wux_raw::getTitleBarHeight() const
{
    return Frame::captionHeight;
}

Rect wux_raw::pageArea() const
{
    const QRect area = frame->pageArea();
    return Rect::at(area.x(), area.y(), area.width(), area.height());
}

double wux_raw::getDPIScale() const
{
    return frame->devicePixelRatio();
}

void* wux_raw::getHWND() const
{
    // Not a native handle: whoever receives it must cast it back to QWidget*, the type it had
    // before becoming void*.
    return static_cast<QWidget*>(frame.get());
}

const Theme& wux_raw::theme() const
{
    return frame->theme;
}

void wux_raw::setTimer(int id, int milliseconds)
{
    // Also drops ticks still queued from the earlier run. The QTimer itself is kept and reused, so
    // its callback is connected once.
    stopTimer(id);
    QTimer*& timer = frame->timers[id];
    if (!timer) {
        timer = new QTimer{frame.get()};
        timer->callOnTimeout([window = frame.get(), id] {
            dispatcher().post({.window = window, .id = id, .control = id, .tick = true});
        });
    }
    // A closed frame starts no more timers.
    if (!frame->closed)
        timer->start(milliseconds);
}

void wux_raw::stopTimer(int id)
{
    if (timerRunning(id))
        frame->timers[id]->stop();
    // Runs even when the timer is idle, as its last tick may still be waiting. Other commands with
    // the same id stay queued.
    dispatcher().forget([&](const Command& next) { return next.window == frame.get() && next.tick && next.id == id; });
}

bool wux_raw::timerRunning(int id) const
{
    // The contains check keeps the lookup from adding a null timer.
    return frame->timers.contains(id) && frame->timers[id]->isActive();
}

bool wux_raw::addPage(Name page, pageProcedure procedure)
{
    // A second page of the same name is refused and the first keeps its procedure.
    if (checkPage(page))
        return false;
    frame->addPage(page, std::move(procedure));
    return true;
}

void wux_raw::addReadingBlock(Name page, Rect area)
{
    if (PageData* found = frame->findPage(page))
        found->blocks.push_back(area);
}

void wux_raw::createPage(Name page)
{
    // Controls added from here on belong to no tab.
    endTabs(page);
}

bool wux_raw::checkPage(Name page) const
{
    return frame->findPage(page);
}

bool wux_raw::showPage(Name page)
{
    PageData* found = page.empty() ? nullptr : frame->findPage(page);
    if (found)
        frame->showPage(*found);
    return found;
}

std::wstring wux_raw::currentPage() const
{
    return frame->currentPage().name;
}

std::wstring wux_raw::previousPage() const
{
    const auto& history = frame->history;
    // With pages A, B, C this gives B. With a single entry it gives that page itself.
    return history[history.size() > 1 ? history.size() - 2 : 0]->name;
}

bool wux_raw::showControl(Name page, int id)
{
    return setFlag(*frame, page, id, &Control::shown, true);
}

bool wux_raw::hideControl(Name page, int id)
{
    return setFlag(*frame, page, id, &Control::shown, false);
}

bool wux_raw::controlVisible(Name page, int id) const
{
    const Control* control = frame->find(page, id);
    // Reports the control's own flag, which can be true while its page is not on screen.
    return control && control->shown;
}

bool wux_raw::enableControl(Name page, int id)
{
    return setFlag(*frame, page, id, &Control::enabled, true);
}

bool wux_raw::disableControl(Name page, int id)
{
    return setFlag(*frame, page, id, &Control::enabled, false);
}

bool wux_raw::controlEnabled(Name page, int id) const
{
    const Control* control = frame->find(page, id);
    return control && control->enabled;
}

bool wux_raw::focusControl(Name page, int id)
{
    Control* control = frame->find(page, id);
    // isVisibleTo ignores whether the frame itself is shown, so the focus can be set before the
    // window appears.
    if (!control || !control->widget().isVisibleTo(frame.get()))
        return false;
    control->widget().setFocus();
    return true;
}

} // namespace libtov::wux
