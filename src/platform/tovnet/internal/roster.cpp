#include "platform/tovnet/internal/roster.h"

namespace libtov::tovnet {

std::optional<Roster::Displaced> Roster::displaceFor(const std::string& ip)
{
    const std::lock_guard lock{mutex};
    sampleAll();
    const auto now = Pace::Clock::now();
    std::erase_if(gaveWaySlowly, [&](const auto& entry) { return now - entry.second > Pace::floorGrace; });
    // Give-way rule 3.
    if (Peer* slowest = slowestOf([now](const Peer& peer) { return peer.belowFloor(now); }))
        return giveWaySlowly(*slowest, Verdict::displaced, now);
    // Give-way rule 4. One that connects again as fast as its slow connections close holds only new ones, which the
    // floor does not judge yet, and would take the places of others' idle connections by the counts. A lone machine
    // that was slow is held back as one that churns is, for nothing tells them apart as they connect.
    if (const auto barred = gaveWaySlowly.find(ip); barred != gaveWaySlowly.end() && !atWork(ip)) {
        barred->second = now;
        return std::nullopt;
    }
    // Give-way rule 5.
    if (Peer* slowest = slowestOf([now](const Peer& peer) { return peer.belowFloorSoFar(now); }))
        return giveWaySlowly(*slowest, Verdict::displaced, now);
    // Give-way rule 6.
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
    // One that has not spoken may give way: a server full of those would otherwise take nobody until they are closed
    // for silence, and their own would take the places freed. It is left its first second all the same, unless the
    // newcomer's address is at work: addresses that connect again as they are closed would otherwise close each
    // other's new connections before any had spoken, and none would ever be judged. One whose message or reply is
    // under way does not wait: at the floor's pace it keeps its place, and below it, past its first second, it has
    // given way by rule 3 or 5.
    // The samples may be a few milliseconds old, and a message may have begun since: the one chosen is asked again,
    // and the next chosen if it no longer waits.
    const bool known = atWork(ip);
    std::vector<const Peer*> movedSince;
    for (;;) {
        Peer* idlest = nullptr;
        for (Peer* peer : biggest)
            if (std::ranges::find(movedSince, peer) == movedSince.end() && peer->idle() &&
                (peer->spoken() || known || now - peer->opened >= Pace::floorTrial) &&
                (!idlest || peer->waitingSince() < idlest->waitingSince()))
                idlest = peer;
        if (!idlest)
            break;
        if (idlest->sample(Peer::Sampling::now); idlest->idle()) {
            idlest->close(Verdict::displaced);
            return Displaced{idlest->ip, Displaced::idle};
        }
        movedSince.push_back(idlest);
    }
    // Give-way rule 7. Whether one waits is known for sure only as its claim is withdrawn.
    std::vector<std::pair<Pace::Clock::time_point, Peer*>> latestFirst;
    for (Peer* peer : biggest)
        if (peer->working)
            latestFirst.emplace_back(peer->workingSince, peer);
    std::ranges::sort(latestFirst, std::ranges::greater{}, &std::pair<Pace::Clock::time_point, Peer*>::first);
    for (const auto& [since, peer] : latestFirst)
        if (Turns::Granted told = peer->claim.withdraw()) {
            // Its answer would wait behind what the client has not taken, and hold the socket meanwhile.
            if (peer->holdsUntaken())
                peer->close(Verdict::displaced);
            return Displaced{peer->ip, Displaced::waiting, std::move(told)};
        }
    return std::nullopt;
}

void Roster::closeOverdue(const Patience& patience)
{
    const std::lock_guard lock{mutex};
    sampleAll();
    const auto now = Pace::Clock::now();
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
    if (wanted([now](const Peer& peer) {
            const auto receiving = peer.pace.receiving(now);
            return receiving && receiving->holding;
        }))
        giveUp(
            [now](const Peer& peer) {
                const auto receiving = peer.pace.receiving(now);
                return peer.channel.holdsRoom() && receiving ? receiving->belowFloor : std::nullopt;
            },
            Verdict::messageBelowFloor);
    if (wanted([](const Peer& peer) { return peer.awaitsReplyRoom.load(); }))
        giveUp(
            [now](const Peer& peer) {
                const auto sending = peer.pace.sending(now);
                return peer.reply.bytes() > MessageBudget::uncountedBytes && sending ? sending->belowFloor
                                                                                     : std::nullopt;
            },
            Verdict::replyBelowFloor);
}

std::vector<Turns::Granted> Roster::dropHungUp(const std::optional<std::string>& ip)
{
    const std::lock_guard lock{mutex};
    const std::vector<bool> hungUp = whoHungUp(ip);
    std::vector<Turns::Granted> dropped;
    for (std::size_t index = 0; index < peers.size(); ++index) {
        if (!hungUp[index])
            continue;
        Peer& peer = *peers[index];
        if (!peer.closed())
            peer.close(Verdict::hungUp);
        peer.dropped = true;
        for (Turns::Claim* claim : {&peer.claim, &peer.making})
            if (Turns::Granted told = claim->withdraw())
                dropped.push_back(std::move(told));
    }
    return dropped;
}

std::vector<tcp::server::client_info> Roster::clients() const
{
    const std::lock_guard lock{mutex};
    const std::vector<bool> hungUp = whoHungUp();
    std::vector<tcp::server::client_info> connected;
    for (std::size_t index = 0; index < peers.size(); ++index) {
        const Peer& peer = *peers[index];
        if (peer.established && !hungUp[index])
            connected.push_back({.address = peer.address,
                                 .traffic = peer.traffic.read(),
                                 .room_waited = peer.pace.roomWaited() + Pace::Clock::duration{peer.replyRoomWaited},
                                 .receiving_room = peer.channel.roomHeld()});
    }
    return connected;
}

std::vector<bool> Roster::whoHungUp(const std::optional<std::string>& ip) const
{
    // A negative descriptor is left out, and reads as not hung up.
    std::vector<pollfd> sockets;
    sockets.reserve(peers.size());
    for (const Peer* peer : peers)
        sockets.push_back({.fd = !ip || peer->ip == *ip ? peer->channel.descriptor() : -1, .events = POLLRDHUP});
    ::poll(sockets.data(), sockets.size(), 0);
    std::vector<bool> hungUp;
    hungUp.reserve(sockets.size());
    for (const pollfd& socket : sockets)
        hungUp.push_back(socket.revents != 0);
    return hungUp;
}

} // namespace libtov::tovnet
