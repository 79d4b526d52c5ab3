#include "platform/system/turns.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

/// Asks in the party's name and notes who is granted, in order.
struct Log {
    Turns::Granted note(const std::string& party)
    {
        return [this, party](bool held) { granted += held ? party : "-" + party; };
    }

    std::string granted;
};

} // namespace

TEST(Turns, AFreedPlaceGoesToThePartyWhoseLastTurnLiesFurthestBack)
{
    Turns turns{1};
    Log log;
    ASSERT_TRUE(turns.ask("a", log.note("a")));
    for (int count = 0; count < 3; ++count)
        EXPECT_FALSE(turns.ask("a", log.note("a")));
    EXPECT_FALSE(turns.ask("b", log.note("b")));
    EXPECT_FALSE(turns.ask("b", log.note("b")));
    EXPECT_FALSE(turns.ask("c", log.note("c")));

    // b and c wait for none of a's waiting askings, and a's next waits for one of each.
    for (const char* holder : {"a", "b", "c", "a", "b", "a", "a"})
        turns.giveBack(holder);
    EXPECT_EQ(log.granted, "bcabaa");
    EXPECT_TRUE(turns.ask("c", log.note("c")));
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
    EXPECT_EQ(log.granted, "a");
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
