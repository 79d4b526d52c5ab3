#include "platform/system/turns.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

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
    std::shared_ptr<TurnOrder> order(std::chrono::milliseconds patience = 10s)
    {
        return std::make_shared<TurnOrder>(patience, [this] { return now.load(); });
    }

    void pass(TurnOrder::Clock::duration time) { now = now.load() + time; }

private:
    std::atomic<TurnOrder::Clock::time_point> now{TurnOrder::Clock::time_point{} + 1h};
};

} // namespace

TEST(Turns, AFreedPlaceGoesToThePartyThatHasUsedTheLeastLately)
{
    TestClock time;
    const auto order = time.order(1h); // nobody is passed over for long enough here
    Turns turns{1, 1, order};
    Log log;
    ASSERT_TRUE(turns.ask("a", log.note("a0")));
    for (const char* asking : {"a1", "a2", "a3"})
        EXPECT_FALSE(turns.ask("a", log.note(asking)));
    EXPECT_FALSE(turns.ask("b", log.note("b1")));
    EXPECT_FALSE(turns.ask("b", log.note("b2")));
    EXPECT_FALSE(turns.ask("c", log.note("c1")));

    // b and c wait for one of a's long turns, and a waits for all of their short ones; each party's askings keep
    // their order, and b and c, alike so far, go by who asked first.
    const std::pair<const char*, std::chrono::seconds> holds[]{{"a", 8s}, {"b", 1s}, {"c", 1s}, {"b", 1s}, {"a", 8s}};
    for (const auto& [holder, held] : holds) {
        time.pass(held);
        turns.giveBack(holder);
    }
    EXPECT_EQ(log.granted, " b1 c1 b2 a1 a2");
    for (int count = 0; count < 2; ++count) {
        time.pass(8s);
        turns.giveBack("a");
    }
    EXPECT_EQ(log.granted, " b1 c1 b2 a1 a2 a3");

    // The 32 s that a used five minutes ago have faded below the 1 s that b has used just now.
    time.pass(5min);
    ASSERT_TRUE(turns.ask("b", log.note("b3")));
    time.pass(1s);
    turns.giveBack("b");
    ASSERT_TRUE(turns.ask("z", log.note("z")));
    EXPECT_FALSE(turns.ask("b", log.note("b4")));
    EXPECT_FALSE(turns.ask("a", log.note("a4")));
    time.pass(1s);
    turns.giveBack("z");
    EXPECT_EQ(log.granted, " b1 c1 b2 a1 a2 a3 a4");
}

TEST(Turns, APartyPassedOverForItsPatienceWhileOthersHadTheirTurnsGoesNext)
{
    TestClock time;
    const auto order = time.order(10s);
    Turns turns{1, 1, order};
    Log log;
    // c's second asking waits through c's own long turn, which is no passing over.
    ASSERT_TRUE(turns.ask("c", log.note("c1")));
    EXPECT_FALSE(turns.ask("c", log.note("c2")));
    EXPECT_FALSE(turns.ask("b", log.note("b")));
    time.pass(30s);
    turns.giveBack("c");
    EXPECT_EQ(log.granted, " b");

    // Then the light ones take 4 s turns while c, the costliest by far, waits: after its 10 s it goes next.
    const std::pair<const char*, const char*> lightTurns[]{{"b", "d"}, {"d", "b"}, {"b", "d"}};
    for (const auto& [holder, next] : lightTurns) {
        EXPECT_FALSE(turns.ask(next, log.note(next)));
        time.pass(4s);
        turns.giveBack(holder);
    }
    EXPECT_EQ(log.granted, " b d b c2");
    time.pass(1s);
    turns.giveBack("c");
    EXPECT_EQ(log.granted, " b d b c2 d");
}

TEST(Turns, WhereManyAreOverdueALightPartyWaitsForOneOfThem)
{
    TestClock time;
    const auto order = time.order(10s);
    Turns turns{1, 1, order};
    Log log;
    ASSERT_TRUE(turns.ask("x", log.note("x")));
    for (const char* heavy : {"h1", "h2", "h3"}) {
        order->charge(heavy, 30s);
        EXPECT_FALSE(turns.ask(heavy, log.note(heavy)));
    }
    time.pass(20s);
    EXPECT_FALSE(turns.ask("light", log.note("light")));
    for (const char* holder : {"x", "h1", "light", "h2", "h3"}) {
        time.pass(1s);
        turns.giveBack(holder);
    }
    EXPECT_EQ(log.granted, " h1 light h2 h3");
}

