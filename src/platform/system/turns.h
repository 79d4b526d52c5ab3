#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

/// Lends a few places (an engine that runs one statement at a time, a pool's threads) to parties that ask for them by
/// name, such as the addresses of a server's clients. When more want a place than there are, one that comes free goes
/// to the waiting party whose last turn lies furthest back, so that a party waits for at most one turn of each other
/// party that waits, however much that one asks for. A party's own askings take their turns in the order in which
/// they came. Any thread may ask and give back.
class Turns {
public:
    /// Called with true once the place asked for is held, on the thread that gave one back; with false when the turns
    /// close first. It must not throw.
    using Granted = std::function<void(bool held)>;

    /// One party holds at most so many of the places at once, so that another finds one free.
    explicit Turns(std::size_t places, std::size_t placesOfOne = std::numeric_limits<std::size_t>::max());
    Turns(const Turns&) = delete;
    Turns& operator=(const Turns&) = delete;

    /// True when the party holds a place at once, which spares a switch of threads; `later` is dropped then.
    /// Otherwise `later` tells.
    bool ask(const std::string& party, Granted later);
    void giveBack(const std::string& party);

    /// Tells the parties that wait, and all that ask later, that they will have no place, and waits until every
    /// place has been given back.
    void close();

    /// Why a Place was not taken: its party has gone by the time its turn came.
    struct Abandoned : std::runtime_error {
        Abandoned() : std::runtime_error{"Nobody waits for this any longer"} {}
    };

    class Place;

    /// Names the party that this thread works for while it lives, and tells whether that party still wants what it
    /// asked for. The Places taken on the thread meanwhile are taken in its name.
    class OnBehalfOf {
    public:
        explicit OnBehalfOf(std::string party, std::function<bool()> wanted = {});
        OnBehalfOf(const OnBehalfOf&) = delete;
        OnBehalfOf& operator=(const OnBehalfOf&) = delete;
        ~OnBehalfOf();

    private:
        friend class Place;

        const std::string party;
        const std::function<bool()> wanted;
        OnBehalfOf* const outer;
    };

    /// Holds a place while it lives, waiting on this thread for its turn, in the name of the thread's party (without
    /// one, a party of no name). Throws Abandoned, holding nothing, when the party no longer wants it once its turn
    /// comes, and when the turns have closed.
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
    struct Party {
        std::deque<Granted> waiting;
        std::size_t held = 0;
        std::uint64_t lastTurn = 0; ///< 0 for none
        std::uint64_t since = 0;    ///< When it was first seen, which ranks parties that have had no turn
    };

    /// Under the lock: gives the free places to the parties whose turn it is, and returns what tells them.
    std::vector<Granted> grant();
    void take(Party& party);
    void forgetIdle();

    const std::size_t places;
    const std::size_t placesOfOne;
    std::mutex mutex;
    std::condition_variable allBack;
    std::map<std::string, Party> parties;
    std::size_t held = 0;
    std::uint64_t turnsGiven = 0;
    std::uint64_t partiesSeen = 0;
    bool closed = false;
};
