#pragma once

#include <atomic>
#include <cstddef>

namespace libtov::tovnet {

/// The bytes that a server's connections may hold of the messages that they are receiving, together. Any thread may
/// take and give back.
class ReceiveBudget {
public:
    explicit ReceiveBudget(std::size_t limit) : limit{limit} {}

    /// False, taking nothing, when so many bytes are not left.
    bool take(std::size_t bytes)
    {
        std::size_t used = inUse;
        do {
            if (bytes > limit - used)
                return false;
        } while (!inUse.compare_exchange_weak(used, used + bytes));
        return true;
    }

    void giveBack(std::size_t bytes) { inUse -= bytes; }

private:
    const std::size_t limit;
    std::atomic<std::size_t> inUse = 0;
};

} // namespace libtov::tovnet