TEST(Turns, WhatAClaimWasPassedOverForCountsInTheTurnsThatItWaitsForNext)
{
    TestClock time;
    const auto order = time.order(10s);
    Turns handlers{1, 1, order, Turns::Charge::nothing};
    Turns engine{1, 1, order};
    Log log;
    order->charge("c", 1min);
    Turns::Claim costly{"c"};
    ASSERT_TRUE(handlers.ask("b", log.note("b")));
    EXPECT_FALSE(handlers.ask(costly, log.note("c")));
    time.pass(6s);
    handlers.giveBack("b");
    ASSERT_TRUE(engine.ask("d", log.note("d")));
    EXPECT_FALSE(engine.ask(costly, log.note("c")));
    EXPECT_FALSE(engine.ask("e", log.note("e")));
    time.pass(4s);
    engine.giveBack("d");
    EXPECT_EQ(log.granted, " c c");

    // Its next piece of work waits for the others again.
    costly.startAnew();
    EXPECT_FALSE(engine.ask(costly, log.note("c")));
    EXPECT_FALSE(engine.ask("f", log.note("f")));
    engine.giveBack("c");
    time.pass(4s);
    engine.giveBack("e");
    EXPECT_EQ(log.granted, " c c e f");
}

TEST(Turns, TurnsThatChargeNothingGoByTheTimeThatTheTurnsWithinThemCharge)
{
    TestClock time;
    const auto order = time.order(1h);
    Turns handlers{2, 1, order, Turns::Charge::nothing};
    Turns engine{1, 1, order};
    Log log;
    ASSERT_TRUE(handlers.ask("a", log.note("a")));
    ASSERT_TRUE(engine.ask("a", log.note("a")));
    time.pass(5s);
    engine.giveBack("a");
    time.pass(50s); // the handler's own time, which costs it nothing
    handlers.giveBack("a");
    EXPECT_NEAR(std::chrono::duration<double>(order->used("a")).count(), 5 * std::exp(-50.0 / 60), 0.01);

    ASSERT_TRUE(handlers.ask("x", log.note("x")));
    ASSERT_TRUE(handlers.ask("y", log.note("y")));
    EXPECT_FALSE(handlers.ask("a", log.note("a")));
    EXPECT_FALSE(handlers.ask("b", log.note("b")));
    time.pass(60s);
    handlers.giveBack("x");
    EXPECT_EQ(log.granted, " b");
    EXPECT_EQ(order->used("x"), TurnOrder::Clock::duration{});
}

TEST(Turns, APartyIsForgottenOnceWhatItUsedHasFadedBelowAMillisecond)
{
    TestClock time;
    const auto order = time.order();
    order->charge("a", 1s);
    order->charge("b", 500us);
    EXPECT_EQ(order->remembered(), 1U);
    time.pass(6min); // e to the -6th of a second is 2.5 ms
    EXPECT_EQ(order->remembered(), 1U);
    time.pass(1min);
    EXPECT_EQ(order->remembered(), 0U);
    EXPECT_EQ(order->used("a"), TurnOrder::Clock::duration{});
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
    EXPECT_TRUE(waiter.withdraw());
    EXPECT_TRUE(waiter.withdrawn());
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
    EXPECT_TRUE(eventually([&] { return client.withdraw(); }));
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
    std::this_thread::sleep_for(50ms); // so that it waits first
    auto staying = waiter("b", true);
    std::this_thread::sleep_for(50ms);
    there = false;
    holding.reset();
    EXPECT_EQ(leaving.get(), "a gone");
    EXPECT_EQ(staying.get(), "b ran");

    holding = std::make_unique<Turns::Place>(turns);
    auto late = waiter("c", true);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(done, 2);
    auto closing = std::async(std::launch::async, [&] { turns.close(); });
    EXPECT_EQ(late.get(), "c gone");
    EXPECT_EQ(closing.wait_for(50ms), std::future_status::timeout); // until the place is given back
    holding.reset();
    closing.get();
    EXPECT_FALSE(turns.ask("d", [](bool held) { EXPECT_FALSE(held); }));
}
