#include "platform/system/turns.h"

#include <algorithm>
#include <future>
#include <optional>
#include <tuple>
#include <utility>

namespace {

thread_local Turns::OnBehalfOf* currentParty = nullptr;

void tell(const std::vector<Turns::Granted>& parties, bool held)
{
    for (const auto& granted : parties)
        granted(held);
}

} // namespace

TurnOrder::TurnOrder(std::chrono::milliseconds lag, Now now) : clock{std::move(now)}, lag_{lag} {}

TurnOrder::Presence::Presence(std::shared_ptr<TurnOrder> order, std::string party)
    : order{std::move(order)}, party{std::move(party)}
{
    const std::lock_guard lock{this->order->mutex};
    ++this->order->parties[this->party].present;
}

TurnOrder::Presence::~Presence()
{
    const std::lock_guard lock{order->mutex};
    const auto found = order->parties.find(party);
    if (found == order->parties.end())
        return;
    Party& left = found->second;
    --left.present;
    // One that never had a turn has nothing to remember, and a flood of connections leaves nothing behind.
    if (left.present == 0 && left.wanting == 0 && !left.known)
        order->parties.erase(found);
}

TurnOrder::Standing TurnOrder::standing(const std::string& name, std::size_t waiting, Kind kind) const
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    static const Party none;
    const auto found = parties.find(name);
    const Party& party = found == parties.end() ? none : found->second;
    const auto lag = std::chrono::duration_cast<Clock::duration>(lag_.load());
    // Turn rules 4 and 5. No guess goes beyond the lag, so that a known party whose last turn ran to it stands as a
    // crowd does. A newcomer's next turn is guessed at its slice, which is all that it may take (rule 6).
    const bool isNew = newcomer(party, now);
    const auto slice = std::chrono::duration_cast<Clock::duration>(sliceOf(lag_.load()));
    auto guess = isNew ? slice : std::min(guessOf(party, kind), costliestBeside(party));
    // A statement that the party has not run lately may cost anything: it goes after a light party that asks beside
    // it, however cheap its last, or the others', were.
    if (!isNew && kind != noKind && !turnsOf(party, kind))
        guess = std::max(guess, slice);
    const auto next = waiting > fewAskings ? lag : std::min(guess, lag);
    const auto from =
        party.wanting > 0 ? timeAt(party, now) : std::max(isNew ? Clock::duration{} : party.time, floorAt(now));
    return {from + next, waiting, isNew, isNew ? Clock::duration{} : party.last};
}

TurnOrder::Standing TurnOrder::standingInFull(std::size_t waiting) const
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    const auto lag = std::chrono::duration_cast<Clock::duration>(lag_.load());
    // Rule 4: guessed at what the last run in full cost, and once none has waited or run since, at a slice, as a
    // newcomer is. Rule 5 does not count them: each is the first request of an address of its own, which its address's
    // askings count, and a crowd of them shares this one party's time however many wait.
    const Party& party = runsInFull;
    const auto guess = party.known ? party.last : std::chrono::duration_cast<Clock::duration>(sliceOf(lag_.load()));
    const auto next = std::min(guess, lag);
    const auto from = party.wanting > 0 ? timeAt(party, now) : std::max(party.time, floorAt(now));
    return {from + next, waiting, false, party.last};
}

TurnOrder::Clock::duration TurnOrder::costliestBeside(const Party& party) const
{
    // Turn rule 4: a known party is guessed at no more than the costliest of the others that want places, so that one
    // that has used more than they waits while they use as much and about one of their turns more, not as much again.
    // Not while a newcomer, or the runs in full guessed at a slice, want them: each stands at its slice, before every
    // known party whose guess is longer.
    constexpr auto none = Clock::duration::max();
    if (newcomersWanting > 0 || (runsInFull.wanting > 0 && !runsInFull.known))
        return none;
    auto costliest = runsInFull.wanting > 0 ? runsInFull.last : Clock::duration::min();
    auto top = guesses.rbegin();
    // Its own guess is among them while it wants places, once.
    if (top != guesses.rend() && party.wanting > 0 && *top == party.last)
        ++top;
    if (top != guesses.rend())
        costliest = std::max(costliest, *top);
    return costliest == Clock::duration::min() ? none : costliest;
}

