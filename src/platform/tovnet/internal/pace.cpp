#include "platform/tovnet/internal/pace.h"

#include <algorithm>

namespace libtov::tovnet {
namespace {

using Clock = Pace::Clock;

/// Pieces closer together than this are kept as one, which stands for the time of both.
constexpr Clock::duration closeTogether = std::chrono::milliseconds{125};

/// No window reaches further back than this before the last motion: its end lies at most a trial before it.
constexpr Clock::duration reach = Pace::floorWindow + Pace::floorTrial;

/// The pace of so many bytes over so long, while below the floor by more than the tolerance.
std::optional<double> rateBelowFloor(std::uint64_t bytes, Clock::duration over)
{
    const auto judged = over - Pace::floorTolerance;
    if (judged <= Clock::duration::zero())
        return std::nullopt;
    // Compared in whole numbers: a flow at the floor itself must not fall below it by rounding.
    constexpr auto ticksPerSecond = static_cast<std::uint64_t>(Clock::period::den / Clock::period::num);
    if (bytes * ticksPerSecond >= Pace::floorBytesPerSecond * static_cast<std::uint64_t>(judged.count()))
        return std::nullopt;
    return static_cast<double>(bytes) / std::chrono::duration<double>(over).count();
}

Clock::time_point lastMotion(Clock::time_point at, std::chrono::milliseconds since)
{
    return at - std::chrono::duration_cast<Clock::duration>(since);
}

} // namespace

void Pace::Flow::start(Clock::time_point at)
{
    started = true;
    since = at;
    last = at;
    unread = {};
    holdingSince.reset();
    unkept = false;
    pieces.assign({{Clock::duration::zero(), 0}});
}

Clock::duration Pace::Flow::motionAt(Clock::time_point at) const
{
    // What comes while the server does not read counts as come when it stopped.
    const auto held = holdingSince ? std::max(at - *holdingSince, Clock::duration::zero()) : Clock::duration::zero();
    return std::max(at - since - unread - held, Clock::duration::zero());
}

void Pace::Flow::moved(std::uint64_t count, Clock::time_point at)
{
    if (count <= seen)
        return;
    seen = count;
    at = std::max(at, since);
    last = std::max(last, at);
    const Piece piece{std::max(motionAt(at), pieces.back().at), count - base};
    if (pieces.size() >= 2 && piece.at - pieces[pieces.size() - 2].at < closeTogether)
        pieces.back() = piece;
    else
        pieces.push_back(piece);
    // Of those that no window can reach, the last stands for the start of the time of the next.
    const auto reached = std::ranges::find_if(pieces, [&](const Piece& kept) { return kept.at > piece.at - reach; });
    const auto dropped = std::min(reached - pieces.begin() - 1, static_cast<std::ptrdiff_t>(pieces.size()) - 2);
    if (dropped > 0)
        pieces.erase(pieces.begin(), pieces.begin() + dropped);
}

std::optional<Pace::Motion> Pace::Flow::motion(Clock::time_point now) const
{
    if (!open || !started)
        return std::nullopt;
    const auto held = holdingSince ? std::max(now - *holdingSince, Clock::duration::zero()) : Clock::duration::zero();
    Motion motion{.since = since,
                  .last = last,
                  .bytes = pieces.back().bytes,
                  .unread = unread + held,
                  .moving = std::max(now - since - unread - held, Clock::duration::zero()),
                  .holding = holdingSince.has_value(),
                  .unkept = unkept,
                  .acknowledging = whole && allSent && now - *allSent <= acknowledgementDelay,
                  .belowFloor = std::nullopt,
                  .belowFloorSoFar = std::nullopt};
    if (motion.holding)
        return motion;
    // Up to the last piece, or to a trial before now, where the silence since has lasted longer.
    const Piece& lastPiece = pieces.back();
    const auto end = std::max(lastPiece.at, motion.moving - floorTrial);
    if (motion.moving >= floorTrial && motion.moving <= floorGrace) {
        motion.belowFloorSoFar = rateBelowFloor(lastPiece.bytes, end);
    } else if (motion.moving > floorGrace) {
        // The pieces of the window, each whole with the time since the one before it. Where none came within it, the
        // last stands for the silence after it too, while that has lasted no more than twice the time of the piece:
        // the pace of one who sends or takes much at a time, now and then, rather than a burst that holds the place.
        std::size_t first = 1;
        while (first + 1 < pieces.size() && pieces[first].at <= end - floorWindow)
            ++first;
        const Piece& before = pieces[std::min(first, pieces.size()) - 1];
        if (&before != &lastPiece &&
            (lastPiece.at > end - floorWindow || end - lastPiece.at <= 2 * (lastPiece.at - before.at)))
            motion.belowFloor = rateBelowFloor(lastPiece.bytes - before.bytes, end - before.at);
        else
            motion.belowFloor = rateBelowFloor(0, end - lastPiece.at);
    }
    return motion;
}

void Pace::sample(const WireCounts& counts, Clock::time_point at)
{
    const std::lock_guard lock{mutex};
    if (receiving_.open && counts.received > receiving_.seen) {
        if (!receiving_.started)
            receiving_.start(lastMotion(at, counts.sinceReceived));
        receiving_.moved(counts.received, lastMotion(at, counts.sinceReceived));
    }
    if (sending_.open) {
        sending_.moved(counts.acked, lastMotion(at, counts.sinceAcked));
        if (sending_.whole && sending_.seen >= *sending_.whole) {
            replyTaken_ = sending_.last;
            sending_.open = false;
        } else if (sending_.whole && counts.unsent == 0 && !sending_.allSent && at >= sending_.written) {
            // A sample read before the reply's last write may find nothing unsent, though its tail was still to go.
            sending_.allSent = lastMotion(at, counts.sinceSent);
        }
    }
}

void Pace::awaitMessage(std::uint64_t readBefore)
{
    const std::lock_guard lock{mutex};
    receiving_.open = true;
    receiving_.started = false;
    receiving_.base = readBefore;
    receiving_.seen = readBefore;
}

void Pace::receivedWhole()
{
    const std::lock_guard lock{mutex};
    // Marked before the message is seen to end, so that one who sees neither a message under way nor one come whole
    // knows that none has begun.
    spoken_ = true;
    receiving_.open = false;
}

std::optional<Pace::Motion> Pace::receiving(Clock::time_point now) const
{
    const std::lock_guard lock{mutex};
    return receiving_.motion(now);
}

bool Pace::spoken() const
{
    const std::lock_guard lock{mutex};
    return spoken_;
}

void Pace::waitForRoom(Clock::time_point at)
{
    const std::lock_guard lock{mutex};
    // Its first bytes have come, though perhaps before it was awaited, as the secure layer read ahead.
    if (!receiving_.started)
        receiving_.start(at);
    if (!receiving_.holdingSince)
        receiving_.holdingSince = at;
}

void Pace::roomFound(Clock::time_point at)
{
    const std::lock_guard lock{mutex};
    if (!receiving_.holdingSince)
        return;
    const auto waited = std::max(at - *receiving_.holdingSince, Clock::duration::zero());
    receiving_.unread += waited;
    roomWaited_ += waited;
    receiving_.last = std::max(receiving_.last, at);
    receiving_.holdingSince.reset();
}

void Pace::readUnkept()
{
    const std::lock_guard lock{mutex};
    if (!receiving_.started)
        receiving_.start(Clock::now());
    receiving_.unkept = true;
}

Clock::duration Pace::roomWaited() const
{
    const std::lock_guard lock{mutex};
    return roomWaited_;
}

void Pace::replyBegins(std::uint64_t ackedBefore, Clock::time_point at)
{
    const std::lock_guard lock{mutex};
    sending_.whole.reset();
    sending_.allSent.reset();
    if (sending_.open)
        return;
    sending_.open = true;
    sending_.base = ackedBefore;
    sending_.seen = ackedBefore;
    sending_.start(at);
}

void Pace::replyWritten(std::uint64_t ackedOnceGone, Clock::time_point at)
{
    const std::lock_guard lock{mutex};
    if (!sending_.open)
        return;
    sending_.whole = ackedOnceGone;
    sending_.written = at;
    if (sending_.seen >= ackedOnceGone) {
        replyTaken_ = sending_.last;
        sending_.open = false;
    }
}

void Pace::replyDropped()
{
    const std::lock_guard lock{mutex};
    sending_.open = false;
}

std::optional<Pace::Motion> Pace::sending(Clock::time_point now) const
{
    const std::lock_guard lock{mutex};
    return sending_.motion(now);
}

std::optional<Clock::time_point> Pace::replyTaken() const
{
    const std::lock_guard lock{mutex};
    return replyTaken_;
}

} // namespace libtov::tovnet
