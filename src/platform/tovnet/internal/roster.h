#pragma once

// The rule on locks and ends, for this lock and for every other that the server's threads share (those of the turns,
// the handler gate's among them, of the turn order and of the budgets): no callback is told or let go of, and no
// connection or request ends, while one of them is held. What a locked section takes out, a claim's callback, a job or
// a connection, it hands out to be told and let go of once the lock is free (Displaced::told, Turns::Claim::withdraw).
// And a connection ends on the event loop, which holds none of them, whichever thread lets go of it last
// (Connection::open): its end takes this lock, and those of the budgets and the turn order.

#include "platform/system/turns.h"
#include "platform/tovnet/internal/channel.h"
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
    displaced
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

    void close(Verdict why = Verdict::closed)
    {
        Verdict none = Verdict::none;
        verdict.compare_exchange_strong(none, why);
        channel.shutDown();
    }

    bool closed() const { return verdict != Verdict::none; }

    /// The client has closed the connection, or it has failed, though no read has found out yet.
    bool hungUp() const
    {
        pollfd socket{.fd = channel.descriptor(), .events = POLLRDHUP};
        return ::poll(&socket, 1, 0) > 0 && socket.revents != 0;
    }

    /// Its first message has come whole.
    bool spoken() const { return pace.spoken(); }

    /// Waits for a request, its first or its next: neither a message nor its reply under way.
    bool idle() const { return !working && !pace.receiving(); }

    /// It has been answered and has asked again, and nothing moves now: a connection at work, not one that spoke once
    /// to hold a message or a reply below the floor.
    bool atWork() const { return askedAgain && !pace.receiving() && !pace.sending(); }

    /// Bytes a second, while its message or reply moves more slowly than the floor.
    std::optional<double> belowFloor(Pace::Clock::time_point now) const
    {
        return slowerFlow([now](const Pace::Motion& motion) { return motion.belowFloor(now); });
    }
    /// The same, while its message or reply is in its first seconds and has moved so slowly so far.
    std::optional<double> belowFloorSoFar(Pace::Clock::time_point now) const
    {
        return slowerFlow([now](const Pace::Motion& motion) { return motion.belowFloorSoFar(now); });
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

    template <typename RateOf>
    std::optional<double> slowerFlow(const RateOf& rateOf) const
    {
        std::optional<double> slowest;
        for (const auto& motion : {pace.receiving(), pace.sending()})
            if (const auto rate = motion ? rateOf(*motion) : std::nullopt; rate && (!slowest || *rate < *slowest))
                slowest = rate;
        return slowest;
    }

    const std::string address;
    const std::string ip;
    const Pace::Clock::time_point opened = Pace::Clock::now();
    TrafficCounter traffic;
    Pace pace;
    Channel channel;
    MessageBudget::Share reply; ///< Of the reply being built or sent
    /// Its reply waits for room, which those that hold room and are taken too slowly give up.
    std::atomic<bool> awaitsReplyRoom = false;
    std::atomic<Pace::Clock::rep> replyRoomWaited = 0; ///< A duration, in all
    std::atomic<bool> established = false;
    std::atomic<Verdict> verdict = Verdict::none;
    std::atomic<bool> working = false; ///< From a request's arrival to its reply's going
    /// Since it opened, or since its last reply went. Meaningful when idle.
    std::atomic<Pace::Clock::time_point> idleSince = opened;
    std::atomic<Pace::Clock::time_point> workingSince = opened;
    std::atomic<bool> answered = false;   ///< A reply has gone
    std::atomic<bool> askedAgain = false; ///< A request has come after that
    /// Its requests' turns. Withdrawn, it gives way to another address's connection.
    Turns::Claim claim{ip, [this] { return !hungUp(); }};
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

    Verdict judge(const Peer& peer, Pace::Clock::time_point now) const
    {
        const auto receiving = peer.pace.receiving();
        // Its first message is not the client's to hurry while the server does not read it, nor once it is to be
        // answered busy.
        if (!peer.spoken() && !(receiving && receiving->unkept) &&
            now - peer.opened - (receiving ? receiving->unread : Pace::Clock::duration::zero()) > firstMessage)
            return Verdict::silent;
        if (receiving) {
            // While the server does not read, the client cannot send.
            if (!receiving->holding && now - receiving->last > messagePause)
                return Verdict::messageStalled;
            if (receiving->moving(now) > message)
                return Verdict::messageTooSlow;
        }
        if (const auto sending = peer.pace.sending()) {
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

    /// All of them, and those from the IP address.
    std::pair<std::size_t, std::size_t> count(const std::string& ip) const
    {
        const std::lock_guard lock{mutex};
        return {peers.size(), std::ranges::count(peers, ip, &Peer::ip)};
    }

    /// Without an address, closes them all.
    void close(const std::optional<std::string>& address = {})
    {
        const std::lock_guard lock{mutex};
        for (Peer* peer : peers)
            if (!address || peer->address == *address)
                peer->close();
    }

    /// A connection that gave way: one that moved too slowly, or of the address that had the most connections, one
    /// that waited for a request, closed, or a request that waited for its turn.
    struct Displaced {
        enum Kind { slow, idle, waiting };
        std::string ip;
        Kind kind;
        /// Of a waiting request: what tells it that it gave way, for the caller to call with false once the lock is
        /// free.
        Turns::Granted told;
    };

    /// When the server is full: the connection whose message or reply moves the most slowly below the floor closes.
    /// Then the newcomer's address, if it has had a connection give way for slowness within the floor's grace, takes no
    /// other place while none of its connections is at work (answered, asked again, and moving nothing now): one that
    /// connects again as fast as its slow connections close holds only new ones, which the floor does not judge yet,
    /// and would take the places of others' idle connections by the counts. A try held back so holds its address back
    /// for another grace, while it keeps trying. The machines behind one router, of which one was slow, go on working,
    /// and so let that one in again; a lone machine that was slow is held back as one that churns is, for nothing tells
    /// them apart as they connect. Otherwise the connection whose message or reply has moved the most slowly below the
    /// floor so far, past its first second, closes. With none, makes room in the address that has the most, unless the
    /// newcomer's address has as many. Its connection that has waited longest for a request closes, since it opened or
    /// since its last reply went, whether it has spoken or not (silent, or stalled in its handshake): a server full of
    /// those would otherwise take nobody until they are closed for silence, and their own would take the places freed.
    /// One that has not spoken is left its first second to speak, as a message is before the floor judges it, unless
    /// the newcomer's address has a connection at work: addresses that connect again as they are closed would otherwise
    /// close each other's new connections before any had spoken, and none would ever be judged. One whose message or
    /// reply is under way does not wait: at the floor's pace it keeps its place, and below it, past its first second,
    /// it has given way before. With none waiting there, the request there that came last of those that wait for their
    /// turns gives way, and its connection closes once that is answered.
    std::optional<Displaced> displaceFor(const std::string& ip);

    /// Closes those that have taken too long over something. While a message waits for room to be received, those
    /// whose messages hold room and move more slowly than the floor give it up; and so, while a reply waits for room,
    /// do those whose replies hold room and are taken more slowly than the floor.
    void closeOverdue(const Patience& patience);

    /// Asks the system who has hung up. A connection finds out only at its next read, and a user who comes straight
    /// back must not meet their own ghost.
    std::vector<tcp::server::client_info> clients() const;

    TrafficCounter traffic;

private:
    static bool leaving(const Peer& peer) { return peer.closed() || peer.claim.withdrawn(); }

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
