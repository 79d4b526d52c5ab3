#include "platform/system/turns.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Span = TurnOrder::Clock::duration;

/// Asks in the party's name and notes who is granted, in order.
struct Log {
    Turns::Granted note(const std::string& asking)
    {
        return [this, asking](bool held) { granted += (held ? " " : " -") + asking; };
    }

    std::string granted;
};

/// Time that passes only as the test says.
class TestClock {
public:
    std::shared_ptr<TurnOrder> order(std::chrono::milliseconds lag = 10s)
    {
        return std::make_shared<TurnOrder>(lag, [this] { return now.load(); });
    }

    void pass(TurnOrder::Clock::duration time) { now = now.load() + time; }

private:
    std::atomic<TurnOrder::Clock::time_point> now{TurnOrder::Clock::time_point{} + 1h};
};

/// One place lent in turns, as a database engine's is, and who has held it, in order.
class Engine {
public:
    explicit Engine(std::chrono::milliseconds lag) : order{time.order(lag)} {}

    /// A request of the party's, of that kind; or the rest of the one that holds the place, stopped at its slice, to
    /// run in full.
    void ask(const std::string& party, bool inFull = false, TurnOrder::Kind kind = TurnOrder::noKind)
    {
        const auto held = [this, party](bool held) {
            if (held)
                holders.push_back(party);
        };
        if (inFull)
            kind = kinds[party].front();
        else
            kinds[party].push_back(kind);
        if (inFull ? turns.askInFull(party, held, kind) : turns.ask(party, held, kind))
            holders.push_back(party);
    }

    /// The holder's request ends after so long; a newcomer's that would take longer than its slice is stopped there
    /// and asks for its run in full, among the runs in full of all parties (turn rule 6). True then.
    bool finish(TurnOrder::Clock::duration time)
    {
        const std::string party = holder();
        const bool stopped = sliced(time);
        this->time.pass(stopped ? Span{*order->slice(party)} : time);
        if (stopped) // in its turn, as a server's request does
            ask(party, true);
        else
            kinds[party].pop_front();
        turns.giveBack(party);
        return stopped;
    }

    /// Whether the holder's request, of that cost, is stopped at its slice.
    bool sliced(TurnOrder::Clock::duration time) const
    {
        const auto slice = order->slice(holder());
        return slice && time > *slice;
    }

    /// A request of the party's that has the place to itself, run again in full if it was stopped at its slice.
    void alone(const std::string& party, TurnOrder::Clock::duration time, TurnOrder::Kind kind = TurnOrder::noKind)
    {
        ask(party, false, kind);
        ASSERT_EQ(holder(), party);
        while (finish(time))
            ASSERT_EQ(holder(), party);
    }

    const std::string& holder() const { return holders.back(); }

    /// Those that have held it since so many had, in order.
    std::string heldSince(std::size_t before) const
    {
        std::string held;
        for (auto holder = holders.begin() + static_cast<std::ptrdiff_t>(before); holder != holders.end(); ++holder)
            held += (held.empty() ? "" : " ") + *holder;
        return held;
    }

    TestClock time;
    const std::shared_ptr<TurnOrder> order;
    Turns turns{1, 1, order};
    std::vector<std::string> holders;
    std::map<std::string, std::deque<TurnOrder::Kind>> kinds; ///< Of each party's requests that wait or run
};

/// The time that each party held the engine, while each keeps a request waiting from the start and asks another as
/// each of its own begins: the costs of their requests, played out for so long.
std::map<std::string, double> sharesOver(Engine& engine, const std::map<std::string, std::chrono::milliseconds>& costs,
                                         TurnOrder::Clock::duration span)
{
    for (int each = 0; each < 2; ++each)
        for (const auto& [party, cost] : costs)
            engine.ask(party);
    std::map<std::string, double> held;
    for (TurnOrder::Clock::duration passed{}; passed < span;) {
        const std::string holder = engine.holder();
        const auto cost = costs.at(holder);
        held[holder] += std::chrono::duration<double>(cost).count();
        passed += cost;
        engine.ask(holder);
        engine.finish(cost);
    }
    return held;
}

} // namespace

TEST(Turns, ALightPartyWaitsForTheRequestUnderWayAloneHoweverManyCostlyOnesWait)
{
    Engine engine{2s};
    engine.alone("light", 10ms);
    const std::vector<std::string> costly{"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"};
    for (const auto& party : costly)
        engine.alone(party, 1s);
    for (const auto& party : costly)
        engine.ask(party);

    // Each costly party keeps a request waiting; the light one asks in the middle of every costly request.
    for (int round = 0; round < 24; ++round) {
        const std::string costlyHolder = engine.holder();
        ASSERT_NE(costlyHolder, "light");
        engine.time.pass(500ms);
        engine.ask("light");
        engine.ask(costlyHolder);
        engine.finish(500ms);
        EXPECT_EQ(engine.holder(), "light") << round;
        engine.finish(10ms);
    }
    // And the costly ones take their turns in a ring, each waiting for one request of every other.
    std::set<std::string> last8(engine.holders.end() - 16, engine.holders.end());
    last8.erase("light");
    EXPECT_EQ(last8.size(), costly.size());
}

namespace {

/// A request that a party plays: what it is for, and what it costs.
struct Played {
    TurnOrder::Kind kind;
    Span cost;
};

/// So many costly parties have each run the requests that `first` gives it alone, each party its next in turn, and
/// then each keeps its next request waiting, as `then` gives them from its first on; a light party, whose requests
/// take 10 ms, asks in the middle of each of their requests that takes longer than a slice, 24 times. How many of
/// those it waits for beyond the one under way as it asks; where `byKind` is false, the order is told no kinds, and
/// guesses each turn by its party's last.
int costlyWaitedFor(int parties, const std::function<std::vector<Played>(int party)>& first,
                    const std::function<Played(int party, int request)>& then, bool byKind)
{
    constexpr TurnOrder::Kind lightKind = 1;
    const auto told = [byKind](TurnOrder::Kind kind) { return byKind ? kind : TurnOrder::noKind; };
    Engine engine{2s};
    engine.alone("light", 10ms, told(lightKind));
    std::map<std::string, int> index;
    std::vector<std::vector<Played>> firsts;
    for (int party = 0; party < parties; ++party) {
        index["c" + std::to_string(party)] = party;
        firsts.push_back(first(party));
    }
    for (std::size_t run = 0; run < firsts.front().size(); ++run)
        for (const auto& [party, number] : index)
            engine.alone(party, firsts[number].at(run).cost, told(firsts[number][run].kind));

    std::map<std::string, std::deque<Span>> costs; ///< Of each party's requests that wait or run
    std::map<std::string, int> sent;
    const auto askNext = [&](const std::string& party) {
        const Played next = then(index.at(party), sent[party]++);
        costs[party].push_back(next.cost);
        engine.ask(party, false, told(next.kind));
    };
    // The holder asks for its next as its own runs, and its own ends after so long.
    const auto goOn = [&](Span cost) {
        askNext(engine.holder());
        engine.finish(cost);
    };
    const auto nextCost = [&] {
        auto& holders = costs[engine.holder()];
        const Span cost = holders.front();
        holders.pop_front();
        return cost;
    };
    for (const auto& [party, number] : index)
        askNext(party);
    int waited = 0;
    for (int round = 0; round < 24; ++round) {
        Span cost = nextCost();
        for (; cost <= TurnOrder::firstSlice; cost = nextCost())
            goOn(cost);
        engine.time.pass(cost / 2);
        engine.ask("light", false, told(lightKind));
        goOn(cost - cost / 2);
        while (engine.holder() != "light") {
            cost = nextCost();
            waited += cost > TurnOrder::firstSlice ? 1 : 0;
            goOn(cost);
        }
        engine.finish(10ms);
    }
    return waited;
}

} // namespace

