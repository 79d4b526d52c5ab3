#pragma once

#include "platform/system/turns.h"
#include "platform/tovnet/internal/event_loop.h"

#include <algorithm>

namespace libtov::tovnet {

/// Lets slow jobs occupy only so many threads of an event loop, so that the others are left for the network. The jobs
/// of one party (a client's address) take at most half of them, and they all take their turns by party.
class HandlerGate {
public:
    using Job = std::function<void()>;

    HandlerGate(EventLoop& loop, int limit) : loop{loop}, turns{static_cast<std::size_t>(limit), halfOf(limit)} {}

    /// Runs the job here and now, which spares a switch of threads, or in its turn. It must not throw.
    void submit(const std::string& party, Job job);

    /// Drops the jobs that wait and all later ones, and waits for those under way.
    void close() { turns.close(); }

private:
    static std::size_t halfOf(int limit) { return static_cast<std::size_t>(std::max(limit / 2, 1)); }

    void run(const std::string& party, const Job& job);

    EventLoop& loop;
    Turns turns;
};

} // namespace libtov::tovnet
