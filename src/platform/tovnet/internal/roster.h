#pragma once

// The rule on locks and ends, lock rules 1 and 2 in docs/server-rules.md: no callback is told or let go of, and no
// connection or request ends, while this roster's lock or another that the server's threads share is held. Here that
// means: a request that gives way, or whose client has hung up, is told so once the lock is free (Displaced::told,
// dropHungUp, Turns::Claim::withdraw), and a connection ends on the event loop (Connection::open), for its end takes
// this lock.
//
// The lock order: this roster's lock first; under it, the lock of a claim's turns, as a waiting request is withdrawn
// (Turns::Claim::withdraw), and under that the turn order's. Nothing under the roster's lock takes a budget's. A
// connection's pace has a lock of its own, the last of all: the watch and the judgements take it under the roster's,
// the connection's channel alone, and nothing is taken under it.

#include "platform/system/turns.h"
#include "platform/tovnet/internal/channel.h"
#include "platform/tovnet/internal/wire_counts.h"
#include "platform/tovnet/tcp_server.h"

#include <poll.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace libtov::tovnet {

/// Why the server ended a connection, if it did.
enum class Verdict {
    none,
    closed,
    silent,
    messageStalled,
    messageTooSlow,
    messageBelowFloor,
    replyNotTaken,
    replyBelowFloor,
    replyTooSlow,
    displaced,
    hungUp,
    failed ///< By a message that breaks the rules, a request that failed, or the connection's own failure
};

/// What other threads may see of a connection.
struct Peer {
    Peer(EventLoop& loop, FileDescriptor socket, const TlsContext& tls, std::uint32_t identification,
         std::string address, std::string ip, TrafficCounter& total, MessageBudget& budget, MessageBudget& replyBudget,
         const std::shared_ptr<TurnOrder>& order)
        : address{std::move(address)}, ip{std::move(ip)}, traffic{&total}, channel{loop,    std::move(socket),
                                                                                   tls,     identification,
                                                                                   traffic, &budget,
                                                                                   &pace,   this->ip},
          reply{&replyBudget, this->ip}, present{order, this->ip}
    {
    }

    /// Where it has given way, taken too long or failed, what its client has not taken is dropped, and the connection
    /// reset as its socket closes: the system would otherwise hold that, and offer it to a client that keeps its window
    /// closed, for half a minute more. Judged as the server first closes it, before its end queues behind what it
    /// holds. One closed for no fault of its client's, as the server stops, goes on taking what it was sent. So does
    /// one whose reply gives up its room to others' for being taken too slowly: its client, told at once, would come
    /// straight back for another into the room that the one that waits for it was to have.
    void close(Verdict why = Verdict::closed)
    {
        Verdict none = Verdict::none;
        if (verdict.compare_exchange_strong(none, why) && why != Verdict::closed && why != Verdict::replyBelowFloor &&
            holdsUntaken())
            resetOnClose(channel.descriptor());
        channel.shutDown();
    }

    bool closed() const { return verdict != Verdict::none; }

    /// Some of what the server has written has not reached the client, as far as the server can tell: not sent, or
    /// sent and not acknowledged for longer than a client may delay that.
    bool holdsUntaken() const
    {
        return libtov::tovnet::holdsUntaken(
            channel.descriptor(), std::chrono::duration_cast<std::chrono::milliseconds>(Pace::acknowledgementDelay));
    }

    /// The client has closed the connection, or it has failed, though no read has found out yet. So has one that has
    /// only shut its writing side, which reads the same: it is taken as gone, and what it asked is not run (turn rule
    /// 9). So too, once the server has closed it.
    bool hungUp() const
    {
        pollfd socket{.fd = channel.descriptor(), .events = POLLRDHUP};
        return ::poll(&socket, 1, 0) > 0 && socket.revents != 0;
    }

    /// Its first message has come whole.
    bool spoken() const { return pace.spoken(); }

    enum class Sampling { spaced, now };

    /// Tells its pace what the system has counted on the connection by now, unless it did a moment ago and is not
    /// asked to sample now: each newcomer to a full server has every connection sampled, and newcomers may come by the
    /// thousand. Under the roster's lock.
    void sample(Sampling sampling = Sampling::spaced)
    {
        const auto now = Pace::Clock::now();
        if (sampling == Sampling::spaced && now - sampled < sampleSpacing)
            return;
        sampled = now;
        if (const auto counts = wireCounts(channel.descriptor()))
            pace.sample(*counts, now);
    }
    static constexpr std::chrono::milliseconds sampleSpacing{10};

    /// Waits for a request, its first or its next: neither a message nor a reply under way, which it is until the
    /// client has acknowledged all of it, or all has been sent and only the acknowledgement is awaited.
    bool idle() const { return !working && !pace.receiving() && !replying(); }

    /// Since it opened, or since the client took its last reply whole. Meaningful when idle.
    Pace::Clock::time_point waitingSince() const
    {
        return std::max(idleSince.load(), pace.replyTaken().value_or(opened));
    }

