#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

/// The fair shares of what is lent in turns among parties (such as the addresses of a server's clients), by which
/// Turns rank them: turn rules 3 to 7 in docs/server-rules.md. Each party has a virtual time that grows by what its
/// turns cost, the time for which it held a place, charged as each turn ends. The floor is the least virtual time of
/// the parties that want places, counting each turn under way as far as it has run, and it never goes down, so that
/// neither idling nor a fresh start buys a lead (rule 3).
///
/// A place goes to the party that would have the least virtual time once its next turn ended, that turn guessed at what
/// its last turn of the same kind cost (a statement of the same shape), at the costliest of the last few of that kind,
/// or, where the party has had none of that kind lately, at what its last turn cost; at most at the lag, a server's
/// statement time limit, and for a known party at most at the costliest last turn of the others that want places
/// (rule 4). A turn of a kind that the party has not had lately is guessed at a slice, firstSlice, at least, after that
/// bound too: it may cost anything, and goes after a light party that asks beside it, however cheap the party's last
/// turn was. Counting the turn to come keeps a light party from waiting for costly ones that have as little virtual
/// time as it has; guessing it by its kind keeps a light asking after a long turn from paying for that turn twice, once
/// in the virtual time and again in its guess, and the bound keeps one of a new kind from paying for it twice beside
/// lighter parties. Costly turns of kinds that were cheap gain a party no more than costly turns after cheap ones did
/// when each was guessed by the last: the first is guessed cheap, and then the party's turns are guessed by its last
/// again until one of a kind guessed below that last runs within its guess, so that cheap turns of many kinds had first
/// do not make as many costly ones look cheap. No guess outlives the asking that it was made for: a party whose only
/// asking did not run, withdrawn, cancelled or given back unrun, has its next guessed by that next's kind where it had
/// that kind, and otherwise stands at its virtual time and the slice of a new kind, and it keeps what its last turn
/// cost as the guess that bounds the others'. A party with more than fewAskings waiting stands as if each of its turns
/// cost the lag, though its virtual time grows by what they really cost (rule 5): many connections of light requests,
/// or a crowd of them that were light once, do not go before a client that sends a few. Ties are broken by rule 7.
///
/// A party that is not known, whose turns the order cannot guess, has its first turn limited to a slice, firstSlice,
/// and stands until then as if its next turn cost that slice, from the floor as it starts to want places (rule 6). So
/// a light newcomer waits for the turn under way, the short turns of the known light parties and at most one slice of
/// each newcomer ahead of it, and goes before every known party whose guess is longer; a costly one costs the others a
/// slice once, or, where a server's engine cannot stop it there and it does not end within the second after, the slice,
/// that second and a new engine's start, for which the server ends the engine. Whether its turn ran whole or was
/// stopped at the slice, it is known once that turn ends, and charged and guessed at what it used: a slice used up is a
/// slice. Rule 5 counts newcomers as it counts the others. The order forgets the parties that are no longer known, and
/// one that comes back new starts afresh from the floor.
///
/// The rest of a turn stopped at its slice, its run in full (Turns::askInFull), is no party's guess: the runs in full
/// of all parties stand together, as one party of the order's own. It is raised to the floor as it starts to want
/// places and never lowered, so that parties coming new one after another gain nothing by it; guessed at what its last
/// run cost while one of them waits or runs, and at a slice once none does (a long run's cost says nothing of a later
/// one that comes alone), and not counted by rule 5, for each is a first asking of a party of its
/// own; and it takes them first come first served. Each is charged, as it ends, to that party and to its own, which is
/// then guessed at what it used; one that did not run is charged to neither. So a costly newcomer waits for the turn
/// under way, its slice, about one turn of each party that wants places and its own run, while the runs in full before
/// it have used no more than the others, and a crowd of them shares one party's time.
///
/// Several Turns may share one order, and only those that charge it move it: a server's handlers are lent by the
/// database engine's order, which the engine's turns charge and the handlers' only read (turn rule 2). Any thread may
/// use it.
class TurnOrder {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    /// What an asking is for, such as the shape of a statement, by which its turn is guessed from its party's earlier
    /// turns of that kind (rule 4); noKind where the asker cannot tell.
    using Kind = std::uint64_t;
    static constexpr Kind noKind = 0;
    /// A party's guesses remember so many kinds of its turns, those it had last, and of each the cost of so many turns.
    static constexpr std::size_t kindsRemembered = 16;
    static constexpr std::size_t turnsOfAKind = 4;

