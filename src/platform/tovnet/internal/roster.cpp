#include "platform/tovnet/internal/roster.h"

namespace libtov::tovnet {

std::optional<Roster::Displaced> Roster::displaceFor(const std::string& ip)
{
    const auto now = Pace::Clock::now();
    const std::lock_guard lock{mutex};
    std::erase_if(gaveWaySlowly, [&](const auto& entry) { return now - entry.second > Pace::floorGrace; });
    if (Peer* slowest = slowestOf([now](const Peer& peer) { return peer.belowFloor(now); }))
        return giveWaySlowly(*slowest, Verdict::displaced, now);
    if (const auto barred = gaveWaySlowly.find(ip); barred != gaveWaySlowly.end() && !atWork(ip)) {
        barred->second = now;
        return std::nullopt;
    }
    if (Peer* slowest = slowestOf([now](const Peer& peer) { return peer.belowFloorSoFar(now); }))
        return giveWaySlowly(*slowest, Verdict::displaced, now);
    std::map<std::string_view, std::size_t> held;
    for (const Peer* peer : peers)
        if (!leaving(*peer))
            ++held[peer->ip];
    std::size_t most = 0;
    for (const auto& [address, count] : held)
        most = std::max(most, count);
    if (const auto own = held.find(ip); own != held.end() && own->second >= most)
        return std::nullopt;

    std::vector<Peer*> biggest;
    for (Peer* peer : peers)
        if (!leaving(*peer) && held[peer->ip] == most)
            biggest.push_back(peer);
    const bool known = atWork(ip);
    Peer* idlest = nullptr;
    for (Peer* peer : biggest)
        if (peer->idle() && (peer->spoken() || known || now - peer->opened >= Pace::floorTrial) &&
            (!idlest || peer->idleSince.load() < idlest->idleSince.load()))
            idlest = peer;
    if (idlest) {
        idlest->close(Verdict::displaced);
        return Displaced{idlest->ip, Displaced::idle};
    }
    // Whether one waits is known for sure only as its claim is withdrawn.
    std::vector<std::pair<Pace::Clock::time_point, Peer*>> latestFirst;
    for (Peer* peer : biggest)
        if (peer->working)
            latestFirst.emplace_back(peer->workingSince, peer);
    std::ranges::sort(latestFirst, std::ranges::greater{}, &std::pair<Pace::Clock::time_point, Peer*>::first);
    for (const auto& [since, peer] : latestFirst)
        if (Turns::Granted told = peer->claim.withdraw())
            return Displaced{peer->ip, Displaced::waiting, std::move(told)};
    return std::nullopt;
}

void Roster::closeOverdue(const Patience& patience)
{
    const auto now = Pace::Clock::now();
    const std::lock_guard lock{mutex};
    for (Peer* peer : peers)
        if (const Verdict verdict = patience.judge(*peer, now); verdict != Verdict::none)
            peer->close(verdict);
    const auto wanted = [this](const auto& wants) {
        return std::ranges::any_of(peers, [&](const Peer* peer) { return !peer->closed() && wants(*peer); });
    };
    // Each gives its room up, and its address takes no other place for a while.
    const auto giveUp = [&](const auto& rateOf, Verdict verdict) {
        while (Peer* slowest = slowestOf(rateOf))
            giveWaySlowly(*slowest, verdict, now);
    };
    if (wanted([](const Peer& peer) {
            const auto receiving = peer.pace.receiving();
            return receiving && receiving->holding;
        }))
        giveUp(
            [now](const Peer& peer) {
                const auto receiving = peer.pace.receiving();
                return peer.channel.holdsRoom() && receiving ? receiving->belowFloor(now) : std::nullopt;
            },
            Verdict::messageBelowFloor);
    if (wanted([](const Peer& peer) { return peer.awaitsReplyRoom.load(); }))
        giveUp(
            [now](const Peer& peer) {
                const auto sending = peer.pace.sending();
                return peer.reply.bytes() > MessageBudget::uncountedBytes && sending ? sending->belowFloor(now)
                                                                                     : std::nullopt;
            },
            Verdict::replyBelowFloor);
}

std::vector<tcp::server::client_info> Roster::clients() const
{
    const std::lock_guard lock{mutex};
    std::vector<pollfd> sockets;
    for (const Peer* peer : peers)
        sockets.push_back({.fd = peer->channel.descriptor(), .events = POLLRDHUP});
    ::poll(sockets.data(), sockets.size(), 0);

    std::vector<tcp::server::client_info> connected;
    for (std::size_t index = 0; index < peers.size(); ++index)
        if (peers[index]->established && !sockets[index].revents)
            connected.push_back({.address = peers[index]->address,
                                 .traffic = peers[index]->traffic.read(),
                                 .room_waited = peers[index]->pace.roomWaited() +
                                                Pace::Clock::duration{peers[index]->replyRoomWaited}});
    return connected;
}

} // namespace libtov::tovnet