const TurnOrder::TurnsOfAKind* TurnOrder::turnsOf(const Party& party, Kind kind)
{
    const auto found = std::ranges::find(party.kinds, kind, &TurnsOfAKind::kind);
    return kind == noKind || found == party.kinds.end() ? nullptr : &*found;
}

TurnOrder::Clock::duration TurnOrder::costliest(const TurnsOfAKind& turns)
{
    return *std::max_element(turns.costs.begin(), turns.costs.begin() + static_cast<std::ptrdiff_t>(turns.count));
}

TurnOrder::Clock::duration TurnOrder::guessOf(const Party& party, Kind kind)
{
    // Rule 4: a turn of a kind that the party had lately costs about what those did, whatever its last turn of
    // another kind cost; the costliest of them, so that one cheap turn does not make the next costly one look cheap.
    // Where its only asking went unrun, its last turn's cost was that asking's guess, and outlives it no more: a turn
    // of a kind that it had is guessed by that kind, and another at nothing, which the slice of a new kind raises.
    const TurnsOfAKind* turns = turnsOf(party, kind);
    if (party.spared)
        return turns ? costliest(*turns) : Clock::duration{};
    return turns && !party.surprised ? costliest(*turns) : party.last;
}

void TurnOrder::remember(Party& party, Kind kind, Clock::duration cost, bool inFull)
{
    if (kind == noKind)
        return;
    const auto found = std::ranges::find(party.kinds, kind, &TurnsOfAKind::kind);
    TurnsOfAKind turns{kind};
    if (found != party.kinds.end()) {
        // A run in full is the turn stopped at its slice run whole again: its cost is that turn's, not a surprise.
        if (inFull) {
            found->costs.front() = std::max(found->costs.front(), cost);
            return;
        }
        // One that ran far beyond the guess of its kind says that the party's kinds tell nothing of its turns, which
        // are guessed by its last again: cheap turns of many kinds, had first, do not make as many costly ones look
        // cheap (rule 4). Only a turn of a kind guessed below that last, which ran within its guess, shows them true
        // again; a costly kind that ran as costly as before says nothing of the cheap ones. A kind new to the party
        // neither starts that nor ends it.
        const auto guess = costliest(*found);
        if (cost > std::max(2 * guess, guess + Clock::duration{firstSlice}))
            party.surprised = true;
        else if (guess < party.last && cost <= guess)
            party.surprised = false;
        turns = *found;
        party.kinds.erase(found);
    } else if (party.kinds.size() == kindsRemembered) {
        party.kinds.erase(party.kinds.begin()); // the one it had longest ago
    }
    std::shift_right(turns.costs.begin(), turns.costs.end(), 1);
    turns.costs.front() = cost;
    turns.count = std::min(turns.count + 1, turnsOfAKind);
    party.kinds.push_back(turns);
}

std::chrono::milliseconds TurnOrder::sliceOf(std::chrono::milliseconds lag)
{
    return std::min(firstSlice, lag);
}

std::optional<std::chrono::milliseconds> TurnOrder::slice(const std::string& name) const
{
    const auto now = clock();
    const auto lag = lag_.load();
    const std::lock_guard lock{mutex};
    const auto found = parties.find(name);
    // Where the limit is no longer than the slice, the first turn is a whole one.
    if (found == parties.end() || !newcomer(found->second, now) || lag <= firstSlice)
        return std::nullopt;
    return firstSlice;
}

TurnOrder::Clock::duration TurnOrder::timeAt(const Party& party, Clock::time_point now)
{
    auto time = party.time;
    for (const Turn& turn : party.turns)
        time += now - turn.began;
    return time;
}

bool TurnOrder::lapsed(const Party& party, Clock::time_point now)
{
    return party.wanting == 0 && party.present == 0 && now - party.lastTurn >= memory;
}

bool TurnOrder::known(const std::string& party) const
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    const auto found = parties.find(party);
    return found != parties.end() && !newcomer(found->second, now);
}

std::size_t TurnOrder::remembered() const
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    forget(now);
    return parties.size();
}

TurnOrder::Clock::duration TurnOrder::used(const std::string& party) const
{
    const std::lock_guard lock{mutex};
    const auto found = parties.find(party);
    return found == parties.end() ? Clock::duration{} : found->second.used;
}

TurnOrder::Clock::duration TurnOrder::usedInFull() const
{
    const std::lock_guard lock{mutex};
    return runsInFull.used;
}