    /// How long a newcomer's first turn may take: so long that a light request is mostly done within it, and so short
    /// that the slices of two dozen newcomers and a statement under way stay well within a statement limit.
    static constexpr std::chrono::milliseconds firstSlice{250};

    /// How long a party that is not present stays known after its last turn.
    static constexpr std::chrono::hours memory{1};

    /// The clock is for tests.
    explicit TurnOrder(std::chrono::milliseconds lag = std::chrono::seconds{10}, Now now = Clock::now);

    /// The lag: the most that a turn to come is guessed at (rules 4 and 5).
    void setLag(std::chrono::milliseconds lag) { lag_ = lag; }
    std::chrono::milliseconds lag() const { return lag_; }

    /// Keeps its party known while it lives.
    class Presence {
    public:
        Presence(std::shared_ptr<TurnOrder> order, std::string party);
        Presence(const Presence&) = delete;
        Presence& operator=(const Presence&) = delete;
        ~Presence();

    private:
        const std::shared_ptr<TurnOrder> order;
        const std::string party;
    };

    /// So many askings of one party may wait at once in a Turns before it stands as one that crowds the others: a
    /// client program asks once a connection, on a few connections.
    static constexpr std::size_t fewAskings = 4;

    /// Whether it has had a turn that the order remembers.
    bool known(const std::string& party) const;
    /// For a party that is not known, as its turn begins: how long that turn may take (rule 6), its holder stopping it
    /// there and asking for the rest to run in full (Turns::askInFull). Nothing for a known party, or where the lag is
    /// no longer than a slice.
    std::optional<std::chrono::milliseconds> slice(const std::string& party) const;
    /// How many parties it remembers.
    std::size_t remembered() const;
    /// What the turns of the party have cost, in all, since it was last new to the order: its share, as tests judge it.
    Clock::duration used(const std::string& party) const;
    /// What the runs in full of all parties have cost, in all.
    Clock::duration usedInFull() const;

    Clock::time_point now() const { return clock(); }

private:
    friend class Turns;

    /// What a party's last turns of one kind cost.
    struct TurnsOfAKind {
        Kind kind;
        std::array<Clock::duration, turnsOfAKind> costs{}; ///< The latest first; those beyond `count` are none
        std::size_t count = 0;
    };

    struct Turn {
        Clock::time_point began;
        Kind kind;
    };

    struct Party {
        Clock::duration time{}; ///< Its virtual time
        Clock::duration last{}; ///< What its last turn cost
        Clock::duration used{}; ///< What all its turns cost
        bool known = false;
        /// Its only asking ended without its turn running: its next is guessed by its own kind alone, for the guess by
        /// its last turn was that asking's.
        bool spared = false;
        std::vector<TurnsOfAKind> kinds; ///< The latest last, at most kindsRemembered
        /// A turn of a kind in `kinds` cost far more than their guess, and none since of a kind guessed below its last
        /// turn ran within its guess: its next are guessed by its last turn.
        bool surprised = false;
        std::size_t wanting = 0; ///< In how many Turns that charge the order it waits for or holds places
        std::size_t present = 0;
        Clock::time_point lastTurn;
        std::deque<Turn> turns; ///< Those under way, the earliest first
    };

    /// Where a party stands, the least first.
    struct Standing {
        Clock::duration time; ///< Its virtual time once its next turn ended, as guessed
        std::size_t waiting;  ///< Its askings that wait
        bool newcomer;
        Clock::duration last; ///< What its last turn cost

