/*
 * Holds the commands that widgets post and hands them one at a time to their windows. runUntil
 * alternates between one command from the queue and a round of toolkit events; runNext takes the
 * first command that mayRun admits, and run calls the window's handler. The list of running
 * commands and loopDone are swapped by scope, so a handler that opens another window nests a
 * further runUntil on the same queue.
 */
#include "platform/wux/qt/dispatcher.h"

#include "platform/wux/qt/frame.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace libtov::wux {

namespace {

constexpr std::chrono::milliseconds pumpInterval{8};

bool isActivation(const Command& command)
{
    return isDoubleClick(std::get_if<listviewEvent>(&command.parameter));
}

bool repeats(const Command& a, const Command& b)
{
    return a.window == b.window && a.tick == b.tick && a.control == b.control && a.page == b.page &&
           isActivation(a) == isActivation(b);
}

} // namespace

Dispatcher& dispatcher()
{
    static Dispatcher instance;
    return instance;
}

void Dispatcher::post(Command command)
{
    // The repeat keeps the earlier place but brings the newer parameter: "a" and then "ab" typed
    // into one field leave a single command with "ab".
    const auto earlier = std::ranges::find_if(queue, [&](const Command& other) { return repeats(command, other); });
    if (earlier == queue.end())
        queue.push_back(std::move(command));
    else
        *earlier = std::move(command);
    wake();
}

void Dispatcher::forget(const std::function<bool(const Command&)>& which)
{
    std::erase_if(queue, which);
}

void Dispatcher::run(Command command)
{
    auto nested = running;
    nested.push_back(&command);
    const Scoped handlers{running, std::move(nested)};
    const Scoped handling{loopDone, {}};
    command.window->handle(command);
}

// While a handler shows a dialog or another window, its own window's commands go on waiting. Timers tick, but none
// into its own handler.
bool Dispatcher::mayRun(const Command& command) const
{
    return std::ranges::none_of(running, [&](const Command* active) {
        return command.tick ? repeats(command, *active) : command.window == active->window;
    });
}

bool Dispatcher::runNext()
{
    const auto next = std::ranges::find_if(queue, [this](const Command& command) { return mayRun(command); });
    if (next == queue.end())
        return false;
    // Taken out before it runs, because the handler may post or start a nested loop, and either
    // can change the queue under the iterator.
    Command command = std::move(*next);
    queue.erase(next);
    if (command.window->stillWants(command))
        run(std::move(command));
    return true;
}

void Dispatcher::runUntil(const std::function<bool()>& done)
{
    const Scoped looping{loopDone, done};
    while (!quitting && !done()) {
        // After a command the events are only polled, as another may be waiting; with none to run
        // the loop sleeps until an event or wake.
        QCoreApplication::processEvents(runNext() ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
        // processEvents leaves deferred deletions alone, so deleteLater would have no effect while
        // this loop runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void Dispatcher::wake()
{
    if (auto* events = QAbstractEventDispatcher::instance())
        events->wakeUp();
}

void Dispatcher::pump()
{
    if (std::chrono::steady_clock::now() - lastPump < pumpInterval)
        return;
    const Scoped waiting{pumping, true};
    QCoreApplication::processEvents();
    lastPump = std::chrono::steady_clock::now();
}

bool Dispatcher::busy() const
{
    // One of Qt's own dialogs, such as the printer's, holds everything up until it is answered.
    if (!loopDone || QThread::currentThread()->loopLevel() > 0)
        return pumping;
    return loopDone() || std::ranges::any_of(queue, [this](const Command& next) { return mayRun(next); });
}

} // namespace libtov::wux