void TurnOrder::want(const std::string& name)
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    forgetSometimes(now);
    Party& party = parties[name];
    // One that comes back new starts afresh from the floor, and gains nothing by it (turn rule 6).
    if (party.known && lapsed(party, now))
        party = Party{};
    if (party.wanting++ == 0) {
        startWanting(party, now);
        enlist(party);
    }
}

void TurnOrder::wantNoMore(const std::string& name)
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    const auto found = parties.find(name);
    if (found == parties.end() || found->second.wanting == 0)
        return;
    Party& party = found->second;
    if (--party.wanting == 0) {
        stopWanting(party, now);
        delist(party);
    }
}

void TurnOrder::leftUnrun(const std::string& name)
{
    // No guess outlives the asking that it was made for: its party's next is guessed by its own kind alone (rule 4).
    const std::lock_guard lock{mutex};
    if (const auto found = parties.find(name); found != parties.end())
        found->second.spared = true;
}

void TurnOrder::enlist(const Party& party)
{
    if (party.known)
        guesses.insert(party.last);
    else
        ++newcomersWanting;
}

void TurnOrder::delist(const Party& party)
{
    if (party.known)
        guesses.erase(guesses.find(party.last));
    else
        --newcomersWanting;
}

void TurnOrder::relist(const Party& party, bool wasKnown, Clock::duration wasGuess)
{
    if (!wasKnown) {
        --newcomersWanting;
        enlist(party);
    } else if (wasGuess != party.last) { // its node moved, not allocated again for each turn
        auto guess = guesses.extract(guesses.find(wasGuess));
        guess.value() = party.last;
        guesses.insert(std::move(guess));
    }
}

void TurnOrder::wantInFull(bool wanting)
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    // Raised to the floor as it starts to want, as any party (rule 3); no lapse makes it new, which would lower it.
    if (wanting && runsInFull.wanting++ == 0)
        startWanting(runsInFull, now);
    else if (!wanting && runsInFull.wanting > 0 && --runsInFull.wanting == 0) {
        stopWanting(runsInFull, now);
        // What the last cost says nothing of the next that comes alone: it is guessed at a slice again (rule 6).
        runsInFull.known = false;
    }
}

void TurnOrder::startWanting(Party& party, Clock::time_point now)
{
    // Where the others are, though no further back than it has been: turn rule 3.
    party.time = std::max(party.time, floorAt(now));
    // It counts at its virtual time, not where it stands with the guess of its next turn: the floor must not run on to
    // the others' times while a newcomer waits, or a known party that pauses between its requests would come back
    // behind it.
    if (party.turns.empty())
        waiting.insert(party.time);
    advance(now);
}

void TurnOrder::stopWanting(Party& party, Clock::time_point now)
{
    if (party.turns.empty()) {
        waiting.erase(waiting.find(party.time));
        advance(now);
    }
}

void TurnOrder::begin(const std::string& name, bool inFull, Kind kind)
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    beginTurn(parties[name], now, kind);
    if (inFull)
        beginTurn(runsInFull, now, noKind);
}

void TurnOrder::beginTurn(Party& party, Clock::time_point now, Kind kind)
{
    if (party.turns.empty()) {
        if (party.wanting > 0)
            waiting.erase(waiting.find(party.time));
        holding.insert(&party);
    }
    party.turns.push_back({now, kind});
}

void TurnOrder::end(const std::string& name, bool inFull, bool ran)
{
    const auto now = clock();
    const std::lock_guard lock{mutex};
    if (const auto found = parties.find(name); found != parties.end() && !found->second.turns.empty()) {
        Party& party = found->second;
        const bool wasKnown = party.known;
        const auto wasGuess = party.last;
        endTurn(party, now, ran, inFull);
        if (ran)
            party.spared = false;
        if (party.wanting > 0)
            relist(party, wasKnown, wasGuess);
    }
    // Charged to the runs in full too, and the next of theirs guessed at it (turn rule 6).
    if (inFull && !runsInFull.turns.empty())
        endTurn(runsInFull, now, ran, true);
    advance(now);
}