TEST(Turns, APartyGainsNothingByRunningItsStatementsCheaplyFirstAndThenWithOtherValuesCostly)
{
    // Eight parties ran their statements cheaply, as the light one runs its own, and now run them again with other
    // values, costly; the light one asks in the middle of every costly request. Guessed by their last turns, each
    // one's first costly turn is guessed cheap. Guessed by their kinds, none goes before the light one more often:
    // under one shape, guessed at the costliest of its last few turns; under a new shape each time, guessed by their
    // last turns; nor under the 16 shapes that each ran cheaply first, which the first costly one shows to say nothing.
    constexpr TurnOrder::Kind cheapKind = 2;
    constexpr int cheapTurns = 16; // of each party, as many shapes as its turns remember
    const struct {
        std::string name;
        std::function<TurnOrder::Kind(int turn)> cheap;
        std::function<TurnOrder::Kind(int turn)> costly;
    } cases[]{
        {"under one shape", [](int) { return cheapKind; }, [](int) { return cheapKind; }},
        {"under a new shape each time", [](int) { return cheapKind; },
         [](int turn) { return static_cast<TurnOrder::Kind>(1001 + turn); }},
        {"under the 16 shapes that ran cheaply",
         [](int turn) { return static_cast<TurnOrder::Kind>(100 + (turn + 1) % cheapTurns); },
         [](int turn) { return static_cast<TurnOrder::Kind>(100 + (cheapTurns + turn + 1) % cheapTurns); }},
    };
    for (const auto& test : cases) {
        const auto first = [&](int) {
            std::vector<Played> runs;
            for (int turn = 0; turn < cheapTurns; ++turn)
                runs.push_back({test.cheap(turn), 1ms});
            return runs;
        };
        const auto then = [&](int, int turn) { return Played{test.costly(turn), 1s}; };
        const int byLast = costlyWaitedFor(8, first, then, false);
        EXPECT_LE(byLast, 8) << test.name; // at most the first costly turn of each
        EXPECT_LE(costlyWaitedFor(8, first, then, true), byLast) << test.name;
    }
}

TEST(Turns, ALightPartyWaitsForNoMoreCostlyStatementsOfAMixThanWhereEachWasGuessedByItsLast)
{
    // Parties mix their statements, and the light one asks in the middle of every costly one. Guessed by their last
    // turns, a costly statement after a cheap one is guessed cheap; guessed by their kinds, none goes before the light
    // one more often. A cheap statement that a party ran before is guessed cheap, and a costly one of a shape new to
    // it, which may cost anything, at a slice at least. Costly runs of shapes that ran cheaply make their party guessed
    // by its last, and a statement that ran as costly as it always did does not show those shapes cheap again.
    constexpr TurnOrder::Kind cheap = 2, costly = 3;
    constexpr int shapes = 15; // that ran cheaply, beside the costly one: as many as a party's turns remember
    const struct {
        std::string name;
        std::function<std::vector<Played>(int party)> first;
        std::function<Played(int party, int request)> then;
    } cases[]{
        {"a cheap statement that they ran before between costly ones of a new shape each time",
         [](int) {
             return std::vector<Played>{{cheap, 1ms}};
         },
         [](int, int request) {
             return request % 2 == 0 ? Played{cheap, 1ms} : Played{static_cast<TurnOrder::Kind>(1000 + request), 1s};
         }},
        {"costly runs of shapes that ran cheaply once between runs of a statement that always ran costly",
         [](int) {
             std::vector<Played> runs(4, {costly, 1s});
             for (int shape = 1; shape <= shapes; ++shape)
                 runs.push_back({static_cast<TurnOrder::Kind>(100 + shape), 1ms});
             return runs;
         },
         [](int, int request) {
             return Played{request % 2 == 0 ? static_cast<TurnOrder::Kind>(100 + request / 2 % shapes + 1) : costly,
                           1s};
         }},
    };
    for (const auto& test : cases)
        for (const int parties : {3, 8}) {
            const int byLast = costlyWaitedFor(parties, test.first, test.then, false);
            EXPECT_LE(byLast, parties) << test.name << ", " << parties << " parties";
            EXPECT_LE(costlyWaitedFor(parties, test.first, test.then, true), byLast)
                << test.name << ", " << parties << " parties";
        }
}

TEST(Turns, AStatementIsGuessedAtTheCostliestOfItsLastFewRunsAmongItsPartysLastFewStatements)
{
    // A party has run its statements as each case says, and asks for a statement of shape 1 beside a light party whose
    // statements take 10 ms, the two standing alike as far as they have used: the party goes first where its
    // statement is guessed lighter than that.
    constexpr TurnOrder::Kind asked = 1, light = 2, longOne = 3;
    struct Run {
        TurnOrder::Kind kind;
        Span cost;
        int times = 1;
    };
    const auto others = [](int count) {
        std::vector<Run> runs;
        for (int shape = 0; shape < count; ++shape)
            runs.push_back({100 + static_cast<TurnOrder::Kind>(shape), 1ms});
        return runs;
    };
    const auto then = [](std::vector<Run> runs, const std::vector<Run>& more) {
        runs.insert(runs.end(), more.begin(), more.end());
        return runs;
    };
    const struct {
        std::string name;
        std::vector<Run> runs;
        bool first;
        Span holding = 1s; ///< What the holder's turn costs, which then bounds the party's guess
    } cases[]{
        {"ran costly, then cheaply 3 times", {{asked, 1s}, {asked, 1ms, 3}}, false},
        {"ran costly, then cheaply 4 times", {{asked, 1s}, {asked, 1ms, 4}}, true},
        {"ran cheaply, then a long one of a new shape", {{asked, 1ms}, {longOne, 1s}}, true},
        {"ran another statement as light as the light party's, and asks for one new to it while the others that want "
         "the engine last ran cheaply too: it is guessed at a slice at least, not at their cost",
         {{longOne, 10ms}},
         false,
         1ms},
        {"ran cheaply, then 14 other shapes and a long one", then({{asked, 1ms}}, then(others(14), {{longOne, 1s}})),
         true},
        {"ran cheaply, then 15 other shapes and a long one, which its turns no longer remember",
         then({{asked, 1ms}}, then(others(15), {{longOne, 1s}})), false},
        {"ran cheaply, then a statement that had run cheaply ran long",
         {{asked, 1ms}, {longOne, 1ms}, {longOne, 1s}},
         false},
        {"and then that ran as before, which is believed again",
         {{asked, 1ms}, {longOne, 1ms}, {longOne, 1s}, {asked, 1ms}, {longOne, 1s}},
         true},
        {"ran a long first statement, stopped at its slice and run in full, then cheaply, then a long one of a new "
         "shape",
         {{longOne, 2s}, {asked, 1ms}, {100, 1s}},
         true},
    };
    for (const auto& test : cases) {
        Engine engine{10s};
        engine.alone("light", 10ms, light);
        for (const Run& run : test.runs)
            for (int time = 0; time < run.times; ++time)
                engine.alone("party", run.cost, run.kind);
        // Both are raised to where the one that holds the engine stands.
        engine.alone("holder", 5s);
        engine.ask("holder");
        engine.ask("party", false, asked);
        engine.ask("light", false, light);
        engine.finish(test.holding);
        EXPECT_EQ(engine.holder(), test.first ? "party" : "light") << test.name;
    }
}

