#include "platform/system/turns.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <tuple>

namespace {

thread_local Turns::OnBehalfOf* currentParty = nullptr;

void tell(const std::vector<Turns::Granted>& parties, bool held)
{
    for (const auto& granted : parties)
        granted(held);
}

} // namespace

TurnOrder::TurnOrder(std::chrono::milliseconds patience, Now now) : clock{std::move(now)}, patienceLimit{patience} {}

TurnOrder::Seconds TurnOrder::faded(const Use& use, Clock::time_point now)
{
    return use.used * std::exp(-Seconds{now - use.at} / Seconds{memory});
}

void TurnOrder::forget(Clock::time_point now) const
{
    std::erase_if(parties, [&](const auto& entry) { return faded(entry.second, now) < least; });
}

void TurnOrder::charge(const std::string& party, Clock::duration time)
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    if (now - forgotten >= std::chrono::seconds{1}) { // not at every charge, which goes over them all
        forget(now);
        forgotten = now;
    }
    auto [found, added] = parties.try_emplace(party, Use{Seconds{0}, now});
    Use& use = found->second;
    use = {faded(use, now) + time, now};
    if (use.used < least)
        parties.erase(found);
}

TurnOrder::Clock::duration TurnOrder::used(const std::string& party) const
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    const auto found = parties.find(party);
    if (found == parties.end())
        return {};
    const Seconds left = faded(found->second, now);
    return left < least ? Clock::duration{} : std::chrono::duration_cast<Clock::duration>(left);
}

std::size_t TurnOrder::remembered() const
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    forget(now);
    return parties.size();
}

Turns::Turns(std::size_t places, std::size_t placesOfOne, std::shared_ptr<TurnOrder> order, Charge charge)
    : places{std::max<std::size_t>(places, 1)}, placesOfOne{std::clamp<std::size_t>(placesOfOne, 1, this->places)},
      order{order ? std::move(order) : std::make_shared<TurnOrder>()}, charge{charge}
{
}

bool Turns::ask(const std::string& party, Granted later)
{
    return ask(party, nullptr, std::move(later));
}

bool Turns::ask(Claim& claim, Granted later)
{
    return ask(claim.party, &claim, std::move(later));
}

