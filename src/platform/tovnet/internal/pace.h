#pragma once

#include <atomic>
#include <chrono>
#include <limits>
#include <optional>

namespace libtov::tovnet {

/// How a connection's unfinished messages move, for a watch on another thread.
class Pace {
public:
    using Clock = std::chrono::steady_clock;

    /// A message that comes or goes more slowly than this, once its first seconds are over, moves too slowly to keep
    /// what others want: a place among the connections, or room to receive.
    static constexpr std::size_t floorBytesPerSecond = 1000;
    static constexpr Clock::duration floorGrace = std::chrono::seconds{10};
    /// Within the grace, a message is not judged by what came in its first second: a header alone, read a moment
    /// before its payload, would seem slow.
    static constexpr Clock::duration floorTrial = std::chrono::seconds{1};

    struct Motion {
        Clock::time_point since; ///< The message's first byte
        Clock::time_point last;
        std::size_t bytes;           ///< Of the message, so far
        std::size_t bytesAfterGrace; ///< Of those, what came after its first seconds of motion
        Clock::duration unread;      ///< In which the server did not read it, waiting for room
        bool holding;                ///< Waits for room now
        bool unkept;                 ///< Is read to its end without being kept, and will be answered all the same

        /// Since the first byte, less the time that the server did not read it.
        Clock::duration moving(Clock::time_point now) const { return now - since - unread; }

        /// Bytes a second after the first seconds of motion, while below the floor; nothing while above it, or
        /// within those seconds.
        std::optional<double> belowFloor(Clock::time_point now) const
        {
            const auto judged = moving(now) - floorGrace;
            if (holding || judged <= Clock::duration::zero())
                return std::nullopt;
            const double seconds = std::chrono::duration<double>(judged).count();
            const double rate = static_cast<double>(bytesAfterGrace) / seconds;
            if (rate >= floorBytesPerSecond)
                return std::nullopt;
            return rate;
        }

        /// Bytes a second since the first byte, while within the first seconds of motion, once the first of them is
        /// over, and below the floor so far: a message that has not shown that it keeps the pace. Nothing otherwise.
        std::optional<double> belowFloorSoFar(Clock::time_point now) const
        {
            const auto moved = moving(now);
            if (holding || moved < floorTrial || moved > floorGrace)
                return std::nullopt;
            const double rate = static_cast<double>(bytes) / std::chrono::duration<double>(moved).count();
            if (rate >= floorBytesPerSecond)
                return std::nullopt;
            return rate;
        }
    };

    /// A message being received has so many bytes by now, perhaps its first.
    void received(std::size_t bytes) { arrived(receiving_, bytes); }
    void receivedWhole()
    {
        // Marked before the message is seen to end, so that a watch that sees neither a message under way nor one
        // come whole knows that none has begun.
        spoken_ = true;
        receiving_.since = 0;
    }
    std::optional<Motion> receiving() const { return motion(receiving_); }
    /// Whether a message has come whole. Asked after receiving(), it counts one that ended in between.
    bool spoken() const { return spoken_; }

    /// The server stops reading the message being received until it finds room, and then reads on. Neither that
    /// time nor its end counts against the sender.
    void waitForRoom() { receiving_.holdingSince = now(); }
    void roomFound()
    {
        const auto ticks = now();
        receiving_.unread += ticks - receiving_.holdingSince.exchange(0);
        receiving_.last = ticks;
    }
    /// It has found no room, and the server reads the rest without keeping it.
    void readUnkept() { receiving_.unkept = true; }

    /// A message being sent has had so many bytes taken by now, or it has only begun.
    void sent(std::size_t bytes) { arrived(sending_, bytes); }
    void sentWhole() { sending_.since = 0; }
    std::optional<Motion> sending() const { return motion(sending_); }

private:
    using Ticks = std::atomic<Clock::rep>; ///< Zero for none.
    static constexpr std::size_t unmarked = std::numeric_limits<std::size_t>::max();

    struct Flow {
        Ticks since = 0;
        Ticks last = 0;
        std::atomic<std::size_t> bytes = 0;
        std::atomic<std::size_t> graceBytes = unmarked; ///< What had come as the first seconds ended
        Ticks unread = 0;                               ///< A duration
        Ticks holdingSince = 0;
        std::atomic<bool> unkept = false;
    };

    static Clock::rep now() { return Clock::now().time_since_epoch().count(); }

    static void arrived(Flow& flow, std::size_t bytes)
    {
        const auto ticks = now();
        // The last time first, so that a watch that sees a message begin never reads the end of the one before.
        flow.last = ticks;
        if (flow.since == 0) {
            flow.bytes = 0;
            flow.graceBytes = unmarked;
            flow.unread = 0;
            flow.holdingSince = 0;
            flow.unkept = false;
            flow.since = ticks;
        } else if (flow.graceBytes == unmarked && Clock::duration{ticks - flow.since - flow.unread} > floorGrace) {
            flow.graceBytes = flow.bytes.load();
        }
        flow.bytes = bytes;
    }

    static std::optional<Motion> motion(const Flow& flow)
    {
        const auto first = flow.since.load();
        if (first == 0)
            return std::nullopt;
        const auto holdingSince = flow.holdingSince.load();
        const auto unread = flow.unread.load() + (holdingSince != 0 ? now() - holdingSince : 0);
        const std::size_t bytes = flow.bytes;
        const std::size_t graceBytes = flow.graceBytes;
        return Motion{Clock::time_point{Clock::duration{first}},
                      Clock::time_point{Clock::duration{flow.last.load()}},
                      bytes,
                      graceBytes == unmarked ? 0 : bytes - std::min(bytes, graceBytes),
                      Clock::duration{unread},
                      holdingSince != 0,
                      flow.unkept};
    }

    Flow receiving_;
    Flow sending_;
    std::atomic<bool> spoken_ = false;
};

} // namespace libtov::tovnet