    /// It has been answered and has asked again, and nothing moves now: a connection at work, not one that spoke once
    /// to hold a message or a reply below the floor.
    bool atWork() const { return askedAgain && !pace.receiving() && !replying(); }

    /// A reply is under way that has not reached the client, as far as the server can tell.
    bool replying() const
    {
        const auto sending = pace.sending();
        return sending && !sending->acknowledging;
    }

    /// Bytes a second, while its message or reply moves more slowly than the floor.
    std::optional<double> belowFloor(Pace::Clock::time_point now) const
    {
        return slowerFlow(now, &Pace::Motion::belowFloor);
    }
    /// The same, while its message or reply is in its first seconds and has moved so slowly so far.
    std::optional<double> belowFloorSoFar(Pace::Clock::time_point now) const
    {
        return slowerFlow(now, &Pace::Motion::belowFloorSoFar);
    }

    /// A request has come whole, or its reply has gone.
    void work()
    {
        workingSince = Pace::Clock::now();
        working = true;
        askedAgain = answered.load();
    }
    void rest()
    {
        idleSince = Pace::Clock::now();
        working = false;
        answered = true;
    }

    std::optional<double> slowerFlow(Pace::Clock::time_point now, std::optional<double> Pace::Motion::*rateOf) const
    {
        std::optional<double> slowest;
        for (const auto& motion : {pace.receiving(now), pace.sending(now)})
            if (const auto rate = motion ? *motion.*rateOf : std::nullopt; rate && (!slowest || *rate < *slowest))
                slowest = rate;
        return slowest;
    }

    const std::string address;
    const std::string ip;
    const Pace::Clock::time_point opened = Pace::Clock::now();
    TrafficCounter traffic;
    Pace pace;
    Pace::Clock::time_point sampled{}; ///< Under the roster's lock
    Channel channel;
    MessageBudget::Share reply; ///< Of the reply being built or sent
    /// Its reply waits for room, which those that hold room and are taken too slowly give up.
    std::atomic<bool> awaitsReplyRoom = false;
    std::atomic<Pace::Clock::rep> replyRoomWaited = 0; ///< A duration, in all
    std::atomic<bool> established = false;
    std::atomic<Verdict> verdict = Verdict::none;
    /// Its client has hung up, or the server has closed it, as dropHungUp has found: it ends at its next step, with its
    /// requests that wait dropped, or once its request under way has run.
    std::atomic<bool> dropped = false;
    std::atomic<bool> working = false; ///< From a request's arrival to its reply's going
    /// Since it opened, or since its last reply was written. Meaningful when idle.
    std::atomic<Pace::Clock::time_point> idleSince = opened;
    std::atomic<Pace::Clock::time_point> workingSince = opened;
    std::atomic<bool> answered = false;   ///< A reply has gone
    std::atomic<bool> askedAgain = false; ///< A request has come after that
    /// Its requests' turns. Withdrawn, it gives way to another address's connection.
    Turns::Claim claim{ip, [this] { return !hungUp(); }};
    /// The turns of the handlers that make its replies, once their requests have run: such a request does not give
    /// way, for it could no longer be told that it was not run. Withdrawn only once its client has hung up.
    Turns::Claim making{ip, [this] { return !hungUp(); }};
    /// Its address stays known to the turns while it is open, however long ago its last request was.
    const TurnOrder::Presence present;
};

/// How long a connection may take over what, from the server's parameters.
struct Patience {
    std::chrono::milliseconds firstMessage;
    std::chrono::milliseconds messagePause;
    std::chrono::milliseconds message;
    std::chrono::milliseconds replyPause;
    std::chrono::milliseconds reply;

    /// By what the system has counted on the connection: a reply is taken as the client acknowledges it.
    Verdict judge(const Peer& peer, Pace::Clock::time_point now) const
    {
        const auto receiving = peer.pace.receiving(now);
        // Its first message is not the client's to hurry while the server does not read it, nor once it is to be
        // answered busy.
        if (!peer.spoken() && !(receiving && receiving->unkept) &&
            now - peer.opened - (receiving ? receiving->unread : Pace::Clock::duration::zero()) > firstMessage)
            return Verdict::silent;
        if (receiving) {
            // While the server does not read, the client cannot send.
            if (!receiving->holding && now - receiving->last > messagePause)
                return Verdict::messageStalled;
            if (receiving->moving > message)
                return Verdict::messageTooSlow;
        }
        if (const auto sending = peer.pace.sending(now)) {
            if (now - sending->last > replyPause)
                return Verdict::replyNotTaken;
            if (now - sending->since > reply)
                return Verdict::replyTooSlow;
        }
        return Verdict::none;
    }
};

/// The open connections. One leaves before its socket is closed, so the sockets are safe to use under the lock.
class Roster {
public:
    void add(Peer& peer)
    {
        const std::lock_guard lock{mutex};
        peers.push_back(&peer);
    }

