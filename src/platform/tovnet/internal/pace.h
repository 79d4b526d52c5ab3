#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace libtov::tovnet {

/// How a connection's unfinished messages move, for a watch on another thread.
///
/// A message and a reply, being received or sent, are judged by one rule, give-way rule 2 in docs/server-rules.md:
/// their pace is the bytes that came within a window, over the time from its start to their last piece, or to where
/// the silence since then has lasted longer than their pieces have been apart so far, or than a second where they have
/// been further apart. So one that moves evenly at 1 KB a second or more, in pieces at most a second apart, is never
/// below the floor; one whose pieces are further apart is judged by its silences too. Within the first seconds the
/// window is the whole message so far; after them it starts a few seconds before their end, so that one that came
/// quickly at first and then trickles is judged by the trickle.
class Pace {
public:
    using Clock = std::chrono::steady_clock;

    /// A message that comes or goes more slowly than this, once its first seconds are over, moves too slowly to keep
    /// what others want: a place among the connections, or room to receive.
    static constexpr std::size_t floorBytesPerSecond = 1000;
    static constexpr Clock::duration floorGrace = std::chrono::seconds{10};
    /// A message is not judged within its first second, in which a header alone may be read a moment before its
    /// payload; and a silence of up to so long counts only where it is longer than its pieces have been apart.
    static constexpr Clock::duration floorTrial = std::chrono::seconds{1};
    /// After the grace, the window starts so long before its end.
    static constexpr Clock::duration floorWindow = std::chrono::seconds{3};

    struct Motion {
        Clock::time_point since; ///< The message's first byte
        Clock::time_point last;  ///< Its last piece, or the end of its last wait for room
        Clock::duration apart;   ///< The longest time between its pieces so far, up to floorTrial
        std::size_t bytes;       ///< Of the message, so far
        /// Of those, what came in the window that starts floorWindow before the end of the grace, each piece
        /// reckoned to have come evenly since the one before.
        std::size_t bytesInWindow;
        Clock::duration unread; ///< In which the server did not read it, waiting for room
        bool holding;           ///< Waits for room now
        bool unkept;            ///< Is read to its end without being kept, and will be answered all the same

        /// Since the first byte, less the time that the server did not read it.
        Clock::duration moving(Clock::time_point now) const { return now - since - unread; }

        /// Bytes a second over the window that starts floorWindow before the end of the first seconds of motion,
        /// once they are over and while below the floor; nothing otherwise.
        std::optional<double> belowFloor(Clock::time_point now) const
        {
            if (holding || moving(now) <= floorGrace)
                return std::nullopt;
            return rateBelowFloor(bytesInWindow, floorGrace - floorWindow, now);
        }

        /// Bytes a second since the first byte, while within the first seconds of motion, once the first of them is
        /// over, and below the floor so far: a message that has not shown that it keeps the pace. Nothing otherwise.
        std::optional<double> belowFloorSoFar(Clock::time_point now) const
        {
            if (holding || moving(now) < floorTrial || moving(now) > floorGrace)
                return std::nullopt;
            return rateBelowFloor(bytes, Clock::duration::zero(), now);
        }

    private:
        /// The pace of so many bytes since `from`, a time of motion, up to the last piece or to the silence that
        /// counts, while below the floor.
        std::optional<double> rateBelowFloor(std::size_t counted, Clock::duration from, Clock::time_point now) const
        {
            const auto judged = std::max(last - since - unread, moving(now) - apart) - from;
            if (judged <= Clock::duration::zero())
                return std::nullopt;
            // Compared in whole numbers: a flow at the floor itself must not fall below it by rounding.
            const auto ticks = static_cast<std::uint64_t>(judged.count());
            constexpr auto ticksPerSecond = static_cast<std::uint64_t>(Clock::period::den / Clock::period::num);
            if (static_cast<std::uint64_t>(counted) * ticksPerSecond >= floorBytesPerSecond * ticks)
                return std::nullopt;
            return static_cast<double>(counted) / std::chrono::duration<double>(judged).count();
        }
    };

    /// A message being received has so many bytes by now, perhaps its first.
    void received(std::size_t bytes, Clock::time_point at = Clock::now()) { arrived(receiving_, bytes, at); }
    void receivedWhole()
    {
        // Marked before the message is seen to end, so that a watch that sees neither a message under way nor one
        // come whole knows that none has begun.
        spoken_ = true;
        receiving_.since = 0;
    }
    std::optional<Motion> receiving(Clock::time_point now = Clock::now()) const { return motion(receiving_, now); }
    /// Whether a message has come whole. Asked after receiving(), it counts one that ended in between.
    bool spoken() const { return spoken_; }