        auto operator<=>(const Standing&) const = default;
    };

    // For the Turns that rank by it:
    /// Where the party stands while so many of its askings wait, the first of that kind: if it started to want a place
    /// now, or while it wants one.
    Standing standing(const std::string& party, std::size_t waiting, Kind kind = noKind) const;
    /// Where the runs in full stand while so many of them wait.
    Standing standingInFull(std::size_t waiting) const;

    // For the Turns that charge it:
    /// The party starts to want places, or wants them in Turns more.
    void want(const std::string& party);
    /// It wants places in Turns fewer.
    void wantNoMore(const std::string& party);
    /// Its asking has left a Turns without a turn having run, withdrawn, cancelled or given back unrun, and it has no
    /// other there.
    void leftUnrun(const std::string& party);
    /// The runs in full start to want places in a Turns, or want none there any more.
    void wantInFull(bool wanting);
    /// One of its turns, of that kind, begins now: a run in full of its, for the runs in full too.
    void begin(const std::string& party, bool inFull, Kind kind);
    /// One of its turns has ended, and is charged, where it ran. Which of its turns it was makes no difference to the
    /// time that they cost it in all; its kind is taken to be that of the earliest under way.
    void end(const std::string& party, bool inFull, bool ran);

    // Under the lock:
    /// Its virtual time, with its turns under way as far as they have run.
    static Clock::duration timeAt(const Party& party, Clock::time_point now);
    /// Had a turn so long ago that it is new again, though not yet forgotten.
    static bool lapsed(const Party& party, Clock::time_point now);
    /// Its next turn is limited to a slice, and guessed at that.
    static std::chrono::milliseconds sliceOf(std::chrono::milliseconds lag);
    static bool newcomer(const Party& party, Clock::time_point now) { return !party.known || lapsed(party, now); }
    /// What the known party's next turn of that kind is guessed at, before any bound (rule 4).
    static Clock::duration guessOf(const Party& party, Kind kind);
    /// What it remembers of its turns of that kind, if anything.
    static const TurnsOfAKind* turnsOf(const Party& party, Kind kind);
    static Clock::duration costliest(const TurnsOfAKind& turns);
    /// Remembers what its turn of that kind cost: a run in full, what the turn that its slice stopped cost in all.
    static void remember(Party& party, Kind kind, Clock::duration cost, bool inFull);
    /// What the known party's next turn may be guessed at, at most: the costliest last turn of the others that want
    /// places, or no bound (rule 4).
    Clock::duration costliestBeside(const Party& party) const;
    /// Counts the party among those that want places, by its guess or as a newcomer, or no more.
    void enlist(const Party& party);
    void delist(const Party& party);
    /// As a party that wants places is charged: it was counted as known or not, and by that guess.
    void relist(const Party& party, bool wasKnown, Clock::duration wasGuess);
    /// The party starts to want places, or wants none any more.
    void startWanting(Party& party, Clock::time_point now);
    void stopWanting(Party& party, Clock::time_point now);
    void beginTurn(Party& party, Clock::time_point now, Kind kind);
    void endTurn(Party& party, Clock::time_point now, bool ran, bool inFull);
    /// The least of those that want places, as it is now, or the floor where that is higher.
    Clock::duration floorAt(Clock::time_point now) const;
    void advance(Clock::time_point now) { floor = floorAt(now); }
    void forget(Clock::time_point now) const;
    void forgetSometimes(Clock::time_point now);

    const Now clock;
    std::atomic<std::chrono::milliseconds> lag_;
    mutable std::mutex mutex;
    mutable std::map<std::string, Party> parties;
    Party runsInFull; ///< Of all parties together, which is never forgotten
    /// The virtual times of the parties that want places and hold none
    std::multiset<Clock::duration> waiting;
    std::set<const Party*> holding; ///< Those that hold places
    /// What the known parties that want places last cost, which bound the others' guesses: the runs in full are not
    /// among them
    std::multiset<Clock::duration> guesses;
    std::size_t newcomersWanting = 0;    ///< The parties that want places and are not known
    Clock::duration floor{};             ///< The least of all those, as it last was: it never goes down
    mutable Clock::time_point forgotten; ///< When the parties were last looked over
};