    void remove(Peer& peer)
    {
        const std::lock_guard lock{mutex};
        std::erase(peers, &peer);
    }

    /// Of those that count toward the limits, all of them and those from the IP address. A connection counts until its
    /// socket has closed, even once the server has closed the connection or its request has given way. Counting alone
    /// bounds nothing, for a newcomer to a full server is let in first: what bounds the sockets is that those that give
    /// way end at once, holding nothing that their clients have not taken (Peer::close). Only one that dropHungUp has
    /// found counts no more (give-way rule 1): it ends at its next step, or once its request under way has run on one
    /// of the handlers.
    std::pair<std::size_t, std::size_t> count(const std::string& ip) const
    {
        const std::lock_guard lock{mutex};
        std::pair<std::size_t, std::size_t> counted;
        for (const Peer* peer : peers)
            if (!peer->dropped) {
                ++counted.first;
                counted.second += peer->ip == ip;
            }
        return counted;
    }

    /// Closes those whose clients have hung up, of the IP address or of all, and takes their requests that wait out
    /// of the turns, so that they count toward no limit and end at once: such a request is not run (turn rule 9), and
    /// it would hold its connection until the turns reached it. Those that the server has closed are taken out too.
    /// Returns what tells those requests, for the caller to call with false once the lock is free, and let go of only
    /// then.
    std::vector<Turns::Granted> dropHungUp(const std::optional<std::string>& ip = {});

    /// Without an address, closes them all.
    void close(const std::optional<std::string>& address = {})
    {
        const std::lock_guard lock{mutex};
        for (Peer* peer : peers)
            if (!address || peer->address == *address)
                peer->close();
    }

    /// A connection that gave way: one that moved too slowly, or of the address that had the most connections, one
    /// that waited for a request, closed, or a request that waited for its turn. Such a request's connection counts
    /// until its busy answer has gone and its socket has closed; where a reply of its has not yet reached the client,
    /// it is closed at once, without that answer, and its socket reset.
    struct Displaced {
        enum Kind { slow, idle, waiting };
        std::string ip;
        Kind kind;
        /// Of a waiting request: what tells it that it gave way, for the caller to call with false once the lock is
        /// free.
        Turns::Granted told;
    };

    /// When the server is full: makes room for a newcomer from the IP address, and says who gave way, or nothing
    /// when it is refused. Give-way rules 3 to 8 (docs/server-rules.md).
    std::optional<Displaced> displaceFor(const std::string& ip);

    /// Closes those that have taken too long over something, once it has sampled what the system has counted on each
    /// connection, as displaceFor does too. While a message waits for room to be received, those whose messages hold
    /// room and move more slowly than the floor give it up; and so, while a reply waits for room, do those whose
    /// replies hold room and are taken more slowly than the floor.
    void closeOverdue(const Patience& patience);

    /// Asks the system who has hung up. A connection finds out only at its next read, and a user who comes straight
    /// back must not meet their own ghost.
    std::vector<tcp::server::client_info> clients() const;

    TrafficCounter traffic;
    /// Of the connections, from before each joins until after its socket has closed.
    std::atomic<std::size_t> sockets = 0;

private:
    static bool leaving(const Peer& peer) { return peer.closed() || peer.claim.withdrawn(); }

    /// Asks the system which of them have hung up, of the IP address or of all, each at its place in `peers`: one
    /// question for them all.
    std::vector<bool> whoHungUp(const std::optional<std::string>& ip = {}) const;

    /// Whether one of the address's connections that stay is at work.
    bool atWork(const std::string& ip) const
    {
        return std::ranges::any_of(
            peers, [&](const Peer* peer) { return peer->ip == ip && !leaving(*peer) && peer->atWork(); });
    }

    /// Of those that stay, the one that moves the most slowly by `rateOf`, which is empty for those above the floor.
    template <typename RateOf>
    Peer* slowestOf(const RateOf& rateOf) const
    {
        Peer* slowest = nullptr;
        double slowestRate = 0;
        for (Peer* peer : peers) {
            if (leaving(*peer))
                continue;
            if (const auto rate = rateOf(*peer); rate && (!slowest || *rate < slowestRate)) {
                slowest = peer;
                slowestRate = *rate;
            }
        }
        return slowest;
    }

    /// Each judgement sees what has crossed the wire by now, whatever the channels have done.
    void sampleAll()
    {
        for (Peer* peer : peers)
            peer->sample();
    }

    /// Its address takes no other place for a while.
    Displaced giveWaySlowly(Peer& peer, Verdict why, Pace::Clock::time_point now)
    {
        peer.close(why);
        gaveWaySlowly.insert_or_assign(peer.ip, now);
        return {peer.ip, Displaced::slow};
    }

    mutable std::mutex mutex;
    std::vector<Peer*> peers;
    /// The addresses whose connections have given way for slowness, and when last.
    std::map<std::string, Pace::Clock::time_point> gaveWaySlowly;
};

} // namespace libtov::tovnet
