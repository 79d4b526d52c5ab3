#include "platform/system/turns.h"

#include <algorithm>
#include <future>
#include <memory>

namespace {

thread_local Turns::OnBehalfOf* currentParty = nullptr;

void tell(const std::vector<Turns::Granted>& parties, bool held)
{
    for (const auto& granted : parties)
        granted(held);
}

} // namespace

Turns::Turns(std::size_t places, std::size_t placesOfOne)
    : places{std::max<std::size_t>(places, 1)}, placesOfOne{std::clamp<std::size_t>(placesOfOne, 1, this->places)}
{
}

bool Turns::ask(const std::string& name, Granted later)
{
    {
        const std::lock_guard lock{mutex};
        if (!closed) {
            auto [found, added] = parties.try_emplace(name);
            Party& party = found->second;
            if (added)
                party.since = ++partiesSeen;
            // A party's earlier askings go first, and the others' have come first if there is no place.
            if (party.waiting.empty() && held < places && party.held < placesOfOne) {
                take(party);
                return true;
            }
            party.waiting.push_back(std::move(later));
            return false;
        }
    }
    later(false);
    return false;
}

void Turns::giveBack(const std::string& name)
{
    std::vector<Granted> granted;
    {
        const std::lock_guard lock{mutex};
        const auto found = parties.find(name);
        if (found == parties.end() || found->second.held == 0)
            return;
        --found->second.held;
        --held;
        granted = grant();
        forgetIdle();
        if (held == 0)
            allBack.notify_all();
    }
    tell(granted, true);
}

void Turns::close()
{
    std::vector<Granted> dropped;
    std::unique_lock lock{mutex};
    closed = true;
    for (auto& [name, party] : parties)
        for (auto& granted : party.waiting)
            dropped.push_back(std::move(granted));
    for (auto& [name, party] : parties)
        party.waiting.clear();
    forgetIdle();
    lock.unlock();
    tell(dropped, false); // what they own may take locks of its own
    dropped.clear();

    lock.lock();
    allBack.wait(lock, [&] { return held == 0; });
}

std::vector<Turns::Granted> Turns::grant()
{
    std::vector<Granted> granted;
    while (held < places) {
        Party* next = nullptr;
        for (auto& [name, party] : parties)
            if (!party.waiting.empty() && party.held < placesOfOne &&
                (!next || std::pair{party.lastTurn, party.since} < std::pair{next->lastTurn, next->since}))
                next = &party;
        if (!next)
            break;
        granted.push_back(std::move(next->waiting.front()));
        next->waiting.pop_front();
        take(*next);
    }
    return granted;
}

void Turns::take(Party& party)
{
    ++party.held;
    ++held;
    party.lastTurn = ++turnsGiven;
}

void Turns::forgetIdle()
{
    // A party that had its last turn before any of those that wait would rank first anyway, as a new one does.
    std::uint64_t oldestWaiting = std::numeric_limits<std::uint64_t>::max();
    for (const auto& [name, party] : parties)
        if (!party.waiting.empty())
            oldestWaiting = std::min(oldestWaiting, party.lastTurn);
    std::erase_if(parties, [&](const auto& entry) {
        const Party& party = entry.second;
        return party.waiting.empty() && party.held == 0 && party.lastTurn < oldestWaiting;
    });
}

Turns::OnBehalfOf::OnBehalfOf(std::string party, std::function<bool()> wanted)
    : party{std::move(party)}, wanted{std::move(wanted)}, outer{currentParty}
{
    currentParty = this;
}

Turns::OnBehalfOf::~OnBehalfOf()
{
    currentParty = outer;
}

Turns::Place::Place(Turns& turns) : turns{turns}, party{currentParty ? currentParty->party : std::string{}}
{
    // Shared with the callback, which may still be returning when this thread goes on.
    const auto told = std::make_shared<std::promise<bool>>();
    auto held = told->get_future();
    if (!turns.ask(party, [told](bool granted) { told->set_value(granted); }) && !held.get())
        throw Abandoned{};
    if (currentParty && currentParty->wanted && !currentParty->wanted()) {
        turns.giveBack(party);
        throw Abandoned{};
    }
}