void TurnOrder::endTurn(Party& party, Clock::time_point now, bool ran, bool inFull)
{
    const Turn turn = party.turns.front();
    const auto cost = std::max(now - turn.began, Clock::duration{});
    party.turns.pop_front();
    // Known from now on, whether its first turn ran whole or was stopped at its slice, and guessed at what it used
    // (turn rule 6). One that did not run is charged nothing.
    if (ran) {
        remember(party, turn.kind, cost, inFull);
        party.last = cost;
        party.used += cost;
        party.lastTurn = now;
        party.time += cost;
        party.known = true;
    }
    if (party.turns.empty()) {
        holding.erase(&party);
        if (party.wanting > 0)
            waiting.insert(party.time);
    }
}

TurnOrder::Clock::duration TurnOrder::floorAt(Clock::time_point now) const
{
    auto least = waiting.empty() ? Clock::duration::max() : *waiting.begin();
    for (const Party* party : holding)
        least = std::min(least, timeAt(*party, now));
    return least == Clock::duration::max() ? floor : std::max(floor, least);
}

void TurnOrder::forget(Clock::time_point now) const
{
    forgotten = now;
    std::erase_if(parties, [&](const auto& entry) {
        const Party& party = entry.second;
        return party.wanting == 0 && party.present == 0 && (!party.known || now - party.lastTurn >= memory);
    });
}

void TurnOrder::forgetSometimes(Clock::time_point now)
{
    if (now - forgotten >= std::chrono::seconds{1}) // not at every turn, which goes over them all
        forget(now);
}

Turns::Turns(std::size_t places, std::size_t placesOfOne, std::shared_ptr<TurnOrder> order, Charge charge)
    : places{std::max<std::size_t>(places, 1)}, placesOfOne{std::clamp<std::size_t>(placesOfOne, 1, this->places)},
      order{order ? std::move(order) : std::make_shared<TurnOrder>()}, charge{charge}
{
}

Turns::~Turns()
{
    // The order may outlive these turns, and must not count their parties as holding or wanting places for ever.
    if (charge == Charge::heldTime) {
        for (const auto& [name, party] : parties) {
            for (std::size_t place = 0; place < party.holding; ++place)
                order->end(name, party.holdsInFull && place == 0, true);
            order->wantNoMore(name);
        }
        if (inFullWanting)
            order->wantInFull(false);
    }
}

bool Turns::ask(const std::string& party, Granted later, TurnOrder::Kind kind)
{
    return ask(party, nullptr, std::move(later), false, kind);
}

bool Turns::ask(Claim& claim, Granted later, TurnOrder::Kind kind)
{
    return ask(claim.party, &claim, std::move(later), false, kind);
}

bool Turns::askInFull(const std::string& party, Granted later, TurnOrder::Kind kind)
{
    return ask(party, nullptr, std::move(later), true, kind);
}

bool Turns::askInFull(Claim& claim, Granted later, TurnOrder::Kind kind)
{
    return ask(claim.party, &claim, std::move(later), true, kind);
}

bool Turns::ask(const std::string& name, Claim* claim, Granted later, bool inFull, TurnOrder::Kind kind)
{
    {
        const std::lock_guard lock{mutex};
        if (!closed && !(claim && claim->gaveUp)) {
            auto [found, added] = parties.try_emplace(name);
            Party& party = found->second;
            if (added && charge == Charge::heldTime)
                order->want(name);
            Asking asking{std::move(later), claim, ++askings, inFull, kind};
            // A party's earlier askings go first, and the others' have come first if there is no place. A run in full
            // is the rest of the party's earliest, whose turn it has been.
            if (inFull) {
                party.waiting.push_front(std::move(asking));
                ++inFullWaiting;
                tellRunsInFull();
            } else {
                party.waiting.push_back(std::move(asking));
            }
            if (party.waiting.size() == 1 && held < places && mayTake(party)) {
                const Asking taken = std::move(party.waiting.front());
                party.waiting.pop_front();
                inFullWaiting -= taken.inFull ? 1 : 0;
                take(name, party, taken);
                return true;
            }
            if (claim)
                claim->waitingIn = this;
            return false;
        }
    }
    later(false);
    return false;
}

std::size_t Turns::waiting() const
{
    const std::lock_guard lock{mutex};
    std::size_t count = 0;
    for (const auto& [name, party] : parties)
        count += party.waiting.size();
    return count;
}