    /// The server stops reading the message being received until it finds room, and then reads on. Neither that
    /// time nor its end counts against the sender.
    void waitForRoom(Clock::time_point at = Clock::now()) { receiving_.holdingSince = ticksOf(at); }
    void roomFound(Clock::time_point at = Clock::now())
    {
        const auto ticks = ticksOf(at);
        // The wait is counted before it is seen to end, so that a watch never counts its time as motion.
        const auto waited = ticks - receiving_.holdingSince.load();
        receiving_.unread += waited;
        roomWaited_ += waited;
        receiving_.last = ticks;
        receiving_.holdingSince = 0;
    }
    /// It has found no room, and the server reads the rest without keeping it.
    void readUnkept() { receiving_.unkept = true; }
    /// How long the messages received so far have waited for room, in all.
    Clock::duration roomWaited() const { return Clock::duration{roomWaited_}; }

    /// A message being sent has had so many bytes taken by now, or it has only begun.
    void sent(std::size_t bytes, Clock::time_point at = Clock::now()) { arrived(sending_, bytes, at); }
    void sentWhole() { sending_.since = 0; }
    std::optional<Motion> sending(Clock::time_point now = Clock::now()) const { return motion(sending_, now); }

private:
    using Ticks = std::atomic<Clock::rep>; ///< Zero for none.
    static constexpr std::size_t unmarked = std::numeric_limits<std::size_t>::max();

    struct Flow {
        Ticks since = 0;
        Ticks last = 0;
        Ticks apart = 0; ///< A duration
        std::atomic<std::size_t> bytes = 0;
        std::atomic<std::size_t> windowBytes = unmarked; ///< What had come as the window began
        Ticks unread = 0;                                ///< A duration
        Ticks holdingSince = 0;
        std::atomic<bool> unkept = false;
    };

    static Clock::rep ticksOf(Clock::time_point at) { return at.time_since_epoch().count(); }

    // A watch reads a flow's fields in the order since, holdingSince, unread, last, apart, bytes, windowBytes, and a
    // piece writes its own in the reverse order: so a watch that sees a piece sees all that came with it, and one that
    // reads while a piece is marked sees the message as it was before it, or as faster than it is; never as slower.
    static void arrived(Flow& flow, std::size_t bytes, Clock::time_point at)
    {
        const auto ticks = ticksOf(at);
        const bool begins = flow.since == 0;
        Clock::duration apart{flow.apart};
        if (begins) {
            apart = Clock::duration::zero();
            flow.windowBytes = unmarked;
            flow.unread = 0;
            flow.holdingSince = 0;
            flow.unkept = false;
        } else {
            const Clock::duration moved{ticks - flow.since - flow.unread};
            const Clock::duration before{flow.last - flow.since - flow.unread};
            const Clock::duration windowStart = floorGrace - floorWindow;
            if (flow.windowBytes == unmarked && moved > windowStart) {
                // The piece is reckoned to have come evenly since the one before, and only its share within the
                // window counts.
                const std::size_t had = flow.bytes;
                const double outside = before < windowStart ? std::chrono::duration<double>(windowStart - before) /
                                                                  std::chrono::duration<double>(moved - before)
                                                            : 0;
                flow.windowBytes = had + static_cast<std::size_t>(outside * static_cast<double>(bytes - had));
            }
            apart = std::max(apart, std::min(moved - before, floorTrial));
        }
        flow.bytes = bytes;
        flow.apart = apart.count();
        flow.last = ticks;
        if (begins)
            flow.since = ticks;
    }

    static std::optional<Motion> motion(const Flow& flow, Clock::time_point now)
    {
        const auto first = flow.since.load();
        if (first == 0)
            return std::nullopt;
        const auto holdingSince = flow.holdingSince.load();
        const auto unread = flow.unread.load() + (holdingSince != 0 ? ticksOf(now) - holdingSince : 0);
        const auto last = flow.last.load();
        const auto apart = flow.apart.load();
        const std::size_t bytes = flow.bytes;
        const std::size_t windowBytes = flow.windowBytes;
        // One that ended meanwhile is not read as the start of the next.
        if (flow.since != first)
            return std::nullopt;
        return Motion{Clock::time_point{Clock::duration{first}},
                      Clock::time_point{Clock::duration{last}},
                      Clock::duration{apart},
                      bytes,
                      windowBytes == unmarked ? 0 : bytes - std::min(bytes, windowBytes),
                      Clock::duration{unread},
                      holdingSince != 0,
                      flow.unkept};
    }

    Flow receiving_;
    Flow sending_;
    std::atomic<bool> spoken_ = false;
    Ticks roomWaited_ = 0; ///< A duration
};

} // namespace libtov::tovnet