bool Turns::ask(const std::string& name, Claim* claim, Granted later)
{
    {
        const std::lock_guard lock{mutex};
        if (!closed && !(claim && claim->gaveUp)) {
            const auto now = order->now();
            auto [found, added] = parties.try_emplace(name);
            Party& party = found->second;
            if (added)
                party.settled = now;
            settle(name, party, now);
            // A party's earlier askings go first, and the others' have come first if there is no place.
            if (party.waiting.empty() && held < places && party.held < placesOfOne) {
                take(party);
                return true;
            }
            party.waiting.push_back({std::move(later), claim, ++askings});
            if (party.waiting.size() == 1)
                party.nextAsking();
            if (claim)
                claim->waitingIn = this;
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
        settle(name, found->second, order->now());
        --found->second.held;
        --held;
        granted = grant();
        forgetIdle();
        if (held == 0)
            allBack.notify_all();
    }
    tell(granted, true);
}

bool Turns::withdraw(Claim& claim)
{
    Granted told;
    {
        const std::lock_guard lock{mutex};
        if (claim.waitingIn != this)
            return false;
        const auto found = parties.find(claim.party);
        if (found == parties.end())
            return false;
        Party& party = found->second;
        const auto asking = std::ranges::find(party.waiting, &claim, &Asking::claim);
        if (asking == party.waiting.end())
            return false;
        settle(claim.party, party, order->now());
        const bool first = asking == party.waiting.begin();
        told = std::move(asking->granted);
        party.waiting.erase(asking);
        if (first)
            party.nextAsking();
        claim.gaveUp = true;
        claim.waitingIn = nullptr;
        forgetIdle();
    }
    told(false);
    return true;
}

void Turns::close()
{
    std::vector<Granted> dropped;
    std::unique_lock lock{mutex};
    closed = true;
    for (auto& [name, party] : parties) {
        for (auto& asking : party.waiting) {
            if (asking.claim)
                asking.claim->waitingIn = nullptr;
            dropped.push_back(std::move(asking.granted));
        }
        party.waiting.clear();
    }
    forgetIdle();
    lock.unlock();
    tell(dropped, false); // what they own may take locks of its own
    dropped.clear();

    lock.lock();
    allBack.wait(lock, [&] { return held == 0; });
}

std::vector<Turns::Granted> Turns::grant()
{
    const auto now = order->now();
    for (auto& [name, party] : parties)
        settle(name, party, now);
    const auto patience = order->patience();

    std::vector<Granted> granted;
    while (held < places) {
        // Those passed over for the patience come first, the longest passed over first, but not twice in a row; then
        // the least used.
        using Rank = std::tuple<bool, TurnOrder::Clock::duration, std::uint64_t>;
        Party* next = nullptr;
        Rank nextRank;
        for (auto& [name, party] : parties) {
            if (party.waiting.empty() || party.held >= placesOfOne)
                continue;
            const bool overdue = !overdueWentLast && party.passedOver >= patience;
            const Rank rank{!overdue, overdue ? -party.passedOver : order->used(name), party.waiting.front().number};
            if (!next || rank < nextRank) {
                next = &party;
                nextRank = rank;
            }
        }
        if (!next)
            break;
        overdueWentLast = !std::get<0>(nextRank);
        Asking asking = std::move(next->waiting.front());
        next->waiting.pop_front();
        if (asking.claim) {
            asking.claim->waitingIn = nullptr;
            asking.claim->passedOver = next->passedOver;
        }
        next->nextAsking();
        take(*next);
        granted.push_back(std::move(asking.granted));
    }
    return granted;
}

void Turns::settle(const std::string& name, Party& party, TurnOrder::Clock::time_point now)
{
    const auto span = now - party.settled;
    party.settled = now;
    if (span <= TurnOrder::Clock::duration{})
        return;
    if (charge == Charge::heldTime && party.held > 0)
        order->charge(name, span * static_cast<int>(party.held));
    // It waits while every place is held, and some of them by others.
    if (!party.waiting.empty() && party.held < placesOfOne)
        party.passedOver += span;
}

void Turns::Party::nextAsking()
{
    const Claim* const claim = waiting.empty() ? nullptr : waiting.front().claim;
    passedOver = claim ? claim->passedOver.load() : TurnOrder::Clock::duration{};
}

void Turns::take(Party& party)
{
    ++party.held;
    ++held;
}

void Turns::forgetIdle()
{
    // What a party has used is the order's to remember.
    std::erase_if(parties, [](const auto& entry) { return entry.second.waiting.empty() && entry.second.held == 0; });
}

Turns::Claim::Claim(std::string party, std::function<bool()> wanted)
    : party{std::move(party)}, wanted{std::move(wanted)}
{
}

bool Turns::Claim::withdraw()
{
    Turns* const turns = waitingIn;
    return turns && turns->withdraw(*this);
}

Turns::OnBehalfOf::OnBehalfOf(std::string party, std::function<bool()> wanted)
    : own{std::make_unique<Claim>(std::move(party), std::move(wanted))}, claim{*own}, outer{currentParty}
{
    currentParty = this;
}

Turns::OnBehalfOf::OnBehalfOf(Claim& claim) : claim{claim}, outer{currentParty}
{
    currentParty = this;
}

Turns::OnBehalfOf::~OnBehalfOf()
{
    currentParty = outer;
}

Turns::Place::Place(Turns& turns) : turns{turns}, party{currentParty ? currentParty->claim.party : std::string{}}
{
    // Shared with the callback, which may still be returning when this thread goes on.
    const auto told = std::make_shared<std::promise<bool>>();
    auto held = told->get_future();
    const Turns::Granted later = [told](bool granted) { told->set_value(granted); };
    Claim* const claim = currentParty ? &currentParty->claim : nullptr;
    const bool atOnce = claim ? turns.ask(*claim, later) : turns.ask(party, later);
    if (!atOnce && !held.get())
        throw Abandoned{};
    if (claim && claim->wanted && !claim->wanted()) {
        turns.giveBack(party);
        throw Abandoned{};
    }
}