void Turns::giveBack(const std::string& name, bool ran)
{
    std::vector<Granted> granted;
    {
        const std::lock_guard lock{mutex};
        const auto found = parties.find(name);
        if (found == parties.end() || found->second.holding == 0)
            return;
        Party& party = found->second;
        --party.holding;
        --held;
        const bool inFull = std::exchange(party.holdsInFull, false);
        inFullHolding -= inFull ? 1 : 0;
        if (charge == Charge::heldTime) {
            order->end(name, inFull, ran);
            if (!ran && party.waiting.empty() && party.holding == 0)
                order->leftUnrun(name);
        }
        tellRunsInFull();
        granted = grant();
        forgetIdle();
        if (held == 0)
            allBack.notify_all();
    }
    tell(granted, true);
}

Turns::Granted Turns::takeOut(Claim& claim, bool givesUp)
{
    const std::lock_guard lock{mutex};
    if (claim.waitingIn != this)
        return {};
    const auto found = parties.find(claim.party);
    if (found == parties.end())
        return {};
    Party& party = found->second;
    const auto asking = std::ranges::find(party.waiting, &claim, &Asking::claim);
    if (asking == party.waiting.end())
        return {};
    Granted told = std::move(asking->granted);
    inFullWaiting -= asking->inFull ? 1 : 0;
    party.waiting.erase(asking);
    // Its guess was that asking's, where the party has no other here: another's stays as it was.
    if (charge == Charge::heldTime && party.waiting.empty() && party.holding == 0)
        order->leftUnrun(claim.party);
    claim.gaveUp = givesUp;
    claim.waitingIn = nullptr;
    tellRunsInFull();
    forgetIdle();
    return told;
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
    inFullWaiting = 0;
    tellRunsInFull();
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
        using Rank = std::tuple<TurnOrder::Standing, std::uint64_t>;
        std::optional<std::pair<Rank, std::map<std::string, Party>::iterator>> next;
        for (auto entry = parties.begin(); entry != parties.end(); ++entry) {
            const auto& [name, party] = *entry;
            if (party.waiting.empty() || !mayTake(party))
                continue;
            // A run in full stands where the runs in full stand, and they among themselves by when they were asked.
            const Asking& first = party.waiting.front();
            Rank rank{first.inFull ? order->standingInFull(inFullWaiting)
                                   : order->standing(name, party.waiting.size(), first.kind),
                      first.number};
            if (!next || rank < next->first)
                next.emplace(std::move(rank), entry);
        }
        if (!next)
            break;
        auto& [name, party] = *next->second;
        Asking asking = std::move(party.waiting.front());
        party.waiting.pop_front();
        if (asking.claim)
            asking.claim->waitingIn = nullptr;
        inFullWaiting -= asking.inFull ? 1 : 0;
        take(name, party, asking);
        granted.push_back(std::move(asking.granted));
    }
    return granted;
}

bool Turns::mayTake(const Party& party) const
{
    // A run in full holds its party's only place, so that what it holds is its own alone.
    if (party.holdsInFull)
        return false;
    return party.waiting.front().inFull ? party.holding == 0 : party.holding < placesOfOne;
}

void Turns::take(const std::string& name, Party& party, const Asking& asking)
{
    ++party.holding;
    ++held;
    party.holdsInFull = asking.inFull;
    inFullHolding += asking.inFull ? 1 : 0;
    tellRunsInFull(); // the runs in full want places before one of theirs begins
    if (charge == Charge::heldTime)
        order->begin(name, asking.inFull, asking.kind);
}

void Turns::tellRunsInFull()
{
    const bool wanting = inFullWaiting + inFullHolding > 0;
    if (charge != Charge::heldTime || wanting == inFullWanting)
        return;
    inFullWanting = wanting;
    order->wantInFull(wanting);
}

void Turns::forgetIdle()
{
    // What a party has used is the order's to remember.
    std::erase_if(parties, [this](const auto& entry) {
        const bool idle = entry.second.waiting.empty() && entry.second.holding == 0;
        if (idle && charge == Charge::heldTime)
            order->wantNoMore(entry.first);
        return idle;
    });
}

Turns::Claim::Claim(std::string party, std::function<bool()> wanted)
    : party{std::move(party)}, wanted{std::move(wanted)}
{
}

Turns::Granted Turns::Claim::withdraw()
{
    Turns* const turns = waitingIn;
    return turns ? turns->takeOut(*this, true) : Granted{};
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

bool Turns::OnBehalfOf::by(const Claim& claim)
{
    return currentParty && &currentParty->claim == &claim;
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
        turns.giveBack(party, false);
        throw Abandoned{};
    }
}