/// Lends a few places (an engine that runs one statement at a time, a pool's threads) to parties that ask for them by
/// name, such as the addresses of a server's clients. When more want a place than there are, one that comes free goes
/// to the waiting party that stands first in its TurnOrder (turn rule 2 in docs/server-rules.md), so that a party that
/// asks for little waits for the turn under way, then for at most one turn of each that asks at the same time and has
/// used no more, then for its own earlier askings (turn rule 10). A party stands by its askings that wait here, and
/// parties that stand alike in every way that the order tells go in the order in which they asked. A party's own
/// askings take their turns in the order in which they came. Any thread may ask and give back, though not under a lock
/// that the callbacks take: an asking may be told at once on the thread that asks, and those whose turns come on the
/// thread that gives back.
class Turns {
public:
    /// Called with true once the place asked for is held, on the thread that gave one back; with false when the turns
    /// close first, or the asking is withdrawn. It must not throw. It is called, and let go of, while no lock of the
    /// turns or their order is held, for what it holds may end with it and take locks of its own.
    using Granted = std::function<void(bool held)>;

    /// What is charged to a party in the order: the time for which it holds places, or nothing, where the time is
    /// charged by other Turns that it waits for while it holds these (a handler is charged its engine's time).
    enum class Charge { heldTime, nothing };

    /// One party holds at most so many of the places at once, so that another finds one free.
    explicit Turns(std::size_t places, std::size_t placesOfOne = std::numeric_limits<std::size_t>::max(),
                   std::shared_ptr<TurnOrder> order = std::make_shared<TurnOrder>(), Charge charge = Charge::heldTime);
    Turns(const Turns&) = delete;
    Turns& operator=(const Turns&) = delete;
    ~Turns();

    /// What one asker, such as a client's connection, asks for in its party's name, here and in other Turns. While it
    /// waits for a place, another thread may withdraw it.
    class Claim {
    public:
        /// `wanted` tells, once a Place's turn comes, whether the party still wants it.
        explicit Claim(std::string party, std::function<bool()> wanted = {});
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

        /// If it waits for a place now, it waits no longer and asks for none from then on, and this returns what tells
        /// it that it has none, which the caller must call with false once it holds no lock that the asking's own may
        /// take, and let go of only then: what it holds may be the last hold on a connection. Nothing if it does not
        /// wait; one that holds a place, or is about something else, is left alone.
        [[nodiscard]] Granted withdraw();
        bool withdrawn() const { return gaveUp; }

        const std::string party;
        const std::function<bool()> wanted;

    private:
        friend class Turns;

        std::atomic<Turns*> waitingIn = nullptr; ///< Which outlives the asking.
        std::atomic<bool> gaveUp = false;
    };

    /// True when the party holds a place at once, which spares a switch of threads; `later` is dropped then.
    /// Otherwise `later` tells. The kind is what the asking is for, by which the order guesses its turn.
    bool ask(const std::string& party, Granted later, TurnOrder::Kind kind = TurnOrder::noKind);
    bool ask(Claim& claim, Granted later, TurnOrder::Kind kind = TurnOrder::noKind);
    /// As ask, by the holder of a place whose turn it stopped at its party's slice (TurnOrder::slice), in that turn:
    /// for the rest to run in full, first among the party's askings, as the one that it was (turn rules 2 and 6). It
    /// stands among the runs in full of all parties, which the order ranks as one party, and they go among themselves
    /// in the order in which they were asked; each holds the only place of its party, and what it holds is charged to
    /// both.
    bool askInFull(const std::string& party, Granted later, TurnOrder::Kind kind = TurnOrder::noKind);
    bool askInFull(Claim& claim, Granted later, TurnOrder::Kind kind = TurnOrder::noKind);
    /// Takes the claim's asking out, if it waits here, and returns what tells it (nothing if it does not wait), which
    /// the caller must call with false once it holds no lock that the asking's own may take. Unlike a withdrawn
    /// claim, it may ask again.
    Granted cancel(Claim& claim) { return takeOut(claim, false); }
    /// `ran`: the turn ran. One that did not, such as a run in full whose party no longer wanted it once its turn came,
    /// costs nothing; where the party has no other asking here, its next is guessed by its own kind alone (turn rule
    /// 4).
    void giveBack(const std::string& party, bool ran = true);

