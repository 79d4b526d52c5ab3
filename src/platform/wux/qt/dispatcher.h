#pragma once

#include "platform/wux/controls.h"

#include <chrono>
#include <deque>
#include <functional>
#include <variant>

namespace libtov::wux {

class Frame;

struct Command {
    using Parameter = std::variant<std::monostate, std::wstring, bool, listviewEvent>;

    Frame* window = nullptr;
    std::wstring page;
    int id = 0;
    int control = 0; ///< The control that it speaks for; a selector's differs from the id.
    Parameter parameter;
    bool tick = false;
};

/// The one queue of commands, and the loops that serve it.
///
/// Widgets only post. Handlers are called from runUntil, between rounds of the toolkit's events, so no handler runs
/// inside a widget's signal, and none starts inside another unless that one opens a window or a dialog.
class Dispatcher {
public:
    /// A repeat of a command that is still waiting takes its place.
    void post(Command command);
    void forget(const std::function<bool(const Command&)>& which);

    /// Calls the command's handler now.
    void run(Command command);

    /// The loop of a window or a dialog. Whoever makes `done` true outside a handler calls wake.
    void runUntil(const std::function<bool()>& done);
    void wake();

    /// One round of the toolkit's events without any handler, at most every few milliseconds.
    void pump();

    /// Asked from within an event: whether a handler is waiting, or is about to run or to go on.
    bool busy() const;
    bool handlerWaiting() const { return pumping; }
    bool inHandler() const { return !running.empty(); }

    bool quitting = false;

private:
    bool mayRun(const Command& command) const;
    bool runNext();

    std::deque<Command> queue;
    std::vector<const Command*> running;
    std::function<bool()> loopDone; ///< Of the innermost loop; empty inside a handler.
    bool pumping = false;
    std::chrono::steady_clock::time_point lastPump;
};

Dispatcher& dispatcher();

/// Gives a variable a value for the length of a scope.
template <class Value>
class Scoped {
public:
    Scoped(Value& variable, Value value) : variable{variable}, old{std::move(variable)} { variable = std::move(value); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    ~Scoped() { variable = std::move(old); }

private:
    Value& variable;
    Value old;
};

} // namespace libtov::wux
