#pragma once

#include "platform/tovnet/internal/event_loop.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace libtov::tovnet {

/// Lets slow jobs occupy only so many threads of an event loop, so that the others are left for the network.
class HandlerGate {
public:
    using Job = std::function<void()>;

    HandlerGate(EventLoop& loop, int limit) : loop{loop}, limit{limit} {}

    /// Runs the job here and now, which spares a switch of threads, or in its turn if the limit is reached.
    /// It must not throw.
    void submit(Job job);

    /// Drops the jobs that wait and all later ones, and waits for those under way.
    void close();

private:
    void run(const Job& job);

    EventLoop& loop;
    const int limit;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> waiting;
    int active = 0;
    bool closed = false;
};

} // namespace libtov::tovnet
