#pragma once

#include "platform/tovnet/internal/wire_counts.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace libtov::tovnet {

/// How a connection's unfinished message and reply move on the wire, for the watch and the acceptor to judge.
///
/// Both are judged by what the system counts on the connection, give-way rule 2 in docs/server-rules.md: a message by
/// the bytes received from the client, a reply by the bytes of it that the client has acknowledged. So the secure
/// layer, which hands over a seal of 16 KB only whole, hides no motion, and the system's buffers, into which the server
/// writes megabytes at once, invent none. The channel marks where each begins and ends; the samples that the watch and
/// each judgement take give their pieces, each at the time that the system says that it came.
///
/// A pace is the bytes of a window of pieces over their time: each piece stands for the time since the one before it,
/// and the time runs to the last piece, or further where the silence since is longer than a second. Within the first
/// seconds the window is the whole flow. After them it holds the pieces of the last few seconds, so that one that came
/// quickly at first and then trickles is judged by the trickle; where none came then, it holds the last piece, while
/// the silence since has lasted no more than twice the time that the piece stands for. A flow is below the floor only
/// once it has fallen behind it by more than the floor's bytes of floorTolerance. So one that moves evenly at 1 KB a
/// second or more, in pieces at most a second apart, is never below the floor, nor is one at twice the floor in pieces
/// 2 seconds apart or further; a burst that then stands still is, once its first seconds are over.
///
/// Any thread may call any of it. Its lock is taken under the roster's and takes none.
class Pace {
public:
    using Clock = std::chrono::steady_clock;

    /// A message that comes or goes more slowly than this, once its first seconds are over, moves too slowly to keep
    /// what others want: a place among the connections, or room to receive.
    static constexpr std::uint64_t floorBytesPerSecond = 1000;
    static constexpr Clock::duration floorGrace = std::chrono::seconds{10};
    /// A message is not judged within its first second, in which a header alone may come a moment before its payload;
    /// and a silence of up to so long does not count.
    static constexpr Clock::duration floorTrial = std::chrono::seconds{1};
    /// After the grace, the window holds the pieces of so long before its end.
    static constexpr Clock::duration floorWindow = std::chrono::seconds{3};
    /// The system stamps a connection's motion to a few milliseconds, a judgement may see a sample of some
    /// milliseconds before, and the sender's timer and the network move a piece by a few more.
    static constexpr Clock::duration floorTolerance = std::chrono::milliseconds{50};

    /// A client may wait so long before it acknowledges what it has received.
    static constexpr Clock::duration acknowledgementDelay = std::chrono::milliseconds{500};

    /// A flow as it stands at a moment.
    struct Motion {
        Clock::time_point since; ///< A message's first byte; the start of a reply's writing
        Clock::time_point last;  ///< Its last piece, or the end of its last wait for room
        std::uint64_t bytes;     ///< Of the flow on the wire, so far
        Clock::duration unread;  ///< In which the server did not read it, waiting for room
        Clock::duration moving;  ///< Since its start, less that
        bool holding;            ///< Waits for room now
        bool unkept;             ///< Is read to its end without being kept, and will be answered all the same
        /// A reply all of whose bytes have been sent, of which only the acknowledgement is awaited, for no longer than
        /// the client may delay it: it has reached the client as far as the server can tell.
        bool acknowledging;
        /// Bytes a second over the window of its last pieces, once the first seconds of motion are over and while
        /// below the floor; nothing otherwise.
        std::optional<double> belowFloor;
        /// Bytes a second since its start, while within the first seconds of motion, once the first of them is over,
        /// and below the floor so far: a message that has not shown that it keeps the pace. Nothing otherwise.
        std::optional<double> belowFloorSoFar;
    };

    /// What the system has counted on the connection, as read at `at` or a moment after.
    void sample(const WireCounts& counts, Clock::time_point at = Clock::now());

    /// The server begins to read a message, having read so many bytes of the connection before it. It is under way
    /// from the first byte after them, which may have come already, until it has come whole.
    void awaitMessage(std::uint64_t readBefore);
    void receivedWhole();
    std::optional<Motion> receiving(Clock::time_point now = Clock::now()) const;
    /// Whether a message has come whole. Asked after receiving(), it counts one that ended in between.
    bool spoken() const;

    /// The server stops reading the message being received until it finds room, and then reads on. Neither that
    /// time nor its end counts against the sender.
    void waitForRoom(Clock::time_point at = Clock::now());
    void roomFound(Clock::time_point at = Clock::now());
    /// It has found no room, and the server reads the rest without keeping it.
    void readUnkept();
    /// How long the messages received so far have waited for room, in all.
    Clock::duration roomWaited() const;

    /// The server begins to write a reply, once the client has acknowledged so many bytes of the connection. A reply
    /// written while the last one has not yet been acknowledged whole goes on with it.
    void replyBegins(std::uint64_t ackedBefore, Clock::time_point at = Clock::now());
    /// All of it is in the system's buffers by `at`: it has gone once the client has acknowledged so many bytes. Of
    /// the samples told after it, only those read since then can tell that all has been sent.
    void replyWritten(std::uint64_t ackedOnceGone, Clock::time_point at = Clock::now());
    /// It will never go.
    void replyDropped();
    /// From the start of a reply's writing until the client has acknowledged all of it.
    std::optional<Motion> sending(Clock::time_point now = Clock::now()) const;
    /// When the client acknowledged the last byte of the last reply that it took whole; nothing before one.
    std::optional<Clock::time_point> replyTaken() const;

private:
    /// Of a flow: when it came, as a time of motion since its start, and the bytes that had come by then.
    struct Piece {
        Clock::duration at;
        std::uint64_t bytes;
    };

    struct Flow {
        bool open = false;    ///< A message is awaited or under way; a reply is being sent
        bool started = false; ///< A message's first byte has come
        std::uint64_t base = 0;
        std::uint64_t seen = 0; ///< The most that the system has counted
        std::optional<std::uint64_t> whole;
        std::optional<Clock::time_point> allSent; ///< Of a reply that has been written whole
        Clock::time_point written;                ///< When it was, of a reply written whole
        Clock::time_point since;
        Clock::time_point last;
        Clock::duration unread{};
        std::optional<Clock::time_point> holdingSince;
        bool unkept = false;
        /// The origin first, which a message's first piece may share; the oldest are dropped once no window can reach
        /// them, and those that come very close together are merged.
        std::vector<Piece> pieces;

        void start(Clock::time_point at);
        Clock::duration motionAt(Clock::time_point at) const;
        /// The system has counted so many bytes by `at`, the time of its last motion.
        void moved(std::uint64_t count, Clock::time_point at);
        std::optional<Motion> motion(Clock::time_point now) const;
    };

    mutable std::mutex mutex;
    Flow receiving_;
    Flow sending_;
    bool spoken_ = false;
    Clock::duration roomWaited_{};
    std::optional<Clock::time_point> replyTaken_;
};

} // namespace libtov::tovnet
