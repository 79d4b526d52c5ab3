#pragma once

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
#include <stdexcept>
#include <string>
#include <vector>

/// The time that parties (such as the addresses of a server's clients) have used lately of what is lent in turns, by
/// which Turns rank them. Several Turns may share one: a server's handlers are lent by the database engine's time,
/// which the engine's turns charge and the handlers' do not. Any thread may use it.
class TurnOrder {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    /// What a party has used fades by e (to 37 %) in so long, so that the last minutes count and a busy hour does
    /// not.
    static constexpr std::chrono::seconds memory{60};
    /// A party that has used less is forgotten.
    static constexpr std::chrono::milliseconds least{1};

    /// A party passed over for the patience goes next, whatever it has used. The clock is for tests.
    explicit TurnOrder(std::chrono::milliseconds patience = std::chrono::seconds{10}, Now now = Clock::now);

    void charge(const std::string& party, Clock::duration time);
    /// Faded to now.
    Clock::duration used(const std::string& party) const;
    /// How many parties it remembers.
    std::size_t remembered() const;

    void setPatience(std::chrono::milliseconds patience) { patienceLimit = patience; }
    std::chrono::milliseconds patience() const { return patienceLimit; }

    Clock::time_point now() const { return clock(); }

private:
    using Seconds = std::chrono::duration<double>;
    struct Use {
        Seconds used;
        Clock::time_point at;
    };

    static Seconds faded(const Use& use, Clock::time_point now);
    /// Under the lock.
    void forget(Clock::time_point now) const;

    const Now clock;
    std::atomic<std::chrono::milliseconds> patienceLimit;
    mutable std::mutex mutex;
    mutable std::map<std::string, Use> parties; ///< Those that have used at least the least
    Clock::time_point forgotten;                ///< When those that have used less were last let go
};

/// Lends a few places (an engine that runs one statement at a time, a pool's threads) to parties that ask for them by
/// name, such as the addresses of a server's clients. When more want a place than there are, one that comes free goes
/// to the waiting party that has used the least lately by its TurnOrder, so that a party that asks for much waits for
/// those that ask for little, and those that ask for alike share alike. Yet an asking that has been passed over for the
/// order's patience, while others took the places that it could have had (here, and in other Turns on its claim's way
/// since it started anew), goes next, though never two such in a row: where many are overdue, a party that has used
/// less still waits for at most one of them. A party's own askings take their turns in the order in which they came.
/// Any thread may ask and give back.
class Turns {
public:
    /// Called with true once the place asked for is held, on the thread that gave one back; with false when the turns
    /// close first, or the asking is withdrawn. It must not throw.
    using Granted = std::function<void(bool held)>;

    /// What is charged to a party's use in the order: the time for which it holds places, or nothing, where the time
    /// is charged by other Turns that it waits for while it holds these (a handler is charged its engine's time).
    enum class Charge { heldTime, nothing };

    /// One party holds at most so many of the places at once, so that another finds one free.
    explicit Turns(std::size_t places, std::size_t placesOfOne = std::numeric_limits<std::size_t>::max(),
                   std::shared_ptr<TurnOrder> order = std::make_shared<TurnOrder>(), Charge charge = Charge::heldTime);
    Turns(const Turns&) = delete;
    Turns& operator=(const Turns&) = delete;

    /// What one asker, such as a client's connection, asks for in its party's name, here and in other Turns. While it
    /// waits for a place, another thread may withdraw it.
    class Claim {
    public:
        /// `wanted` tells, once a Place's turn comes, whether the party still wants it.
        explicit Claim(std::string party, std::function<bool()> wanted = {});
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

        /// If it waits for a place now, it waits no longer, is told that it has none, and asks for none from then on.
        /// True if so. One that holds a place, or is about something else, is left alone.
        bool withdraw();
        bool withdrawn() const { return gaveUp; }

        /// It asks for a new piece of work, whose wait for others' turns starts from nothing.
        void startAnew() { passedOver = TurnOrder::Clock::duration{}; }

        const std::string party;
        const std::function<bool()> wanted;

    private:
        friend class Turns;

        std::atomic<Turns*> waitingIn = nullptr; ///< Which outlives the asking.
        std::atomic<bool> gaveUp = false;
        /// Before its asking of now, since it started anew.
        std::atomic<TurnOrder::Clock::duration> passedOver{};
    };

    /// True when the party holds a place at once, which spares a switch of threads; `later` is dropped then.
    /// Otherwise `later` tells.
    bool ask(const std::string& party, Granted later);
    bool ask(Claim& claim, Granted later);
    void giveBack(const std::string& party);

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
    };

    struct Party {
        std::deque<Asking> waiting;
        std::size_t held = 0;
        TurnOrder::Clock::time_point settled; ///< Until when its holding and its waiting are counted
        /// Its first asking's, while others held the places that it could have had.
        TurnOrder::Clock::duration passedOver{};

        /// Its first asking changes.
        void nextAsking();
    };

    bool ask(const std::string& name, Claim* claim, Granted later);
    /// Takes the asking of the claim out of the queue, if it is there. Then `later` of it tells.
    bool withdraw(Claim& claim);

    // Under the lock:
    /// Gives the free places to the parties whose turn it is, and returns what tells them.
    std::vector<Granted> grant();
    /// Counts what the party has held and waited for up to now.
    void settle(const std::string& name, Party& party, TurnOrder::Clock::time_point now);
    void take(Party& party);
    void forgetIdle();

    const std::size_t places;
    const std::size_t placesOfOne;
    const std::shared_ptr<TurnOrder> order;
    const Charge charge;
    std::mutex mutex;
    std::condition_variable allBack;
    std::map<std::string, Party> parties;
    std::size_t held = 0;
    std::uint64_t askings = 0;
    bool closed = false;
    bool overdueWentLast = false; ///< The last place went to a party passed over for the patience
};
