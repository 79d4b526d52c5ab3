#pragma once

#include <atomic>
#include <chrono>
#include <optional>

namespace libtov::tovnet {

/// When the bytes of a connection's unfinished messages last moved, for a watch on another thread.
class Pace {
public:
    using Clock = std::chrono::steady_clock;

    struct Motion {
        Clock::time_point since; ///< The message's first byte
        Clock::time_point last;
    };

    /// Some bytes of a message being received have come, perhaps its first.
    void received() { arrived(receivingSince, lastReceived); }
    void receivedWhole() { receivingSince = 0; }
    std::optional<Motion> receiving() const { return motion(receivingSince, lastReceived); }

    /// Some bytes of a message being sent have gone, or it has only begun.
    void sent() { arrived(sendingSince, lastSent); }
    void sentWhole() { sendingSince = 0; }
    std::optional<Motion> sending() const { return motion(sendingSince, lastSent); }

private:
    using Ticks = std::atomic<Clock::rep>; ///< Zero for none.

    static void arrived(Ticks& since, Ticks& last)
    {
        const auto now = Clock::now().time_since_epoch().count();
        // The last time first, so that a watch that sees a message begin never reads the end of the one before.
        last = now;
        if (since == 0)
            since = now;
    }

    static std::optional<Motion> motion(const Ticks& since, const Ticks& last)
    {
        const auto first = since.load();
        if (first == 0)
            return std::nullopt;
        return Motion{Clock::time_point{Clock::duration{first}}, Clock::time_point{Clock::duration{last.load()}}};
    }

    Ticks receivingSince = 0;
    Ticks lastReceived = 0;
    Ticks sendingSince = 0;
    Ticks lastSent = 0;
};

} // namespace libtov::tovnet
