#include "platform/tovnet/internal/handler_gate.h"

namespace libtov::tovnet {

void HandlerGate::submit(Job job)
{
    {
        const std::lock_guard lock{mutex};
        if (closed)
            return;
        if (active == limit)
            return waiting.push_back(std::move(job));
        ++active;
    }
    run(job);
}

void HandlerGate::close()
{
    std::deque<Job> dropped; // Goes after the lock, since a job may own anything.
    std::unique_lock lock{mutex};
    closed = true;
    dropped.swap(waiting);
    idle.wait(lock, [&] { return active == 0; });
}

void HandlerGate::run(const Job& job)
{
    job();
    const std::lock_guard lock{mutex};
    if (waiting.empty()) {
        --active;
        return idle.notify_all();
    }
    loop.post([this, next = std::move(waiting.front())] { run(next); });
    waiting.pop_front();
}

} // namespace libtov::tovnet