    /// How many askings wait for places now.
    std::size_t waiting() const;

    /// Tells the parties that wait, and all that ask later, that they will have no place, and waits until every
    /// place has been given back.
    void close();

    /// Why a Place was not taken: its party has gone by the time its turn came, or its claim was withdrawn.
    struct Abandoned : std::runtime_error {
        Abandoned() : std::runtime_error{"Nobody waits for this any longer"} {}
    };

    class Place;

    /// Names the party that this thread works for while it lives, and tells whether that party still wants what it
    /// asked for. The Places taken on the thread meanwhile are taken in its name, by its claim.
    class OnBehalfOf {
    public:
        explicit OnBehalfOf(std::string party, std::function<bool()> wanted = {});
        explicit OnBehalfOf(Claim& claim);
        OnBehalfOf(const OnBehalfOf&) = delete;
        OnBehalfOf& operator=(const OnBehalfOf&) = delete;
        ~OnBehalfOf();

        /// Whether this thread works by the claim now.
        static bool by(const Claim& claim);

    private:
        friend class Place;

        std::unique_ptr<Claim> own;
        Claim& claim;
        OnBehalfOf* const outer;
    };

    /// Holds a place while it lives, waiting on this thread for its turn, in the name of the thread's party (without
    /// one, a party of no name). Throws Abandoned, holding nothing, when the party no longer wants it once its turn
    /// comes, when its claim is withdrawn, and when the turns have closed.
    class Place {
    public:
        explicit Place(Turns& turns);
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        ~Place() { turns.giveBack(party); }

    private:
        Turns& turns;
        const std::string party;
    };

private:
    struct Asking {
        Granted granted;
        Claim* claim; ///< Null for one by name alone
        std::uint64_t number;
        bool inFull = false;
        TurnOrder::Kind kind = TurnOrder::noKind;
    };

    struct Party {
        std::deque<Asking> waiting;
        std::size_t holding = 0;  ///< Its places
        bool holdsInFull = false; ///< Its one place, for a run in full
    };

    bool ask(const std::string& name, Claim* claim, Granted later, bool inFull, TurnOrder::Kind kind);
    /// Takes the asking of the claim out of the queue, if it is there, and the claim asks for none from then on if it
    /// gives up. Returns its `later`, or nothing.
    Granted takeOut(Claim& claim, bool givesUp);

    // Under the lock:
    /// Gives the free places to the parties whose turn it is, and returns what tells them.
    std::vector<Granted> grant();
    /// Whether the party's first asking may take a place, were one free.
    bool mayTake(const Party& party) const;
    void take(const std::string& name, Party& party, const Asking& asking);
    /// Tells the order whether runs in full want places here, where that has changed.
    void tellRunsInFull();
    void forgetIdle();

    const std::size_t places;
    const std::size_t placesOfOne;
    const std::shared_ptr<TurnOrder> order;
    const Charge charge;
    mutable std::mutex mutex;
    std::condition_variable allBack;
    std::map<std::string, Party> parties; ///< Those that wait or hold places
    std::size_t held = 0;
    std::uint64_t askings = 0;
    std::size_t inFullWaiting = 0; ///< Runs in full
    std::size_t inFullHolding = 0;
    bool inFullWanting = false; ///< As the order was last told
    bool closed = false;
};