TEST(Turns, APartyThatUsedTheEngineAloneGoesFirstOverACostlyNewcomer)
{
    Engine engine{10s};
    // A set-up, or a report printed a minute ago, that kept nobody waiting.
    for (int request = 0; request < 12; ++request)
        engine.alone("school", 1s);
    engine.time.pass(1min);

    // The newcomer keeps the engine busy with 2 s requests on four connections. Its first has its slice and, with
    // nobody else waiting, its run in full.
    for (int connection = 0; connection < 4; ++connection)
        engine.ask("newcomer");
    ASSERT_TRUE(engine.finish(2s));
    ASSERT_EQ(engine.holder(), "newcomer");
    engine.finish(2s);
    for (int round = 0; round < 8; ++round) {
        engine.time.pass(1s);
        engine.ask("school");
        engine.ask("newcomer");
        engine.finish(1s);
        EXPECT_EQ(engine.holder(), "school") << round;
        engine.finish(50ms);
    }
}

TEST(Turns, NewPartiesWaitBehindAKnownLightOneThoughItUsedNextToNothingLongAgo)
{
    Engine engine{2s};
    engine.alone("light", 500us);
    engine.time.pass(30min);

    // Two dozen addresses new to the engine each send a request of the limit at once, and the next as each is
    // answered; the light one pauses between its requests, wanting nothing meanwhile.
    for (int party = 0; party < 24; ++party)
        engine.ask("new" + std::to_string(party));
    for (int round = 0; round < 6; ++round) {
        engine.time.pass(300ms);
        engine.ask("light");
        const std::string costly = engine.holder();
        engine.finish(1700ms);
        engine.ask(costly);
        EXPECT_EQ(engine.holder(), "light") << round;
        engine.finish(1ms);
    }
}

namespace {

/// What parties did with the engine, and who held it next, in order.
struct Story {
    std::string name;
    std::chrono::milliseconds lag;
    std::function<void(Engine&)> before;
    std::function<void(Engine&)> then; ///< Of which the holders count
    std::string holders;
};

/// Plays the story out on an engine of its own, and looks at who held it after the set-up.
void expectHolders(const Story& story)
{
    Engine engine{story.lag};
    story.before(engine);
    const auto before = engine.holders.size();
    story.then(engine);
    EXPECT_EQ(engine.heldSince(before), story.holders) << story.name;
}

/// Each holder asks again as its request ends, after so long.
void rounds(Engine& engine, int count, TurnOrder::Clock::duration each)
{
    for (int round = 0; round < count; ++round) {
        if (!engine.sliced(each))
            engine.ask(engine.holder());
        engine.finish(each);
    }
}

} // namespace

TEST(Turns, APartyStandsByItsVirtualTimeAndThoseThatStandAlikeByTheirAskingsTheirTurnsAndTheirAge)
{
    const Story stories[]{
        {"Newcomers have their slices before a known party whose last statement ran to the limit, and their runs in "
         "full go before it while they stand no further on: the first, guessed at a slice, even before the others' "
         "slices",
         3s,
         [](Engine& engine) {
             engine.alone("known", 3s);
             for (const char* party : {"n1", "n2", "n3", "n4"})
                 engine.ask(party);
             engine.ask("known");
         },
         [](Engine& engine) {
             for (int turn = 0; turn < 8; ++turn)
                 engine.finish(1s);
         },
         "n1 n2 n3 n4 n2 known n3 n4"},
        {"Parties that asked many times at once stand as if each of their turns cost the limit, though their last "
         "turns cost next to nothing",
         1s,
         [](Engine& engine) {
             engine.alone("light", 50ms);
             const std::vector<std::string> crowd{"c1", "c2", "c3", "c4"};
             for (const auto& party : crowd)
                 engine.alone(party, 100us);
             for (const auto& party : crowd)
                 for (std::size_t asking = 0; asking <= TurnOrder::fewAskings; ++asking)
                     engine.ask(party);
             engine.ask("light");
         },
         [](Engine& engine) { engine.finish(1s); }, "light"},
        {"What a party used while nobody else wanted the engine does not put it behind one that came meanwhile", 1s,
         [](Engine& engine) {
             engine.alone("came", 10ms);
             engine.alone("alone", 10ms);
             engine.ask("alone");
             engine.time.pass(4900ms);
             engine.ask("came");
             engine.ask("alone");
         },
         [](Engine& engine) {
             engine.finish(100ms);
             rounds(engine, 3, 1s);
         },
         "came alone came alone"},
        {"Of two that stand alike, the one with fewer askings waiting goes first", 1s,
         [](Engine& engine) {
             engine.ask("holder");
             for (const char* party : {"many", "many", "many", "few"})
                 engine.ask(party);
         },
         [](Engine& engine) { engine.finish(100ms); }, "few"},
    };
    for (const Story& story : stories)
        expectHolders(story);
}

namespace {

/// Known parties that keep the engine busy with requests of a second, each asking again as its own ends: each had a
/// light first turn, as a client program's sign-in is, and has used the engine for a while since.
void busyKnown(Engine& engine, const std::vector<std::string>& parties)
{
    for (const auto& party : parties)
        engine.alone(party, 10ms);
    for (const auto& party : parties)
        engine.ask(party);
    rounds(engine, 3 * static_cast<int>(parties.size()), 1s);
}

/// Each holder that is not new asks again as its request ends, after so long; the newcomers ask once.
void roundsOfTheKnown(Engine& engine, int count, TurnOrder::Clock::duration each)
{
    for (int round = 0; round < count; ++round) {
        if (!engine.holder().starts_with("new") && !engine.sliced(each))
            engine.ask(engine.holder());
        engine.finish(each);
    }
}

} // namespace

TEST(Turns, EachNewPartyHasASliceBeforeTheBusyKnownOnesAndGoesOnFromWhereItStoodWithWhatItUsed)
{
    const Story stories[]{
        {"Newcomers that come at once each have a slice before the known ones whose statements are longer than a "
         "slice, and their runs in full take turns with those as one party, first come first served: the first, "
         "guessed at a slice as they are and known, goes before the others' slices, and so does the next, as none "
         "waited when the first had run",
         10s,
         [](Engine& engine) {
             busyKnown(engine, {"a", "b"});
             for (const char* party : {"new1", "new2", "new3", "new4", "new5", "new6"})
                 engine.ask(party);
         },
         [](Engine& engine) { roundsOfTheKnown(engine, 40, 1s); },
         "new1 new1 new2 new3 new4 new5 new6 b new2 a b a b new3 a b new4 a b new5 new6 a b a b a b a b a b a b a b a "
         "b a b a"},
        {"A newcomer among busy known parties goes next, as a known light one does", 10s,
         [](Engine& engine) {
             engine.alone("light", 10ms);
             busyKnown(engine, {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"});
         },
         [](Engine& engine) {
             for (const char* party : {"new1", "light", "new2", "light"}) {
                 engine.time.pass(500ms);
                 engine.ask(party);
                 engine.ask(engine.holder());
                 engine.finish(500ms);
                 engine.finish(10ms);
             }
         },
         "new1 c2 light c3 new2 c4 light c5"},
        {"Once a newcomer has used its slice up, it is charged the slice, and its run in full waits for about one turn "
         "of each party; then it goes on as a known party guessed at what that run used",
         10s,
         [](Engine& engine) {
             busyKnown(engine, {"a", "b"});
             for (const char* party : {"new1", "new2", "new3"})
                 engine.ask(party);
         },
         [](Engine& engine) { rounds(engine, 15, 1s); }, "new1 new1 new2 new3 b new2 a b new1 new2 new3 new3 a b new1"},
        {"A newcomer that comes alone after another's run in full ran to the limit has its slice before the busy known "
         "ones: what the earlier one used is its own, and the runs in full's",
         10s,
         [](Engine& engine) {
             busyKnown(engine, {"a", "b", "c", "d"});
             engine.ask("first");
             roundsOfTheKnown(engine, 1, 1s);
             EXPECT_EQ(engine.holder(), "first");
             engine.finish(10s);
             EXPECT_EQ(engine.holder(), "first"); // the first run in full, guessed at a slice
             engine.finish(10s);
             rounds(engine, 4, 1s);
         },
         [](Engine& engine) {
             engine.ask("new");
             roundsOfTheKnown(engine, 3, 1s);
         },
         "new c d"},
    };
    for (const Story& story : stories)
        expectHolders(story);
}

TEST(Turns, ANewcomerKnownWhileItStillHoldsAndWantsPlacesGoesOnAsItselfAndTheFloorWithIt)
{
    Engine engine{10s};
    Turns pool{2, 2, engine.order}; // such as a server's handlers, were they charged
    engine.alone("idle", 10ms);
    engine.alone("known", 10ms);
    engine.ask("known");
    // The newcomer holds both places of the pool and waits for the engine; its first turn ends while it holds the
    // other place and waits, and its second turn is its own.
    ASSERT_TRUE(pool.ask("new", [](bool) {}));
    ASSERT_TRUE(pool.ask("new", [](bool) {}));
    engine.ask("new");
    engine.time.pass(1s);
    pool.giveBack("new");
    EXPECT_TRUE(engine.order->known("new"));
    engine.time.pass(2s);
    pool.giveBack("new");
    EXPECT_EQ(engine.order->used("new"), 4s);

    // The two take the engine in turns. One that was idle meanwhile is raised to where they are, and goes once before
    // each of them, not for all that they used; a newcomer that comes now has its slice and its run in full before
    // them, where no run in full has gone before, and goes on with them as the light one does.
    engine.ask("known");
    engine.finish(0ms);
    rounds(engine, 20, 1s);
    engine.ask("idle");
    engine.ask("later");
    const auto before = engine.holders.size();
    rounds(engine, 8, 1s);
    EXPECT_EQ(engine.heldSince(before), "idle later later known new idle later known");
}

namespace {

/// Clients of one party: so many connections, each sending requests of one cost, the next as soon as (or so long
/// after) the one before it has been answered, from a time on.
struct Clients {
    std::string party;
    Span cost;
    int connections = 1;
    int requests = 0; ///< On each connection; 0 for as long as the crowd plays
    Span from{};
    Span pause{};
    bool known = false; ///< It had a turn of that cost long before
    Span first{};       ///< What its first request costs, where not the others' cost
    /// How long its client waits for a reply before it hangs up and sends the request again, from the same address;
    /// for ever where none
    Span giveUp{};
};

/// What a party's clients met: the longest wait, from a request first sent to its reply, a run again after its slice
/// and the tries after giving up included, and the most tries that a request took.
struct Met {
    Span longest{};
    int tries = 0;
    Span last{}; ///< The wait of the request answered last
    int answered = 0;
    Span firstAnswered{}; ///< When its first request was answered, from the start
};

/// Of a played request: those of one cost are of one statement.
TurnOrder::Kind kindOf(Span cost)
{
    return static_cast<TurnOrder::Kind>(cost.count()) + 1;
}

/// Plays a crowd of clients against one place lent in turns, for so long.
std::map<std::string, Met> play(const std::vector<Clients>& crowd, std::chrono::milliseconds lag, Span span)
{
    TestClock time;
    const auto order = time.order(lag);
    Turns turns{1, 1, order};
    for (const auto& clients : crowd)
        if (clients.known) {
            EXPECT_TRUE(turns.ask(
                clients.party, [](bool) {}, kindOf(clients.cost)));
            time.pass(clients.cost);
            turns.giveBack(clients.party);
        }
    time.pass(1min);
    const auto start = order->now();

    struct Connection {
        const Clients* clients;
        int sent = 0;
        std::optional<TurnOrder::Clock::time_point> next; ///< When it sends, while it waits for nothing
        TurnOrder::Clock::time_point asked;               ///< When its request was first sent
        TurnOrder::Clock::time_point tried;               ///< And when last
        int tries = 0;
        std::unique_ptr<Turns::Claim> claim; ///< While its request waits or runs
        Span cost() const { return sent == 0 && clients->first > Span{} ? clients->first : clients->cost; }
    };
    std::vector<Connection> connections;
    for (const auto& clients : crowd)
        for (int connection = 0; connection < clients.connections; ++connection)
            connections.push_back({&clients, 0, start + clients.from});
    struct Holding {
        std::size_t connection;
        TurnOrder::Clock::time_point ends;
        bool sliced;
    };
    std::optional<Holding> holding;
    std::map<std::string, Met> met;

    const auto granted = [&](std::size_t connection) {
        return [&, connection](bool held) {
            if (!held) // withdrawn, as its client hung up
                return;
            const std::string& party = connections[connection].clients->party;
            const auto cost = connections[connection].cost();
            const auto slice = order->slice(party);
            const bool sliced = slice && cost > *slice;
            holding = Holding{connection, order->now() + (sliced ? Span{*slice} : cost), sliced};
        };
    };
    // The rest of its request runs in full, first among its party's.
    const auto ask = [&](std::size_t connection, bool inFull) {
        Connection& asker = connections[connection];
        if (!inFull)
            asker.claim = std::make_unique<Turns::Claim>(asker.clients->party);
        const auto told = granted(connection);
        const auto kind = kindOf(asker.cost());
        if (inFull ? turns.askInFull(*asker.claim, told, kind) : turns.ask(*asker.claim, told, kind))
            told(true);
    };
    // While its request runs, its client waits for the reply.
    const auto givesUpAt = [&](std::size_t index) -> std::optional<TurnOrder::Clock::time_point> {
        const Connection& connection = connections[index];
        if (!connection.claim || connection.clients->giveUp == Span{} || (holding && holding->connection == index))
            return std::nullopt;
        return connection.tried + connection.clients->giveUp;
    };
    while (true) {
        auto next = holding ? holding->ends : TurnOrder::Clock::time_point::max();
        for (std::size_t index = 0; index < connections.size(); ++index) {
            if (connections[index].next)
                next = std::min(next, *connections[index].next);
            if (const auto at = givesUpAt(index))
                next = std::min(next, *at);
        }
        if (next >= start + span)
            break;
        time.pass(next - order->now());
        if (holding && holding->ends == next) {
            const Holding ended = *holding;
            holding.reset();
            Connection& connection = connections[ended.connection];
            const std::string& party = connection.clients->party;
            // Stopped at its slice, it asks again in its turn, to run whole.
            if (ended.sliced) {
                ask(ended.connection, true);
            } else {
                Met& its = met[party];
                its.longest = std::max(its.longest, next - connection.asked);
                its.tries = std::max(its.tries, connection.tries);
                its.last = next - connection.asked;
                if (its.answered++ == 0)
                    its.firstAnswered = next - start;
                connection.claim.reset();
                if (++connection.sent != connection.clients->requests)
                    connection.next = next + connection.clients->pause;
            }
            turns.giveBack(party);
            continue;
        }
        for (std::size_t index = 0; index < connections.size(); ++index) {
            Connection& connection = connections[index];
            if (connection.next == next) {
                connection.next.reset();
                connection.asked = connection.tried = next;
                connection.tries = 1;
                ask(index, false);
            } else if (givesUpAt(index) == next) {
                // Its client hangs up, and the server takes its request out (turn rule 9); it sends it again at once.
                if (const Turns::Granted told = connection.claim->withdraw())
                    told(false);
                connection.tried = next;
                ++connection.tries;
                ask(index, false);
            }
        }
    }
    return met;
}

/// What a crowd of clients met: each party's longest wait.
std::map<std::string, Span> longestWaits(const std::vector<Clients>& crowd, std::chrono::milliseconds lag, Span span)
{
    std::map<std::string, Span> waits;
    for (const auto& [party, met] : play(crowd, lag, span))
        waits[party] = met.longest;
    return waits;
}

/// So many parties of that name and number.
std::vector<Clients> many(int count, const Clients& each)
{
    std::vector<Clients> clients;
    for (int party = 0; party < count; ++party) {
        clients.push_back(each);
        clients.back().party += std::to_string(party);
    }
    return clients;
}

std::vector<Clients> operator+(std::vector<Clients> crowd, const std::vector<Clients>& more)
{
    crowd.insert(crowd.end(), more.begin(), more.end());
    return crowd;
}

} // namespace

TEST(Turns, ANewcomerWaitsForTheStatementUnderWayAndOneShortTurnOfEachPartyThatWantsTheEngineNewOrKnown)
{
    constexpr Span slice = TurnOrder::firstSlice;
    constexpr Span statement = 1s; // what the busy parties run, new or known
    const Clients light{"light", 10ms, 1, 0, {}, 500ms, true};
    struct Crowd {
        std::string name;
        std::vector<Clients> clients;
        std::string judged; ///< The parties whose waits the bound is for, by their names' start
        Span bound;
    };
    // The statement under way, then each newcomer's slice ahead of it, or the short turns of each busy known party and
    // two of each other newcomer; a known light party the statement under way alone.
    const Crowd crowds[]{
        {"24 new addresses of 1 s statements on 1 connection each, and a newcomer 3 s later",
         many(24, {"costly", statement}) + std::vector{Clients{"late", 1ms, 1, 1, 3s}}, "late",
         statement + 24 * slice + 1ms},
        {"The same crowd on 2 connections each, and a newcomer 3 s later",
         many(24, {"costly", statement, 2}) + std::vector{Clients{"late", 1ms, 1, 1, 3s}}, "late",
         statement + 24 * slice + 1ms},
        // A known one whose statements run to the lag, as the crowd's do, waits for the statement under way and each
        // newcomer's slice: their runs in full stand as far on as it once one has run to the lag.
        {"A crowd of statements of the lag on 1 connection each, and a statement of the lag by a known party 3 s "
         "later",
         many(24, {"costly", 10s}) + std::vector{Clients{"heavy", 10s, 1, 1, 3s, {}, true}}, "heavy",
         10s + 24 * slice + 10s + 1ms},
        {"The same crowd on 2 connections each, and a newcomer a minute later",
         many(24, {"costly", statement, 2}) + std::vector{Clients{"late", 1ms, 1, 1, 60s}}, "late", statement + 1ms},
        {"The morning: 30 new addresses each signing in with 6 requests of 0.1 s in a row, beside 2 busy known ones",
         many(30, {"new", 100ms, 1, 6}) + many(2, {"busy", statement, 1, 0, {}, {}, true}), "new",
         statement + 2 * statement + 29 * 2 * 100ms + 100ms},
        {"The morning of light sign-ins beside 2 busy known ones",
         many(30, {"new", 5ms, 1, 6}) + many(2, {"busy", statement, 1, 0, {}, {}, true}), "new",
         statement + 2 * statement + 29 * 2 * 5ms + 5ms},
    };
    for (const Crowd& crowd : crowds) {
        const auto waits = longestWaits(crowd.clients + std::vector{light}, 10s, 2min);
        Span longest{};
        for (const auto& [party, wait] : waits)
            if (party.starts_with(crowd.judged))
                longest = std::max(longest, wait);
        EXPECT_GT(longest, Span{}) << crowd.name; // it was answered
        EXPECT_LE(longest, crowd.bound) << crowd.name;
        // The statement under way.
        Span longestTurn{};
        for (const auto& clients : crowd.clients)
            longestTurn = std::max(longestTurn, clients.cost);
        EXPECT_LE(waits.at("light"), longestTurn + light.cost) << crowd.name;
    }
}

TEST(Turns, ACostlyNewcomerWaitsForTheStatementUnderWayItsSliceAboutOneTurnOfEachPartyAndItsOwnRun)
{
    constexpr Span slice = TurnOrder::firstSlice;
    constexpr Span statement = 1s; // what the busy known parties run, back to back
    struct Case {
        int busy;
        int connections; ///< Of each busy party
        Span first;      ///< What the newcomer's first request takes
    };
    std::vector<Case> cases;
    for (const int busy : {2, 3, 4})
        for (const int connections : {1, 2})
            for (const Span first : {Span{500ms}, Span{2s}})
                cases.push_back({busy, connections, first});
    for (const Case& test : cases) {
        const std::string name = std::to_string(test.busy) + " busy parties of " + std::to_string(test.connections) +
                                 " connections, a first request of " +
                                 std::to_string(std::chrono::duration<double>(test.first).count()) + " s";
        // Newcomers one after another, each once the last has been answered and the busy ones have gone on alike.
        std::vector<Clients> newcomers;
        for (int newcomer = 0; newcomer < 3; ++newcomer)
            newcomers.push_back({"new" + std::to_string(newcomer), test.first, 1, 1, 3s + newcomer * 20s});
        const auto waits = longestWaits(
            many(test.busy, {"busy", statement, test.connections, 0, {}, {}, true}) + newcomers, 10s, 1min + 10s);
        // Each busy party stands at most a statement from the floor, and goes before the runs in full while it stands
        // no further on than they do: guessed at what the last of them cost (the first, with none before it, at a
        // slice), that is one statement of each, or as much as that last run took where it took longer.
        for (Span lastRun = slice; const Clients& newcomer : newcomers) {
            ASSERT_TRUE(waits.contains(newcomer.party)) << name;
            const auto wait = waits.at(newcomer.party);
            EXPECT_LE(wait, statement + slice + test.busy * std::max(statement, lastRun) + test.first)
                << name << ", " << newcomer.party;
            EXPECT_LT(wait, 10s) << name << ", " << newcomer.party; // within the statement limit
            lastRun = test.first;
        }
    }

    // After a newcomer's run in full to the limit, one that comes once the busy parties have used as much, or long
    // after, waits as the first did: the runs in full, none of which waited meanwhile, are guessed at a slice again.
    for (const Span after : {Span{20s}, Span{30min}}) {
        const std::vector<Clients> newcomers{{"long", 10s, 1, 1, 3s},
                                             {"next", 2s, 1, 1, 3s + statement + slice + 10s + after}};
        const auto waits =
            longestWaits(many(2, {"busy", statement, 1, 0, {}, {}, true}) + newcomers, 10s, after + 1min);
        ASSERT_TRUE(waits.contains("next"));
        EXPECT_LE(waits.at("next"), statement + slice + 2 * statement + 2s)
            << std::chrono::duration<double>(after).count() << " s after";
    }
}

TEST(Turns, APartyThatUsedMoreWaitsWhileEachOtherUsesAsMuchBeyondItAndAboutOneTurnMoreNotAsMuchAgain)
{
    constexpr Span statement = 1s; // what the busy known parties run, back to back
    constexpr Span longOne = 8s;   // the client's, as it runs a long list
    constexpr Span clientsWait = 20s;
    struct Case {
        int busy;
        int connections; ///< Of each busy party
    };
    for (const Case test : {Case{1, 1}, Case{1, 2}, Case{2, 1}, Case{2, 2}, Case{3, 1}, Case{3, 2}}) {
        const std::string name =
            std::to_string(test.busy) + " busy parties of " + std::to_string(test.connections) + " connections";
        // A known client runs its long statement among them, then a light one, which its client sends again once it
        // has waited its while.
        const Clients client{"client", 10ms, 1, 2, 3s, {}, true, longOne, clientsWait};
        auto met = play(many(test.busy, {"busy", statement, test.connections, 0, {}, {}, true}) + std::vector{client},
                        10s, 2min);
        ASSERT_EQ(met["client"].answered, 2) << name;
        // The statement under way, then as much of each busy party as the client used beyond them, and about one of
        // their statements more: after it, it stands a guess of at most their statement beyond them.
        EXPECT_LE(met.at("client").last, statement + test.busy * longOne + statement) << name;
        if (test.busy < 3) {
            EXPECT_LT(met.at("client").last, clientsWait) << name;
            EXPECT_EQ(met.at("client").tries, 1) << name;
        } else { // the try after its client gave up stands where the first did, with no guess added again
            EXPECT_LE(met.at("client").tries, 2) << name;
        }
    }

    // Time used alone costs nothing: a known client whose last statement took about the limit while nobody else
    // waited waits beside a crowd of new parties, who then keep statements of a second going, for their slices and
    // about one statement.
    const Clients alone{"client", 10ms, 1, 2, {}, 1s, true, 9500ms};
    auto met = play(many(24, {"new", statement, 1, 0, 10s}) + std::vector{alone}, 10s, 2min);
    ASSERT_EQ(met["client"].answered, 2);
    EXPECT_LE(met.at("client").last, statement + 24 * TurnOrder::firstSlice + statement);
}

TEST(Turns, ALightRequestAfterALongOneIsNotChargedTheLongOneAgainBesideAnotherThatRanLong)
{
    constexpr Span statement = 1s; // what the busy known parties run, back to back
    constexpr Span longOne = 8s;   // a long list, or a class's reports
    constexpr Span clientsWait = 20s;
    // Two clients whose light requests are those that they sent before, as the client program's are: each runs a long
    // statement, and then a light one. They send their long ones at once, or one client does beside another address
    // that keeps sending long ones.
    struct Case {
        std::string name;
        int busy;
        bool heavyAddress; ///< Else a second client
        Span giveUp;       ///< Its client sends the request again after so long; none where it waits on
    };
    const Case cases[]{{"two long ones at once beside 1 busy party", 1, false, clientsWait},
                       {"two long ones at once beside 2, waiting on", 2, false, {}},
                       {"two long ones at once beside 2, sent again", 2, false, clientsWait},
                       {"a long one beside 2 and a party that keeps sending long ones", 2, true, clientsWait}};
    for (const Case& test : cases)
        for (const int connections : {1, 2}) {
            const std::string name = test.name + ", of " + std::to_string(connections) + " connections";
            std::vector<Clients> crowd = many(test.busy, {"busy", statement, connections, 0, {}, {}, true});
            crowd.push_back({"client0", 10ms, 1, 2, 3s, {}, true, longOne, test.giveUp});
            if (test.heavyAddress)
                crowd.push_back({"heavy", longOne, 1, 0, {}, {}, true});
            else
                crowd.push_back({"client1", 10ms, 1, 2, 3s, {}, true, longOne, test.giveUp});
            auto met = play(crowd, 10s, 3min);
            // As each busy party uses as much as the client used beyond it, and one of its statements more, beside
            // the other long one under way; beside a party that keeps sending them, one more of those.
            const int busy = test.busy;
            const Span bound = test.heavyAddress ? busy * (longOne + statement) + 2 * longOne + 2 * statement
                                                 : busy * (longOne + statement) + longOne + statement + 2 * statement;
            const Met* endedLast = nullptr;
            for (const char* client : {"client0", "client1"}) {
                if (!met.contains(client))
                    continue;
                const Met& its = met.at(client);
                ASSERT_EQ(its.answered, 2) << name << ", " << client;
                EXPECT_LE(its.last, bound) << name << ", " << client; // its light request, from its first sending
                EXPECT_LE(its.tries, 2) << name << ", " << client;
                if (!endedLast || its.firstAnswered > endedLast->firstAnswered)
                    endedLast = &its;
            }
            // The client whose long statement ended last is answered within the client program's wait.
            if (!test.heavyAddress) {
                EXPECT_LT(endedLast->last, clientsWait) << name;
                EXPECT_EQ(endedLast->tries, 1) << name;
            }
        }
}

TEST(Turns, ARunInFullGoesFirstAmongItsPartysAskingsAndOneThatDidNotRunLeavesItAsItsSliceDid)
{
    // The rest of a newcomer's first request goes before the party's later one, which came as the slice ran, and both
    // are charged to the party; the run in full to the runs in full too.
    {
        TestClock time;
        const auto order = time.order();
        Turns turns{1, 1, order};
        Log log;
        ASSERT_TRUE(turns.ask("new", log.note("first")));
        EXPECT_FALSE(turns.ask("new", log.note("second")));
        ASSERT_TRUE(order->slice("new"));
        time.pass(TurnOrder::firstSlice);
        EXPECT_FALSE(turns.askInFull("new", log.note("first in full")));
        turns.giveBack("new");
        EXPECT_EQ(log.granted, " first in full");
        time.pass(1s);
        turns.giveBack("new");
        EXPECT_EQ(log.granted, " first in full second");
        EXPECT_EQ(order->used("new"), TurnOrder::firstSlice + 1s);
        EXPECT_EQ(order->usedInFull(), 1s);
        turns.giveBack("new");
    }

    // A run in full that does not run, its client gone while it waits, or its place given back unrun (its client gone
    // as its turn came, or the request answered without it), is charged to nobody: the party is known, charged its
    // slice, and its next light request waits as a known light party's, for the statement under way.
    for (const bool withdrawn : {true, false}) {
        Engine engine{10s};
        engine.alone("light", 10ms);
        busyKnown(engine, {"a", "b"});
        engine.ask("new");
        engine.ask(engine.holder());
        engine.finish(1s);
        ASSERT_EQ(engine.holder(), "new");
        engine.time.pass(TurnOrder::firstSlice);
        Turns::Claim client{"new"};
        Log log;
        EXPECT_FALSE(engine.turns.askInFull(client, log.note("in full")));
        engine.ask("light"); // which goes first
        engine.turns.giveBack("new");
        ASSERT_EQ(engine.holder(), "light");
        if (withdrawn) {
            const Turns::Granted told = client.withdraw();
            ASSERT_TRUE(told);
            told(false);
            engine.finish(10ms);
        } else {
            engine.finish(10ms);
            EXPECT_EQ(log.granted, " in full");
            engine.time.pass(1s);
            engine.turns.giveBack("new", false);
        }
        EXPECT_EQ(engine.order->used("new"), TurnOrder::firstSlice) << withdrawn;
        EXPECT_EQ(engine.order->usedInFull(), Span{}) << withdrawn;
        rounds(engine, 6, 1s);
        engine.time.pass(500ms);
        engine.ask("new");
        engine.ask(engine.holder());
        engine.finish(500ms);
        EXPECT_EQ(engine.holder(), "new") << withdrawn;
    }
}

TEST(Turns, ATurnGivenUpAsItComesCostsNothingKeepsItsPartysGuessAndLeavesANewPartyNew)
{
    // A new party whose client has gone as its turn comes stays new: its next turn has its slice.
    {
        Engine engine{10s};
        engine.alone("busy", 1s);
        {
            const Turns::OnBehalfOf gone{"new", [] { return false; }};
            EXPECT_THROW(Turns::Place{engine.turns}, Turns::Abandoned);
        }
        EXPECT_FALSE(engine.order->known("new"));
        EXPECT_EQ(engine.order->used("new"), Span{});
        engine.ask("new");
        ASSERT_EQ(engine.holder(), "new");
        EXPECT_TRUE(engine.sliced(1s));
    }

    // A known party whose asking has gone unrun stands at its virtual time for its next, with no guess added for the
    // turn that never ran; one whose other asking goes while this one waits keeps its guess, and one whose statement
    // it has run is guessed at that: a costly statement given up and sent again is not taken for cheap. Here k has
    // used half a second more than y: guessed at its last, or at its statement's runs, capped at y's second, it stands
    // behind y's next; at nothing, before.
    const struct {
        std::string name;
        bool another;
        TurnOrder::Kind kind; ///< Of k's statements
        std::string next;
    } unrun[]{{"sent again", false, TurnOrder::noKind, "k"},
              {"another waits", true, TurnOrder::noKind, "y"},
              {"sent again, a statement that it ran", false, 7, "y"}};
    for (const auto& test : unrun) {
        Engine engine{10s};
        engine.alone("y", 1s);
        engine.alone("k", 2500ms, test.kind);
        engine.ask("y");
        engine.ask("k", false, test.kind);
        engine.ask("y");
        engine.finish(1s);
        ASSERT_EQ(engine.holder(), "k");
        engine.finish(2500ms);
        ASSERT_EQ(engine.holder(), "y");
        // As y's turn runs, k asks again, and its client hangs up: it sends its request again, or its other
        // connection's waits.
        Turns::Claim gone{"k"};
        EXPECT_FALSE(engine.turns.ask(
            gone, [](bool) {}, test.kind));
        if (test.another)
            engine.ask("k", false, test.kind);
        const Turns::Granted told = gone.withdraw();
        ASSERT_TRUE(told);
        told(false);
        if (!test.another)
            engine.ask("k", false, test.kind);
        engine.ask("y");
        engine.finish(1s);
        EXPECT_EQ(engine.holder(), test.next) << test.name;
    }

    // A known party's guess stays what its last turn cost, and bounds the others' guesses as before.
    Engine engine{10s};
    engine.alone("k", 3s);
    engine.alone("y", 1s);
    engine.alone("h", 9s);
    engine.ask("y");
    engine.ask("k");
    engine.ask("h");
    engine.finish(1s);
    ASSERT_EQ(engine.holder(), "k"); // which stands as h does, and is the cheaper
    const Span used = engine.order->used("k");
    // As its turn comes, its client has gone, and more of its askings came meanwhile: it crowds the others (rule 5).
    for (std::size_t asking = 0; asking <= TurnOrder::fewAskings; ++asking)
        engine.ask("k");
    engine.ask("y");
    engine.turns.giveBack("k", false);
    EXPECT_EQ(engine.order->used("k"), used);
    // h is guessed at no more than k's 3 s, which stands it behind y's next; at k's nothing, it would go first.
    EXPECT_EQ(engine.holder(), "y");
    engine.finish(1s);
    EXPECT_EQ(engine.holder(), "h");
}

TEST(Turns, AStatementAfterAHangUpIsGuessedByItselfAtASliceAtLeastWhereItIsNewAndAsLightWhereItRanLight)
{
    // A party whose client has hung up while its request waited sends another, as a busy party's request runs and a
    // light party asks beside it, the two standing alike as far as they have used. A statement that it ran light is
    // guessed light, and it goes before the busy party, as a light client; one new to it, which may cost anything, at a
    // slice at least, as it would be without the hang-up, and it goes after the light party.
    constexpr TurnOrder::Kind light = 1, busy = 2, own = 3, fresh = 4;
    const struct {
        std::string name;
        TurnOrder::Kind next;
        std::string holders;
    } cases[]{{"its light statement", own, "party light busy"}, {"a statement new to it", fresh, "light party busy"}};
    for (const auto& test : cases) {
        Engine engine{10s};
        engine.alone("light", 10ms, light);
        engine.alone("party", 1ms, own);
        engine.alone("busy", 5s, busy);
        engine.ask("busy", false, busy);
        Turns::Claim gone{"party"};
        EXPECT_FALSE(engine.turns.ask(
            gone, [](bool) {}, own));
        const Turns::Granted told = gone.withdraw();
        ASSERT_TRUE(told);
        told(false);
        engine.ask("party", false, test.next);
        engine.ask("light", false, light);
        engine.ask("busy", false, busy);
        const auto before = engine.holders.size();
        for (int turn = 0; turn < 3; ++turn)
            engine.finish(turn == 0 ? 1s : 10ms);
        EXPECT_EQ(engine.heldSince(before), test.holders) << test.name;
    }
}

TEST(Turns, APartyGainsNothingByComingBackNewFromManyAddressesOrOnManyConnections)
{
    constexpr Span statement = 1s; // what each request takes, the school's and the newcomers'
    struct Case {
        std::string name;
        int addresses;   ///< New ones at once, each time the last of them have been answered
        int connections; ///< Of each, asking once
    };
    const Case cases[]{{"one new address at a time, one run apart", 1, 1},
                       {"eight new addresses at once", 8, 1},
                       {"a new address of eight connections at once", 1, 8}};
    for (const Case& test : cases) {
        Engine engine{10s};
        engine.alone("school", statement);
        engine.ask("school");
        int newcomers = 0, waiting = 0;
        std::set<std::string> names;
        const auto comeBackNew = [&] {
            for (int address = 0; address < test.addresses; ++address) {
                const std::string name = "new" + std::to_string(newcomers++);
                names.insert(name);
                for (int connection = 0; connection < test.connections; ++connection, ++waiting)
                    engine.ask(name);
            }
        };
        comeBackNew();
        const auto start = engine.order->now();
        const Span schoolBefore = engine.order->used("school");
        int slices = 0;
        while (engine.order->now() - start < 2min) {
            const std::string holder = engine.holder();
            if (holder == "school")
                engine.ask("school"); // the next of its requests waits as this one runs
            if (engine.finish(statement))
                ++slices;
            else if (holder != "school" && --waiting == 0)
                comeBackNew();
        }
        Span theirs{};
        for (const std::string& name : names)
            theirs += engine.order->used(name);
        const Span school = engine.order->used("school") - schoolBefore;
        // Each newcomer has its slice first (turn rule 6), and the rest shares the engine with the school alike.
        EXPECT_LE(theirs, school + slices * TurnOrder::firstSlice + statement)
            << test.name << ": " << std::chrono::duration<double>(theirs).count() << " s against the school's "
            << std::chrono::duration<double>(school).count() << " s";
        EXPECT_GT(school, 2min / 3) << test.name;
    }
}

TEST(Turns, TwoNewPartiesThatKeepTheEngineBusyShareItAlike)
{
    Engine engine{2s};
    auto held = sharesOver(engine, {{"first", 100ms}, {"second", 100ms}}, 10s);
    EXPECT_NEAR(held["first"], 5, 0.5) << held["second"];
    EXPECT_NEAR(held["second"], 5, 0.5);
}

TEST(Turns, TwoPartiesThatKeepTheEngineBusyShareItsTimeAlikeWhateverTheSizeOfTheirRequests)
{
    Engine engine{3s};
    engine.alone("long", 1s);
    engine.alone("short", 100ms);
    // A ring of requests would give the one with the longer requests ten times the time.
    auto held = sharesOver(engine, {{"long", 1000ms}, {"short", 100ms}}, 1min);
    EXPECT_NEAR(held["long"], 30, 6) << held["short"];
    EXPECT_NEAR(held["short"], 30, 6);
}

TEST(Turns, ACostlyPartyIsServedWhenTheLighterOnesLeaveAGapAndWaitsForAtMostOneRequestOfEach)
{
    Engine engine{3s};
    const std::vector<std::string> light{"l1", "l2", "l3", "l4"};
    for (const auto& party : light)
        engine.alone(party, 50ms);
    for (int request = 0; request < 10; ++request)
        engine.alone("costly", 3s);

    // The light ones each ask again half a second after their last request ended; the costly one asks again as soon
    // as its own has ended. Each comes in the middle of a light one's request, with the others waiting.
    for (int round = 0; round < 5; ++round) {
        engine.ask(light[0]);
        engine.time.pass(20ms);
        for (const auto& party : light)
            if (party != light[0])
                engine.ask(party);
        engine.ask("costly");
        const auto before = engine.holders.size();
        for (std::size_t request = 0; request < light.size(); ++request)
            engine.finish(50ms);
        ASSERT_EQ(engine.holders.size(), before + light.size()) << round;
        EXPECT_EQ(engine.holder(), "costly") << round;
        engine.finish(3s);
    }
}

TEST(Turns, PartiesThatStandAlikeGoInTheOrderInWhichTheyAskedAndEachPartysAskingsInTheirs)
{
    TestClock time;
    Turns turns{1, 1, time.order(0ms)}; // where no next turn counts
    Log log;
    // Known, and alike: each has had a turn that cost nothing.
    for (const char* party : {"a", "b"}) {
        ASSERT_TRUE(turns.ask(party, [](bool) {}));
        turns.giveBack(party);
    }
    ASSERT_TRUE(turns.ask("holder", log.note("h")));
    for (const char* asking : {"a1", "a2"})
        EXPECT_FALSE(turns.ask("a", log.note(asking)));
    EXPECT_FALSE(turns.ask("b", log.note("b1")));
    EXPECT_FALSE(turns.ask("b", log.note("b2")));
    for (const char* holder : {"holder", "a", "b", "a", "b"}) {
        time.pass(1s);
        turns.giveBack(holder);
    }
    EXPECT_EQ(log.granted, " a1 b1 a2 b2");
}

TEST(Turns, TurnsThatChargeNothingGoByTheTimeThatTheTurnsWithinThemCharge)
{
    TestClock time;
    const auto order = time.order(1h);
    Turns handlers{2, 1, order, Turns::Charge::nothing};
    Turns engine{1, 1, order};
    Log log;
    // b waits for a's 5 s, then takes 1 s: a has used more of the time that kept others waiting.
    ASSERT_TRUE(handlers.ask("a", log.note("a")));
    ASSERT_TRUE(handlers.ask("b", log.note("b")));
    ASSERT_TRUE(engine.ask("a", log.note("a")));
    EXPECT_FALSE(engine.ask("b", log.note("b")));
    time.pass(5s);
    engine.giveBack("a");
    time.pass(1s);
    engine.giveBack("b");
    time.pass(50s); // the handlers' own time, which costs them nothing
    handlers.giveBack("a");
    handlers.giveBack("b");

    ASSERT_TRUE(handlers.ask("x", log.note("x")));
    ASSERT_TRUE(handlers.ask("y", log.note("y")));
    EXPECT_FALSE(handlers.ask("a", log.note("a")));
    EXPECT_FALSE(handlers.ask("b", log.note("b")));
    time.pass(60s);
    handlers.giveBack("x");
    EXPECT_EQ(log.granted, " b b");
    EXPECT_FALSE(order->known("x"));
}

TEST(Turns, APartyIsKnownWhilePresentAndForAnHourAfterItsLastTurnAndForgottenThen)
{
    TestClock time;
    const auto order = time.order();
    Turns turns{1, 1, order};
    for (const char* party : {"gone", "staying"}) {
        ASSERT_TRUE(turns.ask(party, [](bool) {}));
        time.pass(10us);
        turns.giveBack(party);
    }
    auto present = std::make_unique<TurnOrder::Presence>(order, "staying");
    const TurnOrder::Presence connected{order, "never asked"};
    time.pass(59min);
    EXPECT_TRUE(order->known("gone"));
    EXPECT_EQ(order->remembered(), 3U);

    time.pass(2min);
    EXPECT_FALSE(order->known("gone"));
    EXPECT_TRUE(order->known("staying"));
    EXPECT_FALSE(order->known("never asked"));
    EXPECT_EQ(order->remembered(), 2U);

    // Its connection closes long after its last turn, and nothing is left of it.
    present.reset();
    EXPECT_FALSE(order->known("staying"));
    EXPECT_EQ(order->remembered(), 1U);
}

TEST(Turns, AClaimIsWithdrawnOnlyWhileItWaits)
{
    Turns turns{1};
    Log log;
    Turns::Claim holder{"a"}, waiter{"b"};
    ASSERT_TRUE(turns.ask(holder, log.note("a")));
    EXPECT_FALSE(holder.withdraw());
    EXPECT_FALSE(turns.ask(waiter, log.note("b")));
    EXPECT_FALSE(turns.ask("c", log.note("c")));
    const Turns::Granted told = waiter.withdraw();
    ASSERT_TRUE(told);
    EXPECT_TRUE(waiter.withdrawn());
    EXPECT_EQ(log.granted, ""); // the one that withdrew it tells it, once it holds no lock
    told(false);
    EXPECT_FALSE(waiter.withdraw());
    EXPECT_FALSE(turns.ask(waiter, log.note("b"))); // nor does it ask again
    turns.giveBack("a");
    EXPECT_EQ(log.granted, " -b -b c");
    EXPECT_FALSE(holder.withdrawn());

    // A Place that waits on a thread of its own gives up.
    Turns::Claim client{"d"};
    auto place = std::async(std::launch::async, [&] {
        const Turns::OnBehalfOf party{client};
        try {
            const Turns::Place place{turns};
            return "ran";
        } catch (const Turns::Abandoned&) {
            return "gone";
        }
    });
    Turns::Granted withdrawn;
    ASSERT_TRUE(eventually([&] { return static_cast<bool>(withdrawn = client.withdraw()); }));
    withdrawn(false);
    EXPECT_EQ(std::string{place.get()}, "gone");
    turns.giveBack("c");
    EXPECT_TRUE(turns.ask("e", log.note("e")));
}

TEST(Turns, OnePartyLeavesThePlacesBeyondItsShareToTheOthers)
{
    Turns turns{4, 2};
    Log log;
    EXPECT_TRUE(turns.ask("a", log.note("a")));
    EXPECT_TRUE(turns.ask("a", log.note("a")));
    EXPECT_FALSE(turns.ask("a", log.note("a")));
    EXPECT_TRUE(turns.ask("b", log.note("b")));
    turns.giveBack("b");
    EXPECT_EQ(log.granted, "");
    turns.giveBack("a");
    EXPECT_EQ(log.granted, " a");
}

TEST(Turns, APlaceIsNotTakenForAPartyThatHasGoneNorOnceTheTurnsHaveClosed)
{
    Turns turns{1};
    auto holding = std::make_unique<Turns::Place>(turns); // a party of no name
    std::atomic<bool> there = true;
    std::atomic<int> done = 0;
    const auto waiter = [&](std::string party, bool wanted) {
        return std::async(std::launch::async, [&, party, wanted] {
            const Turns::OnBehalfOf client{party, [&, wanted] { return wanted || there.load(); }};
            try {
                const Turns::Place place{turns};
                ++done;
                return party + " ran";
            } catch (const Turns::Abandoned&) {
                ++done;
                return party + " gone";
            }
        });
    };
    auto leaving = waiter("a", false);
    ASSERT_TRUE(eventually([&] { return turns.waiting() == 1; })); // it waits first
    auto staying = waiter("b", true);
    ASSERT_TRUE(eventually([&] { return turns.waiting() == 2; }));
    there = false;
    holding.reset();
    EXPECT_EQ(leaving.get(), "a gone");
    EXPECT_EQ(staying.get(), "b ran");

    holding = std::make_unique<Turns::Place>(turns);
    auto late = waiter("c", true);
    ASSERT_TRUE(eventually([&] { return turns.waiting() == 1; }));
    EXPECT_EQ(done, 2);
    auto closing = std::async(std::launch::async, [&] { turns.close(); });
    EXPECT_EQ(late.get(), "c gone");
    EXPECT_EQ(closing.wait_for(50ms), std::future_status::timeout); // until the place is given back
    holding.reset();
    closing.get();
    EXPECT_FALSE(turns.ask("d", [](bool held) { EXPECT_FALSE(held); }));
}
