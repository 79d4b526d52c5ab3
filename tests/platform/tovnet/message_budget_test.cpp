/*
 * Checks how MessageBudget divides a fixed number of bytes among parties, where each message holds
 * its bytes through one Share. resize asks for a new size and keeps the old one when refused,
 * while couldHold leaves aside what is held now. The steps must run in order, since each builds on
 * what the earlier ones hold.
 */
#include "platform/tovnet/internal/message_budget.h"

#include <gmock/gmock.h>

#include <list>

using libtov::tovnet::MessageBudget;

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

} // namespace

TEST(MessageBudget, LetsAPartyThatHoldsNothingElseHoldOneReplyBeyondItsShareButNeverBeyondThreeQuarters)
{
    // A quarter is 16 MiB, three quarters 48. Beyond 16 MiB a message is large.
    MessageBudget budget{64 * mebibyte, 0, MessageBudget::Alone::beyondShare};
    MessageBudget::Share shares[] = {MessageBudget::Share{&budget, "A"}, MessageBudget::Share{&budget, "A"},
                                     MessageBudget::Share{&budget, "B"}, MessageBudget::Share{&budget, "C"},
                                     MessageBudget::Share{&budget, "D"}};
    enum { a1, a2, b, c, d };
    const struct {
        int share;
        std::size_t mebibytes;
        bool given;
        const char* why;
    } steps[] = {
        {a1, 40, true, "alone, beyond its share"},
        {a2, 1, false, "no longer alone, so its share bounds both"},
        {a1, 49, false, "beyond three quarters"},
        {b, 17, false, "large messages together beyond three quarters"},
        {b, 8, true, "an ordinary one beside them"},
        {c, 16, true, "the whole but the uncounted bytes"},
        {d, 1, false, "beyond the whole"},
        {a1, 10, true, "a stage given back"},
        {a2, 6, true, "both within the share again"},
        {d, 1, true, "room that the stage left"},
        {a2, 7, false, "beyond the share"},
    };
    // resize sets a size and does not add to it. a1's 40, b's 8 and c's 16 make 64, so d gets
    // nothing until a1 shrinks to 10. Then a2's 6 fills A's 16, and 7 would make 17.
    for (const auto& step : steps)
        EXPECT_EQ(shares[step.share].resize(step.mebibytes * mebibyte), step.given) << step.why;
    EXPECT_EQ(shares[a1].bytes(), 10 * mebibyte);
    EXPECT_EQ(shares[a2].bytes(), 6 * mebibyte);

    // A message's first uncountedBytes are free, so the limit of 48 MiB lies exactly that much
    // higher.
    EXPECT_TRUE(shares[a1].couldHold(48 * mebibyte + MessageBudget::uncountedBytes));
    EXPECT_FALSE(shares[a1].couldHold(48 * mebibyte + MessageBudget::uncountedBytes + 1));

    // Where that is not asked for, a party's share bounds even its one message.
    MessageBudget receiving{64 * mebibyte};
    MessageBudget::Share alone{&receiving, "A"};
    EXPECT_FALSE(alone.couldHold(17 * mebibyte));
    EXPECT_FALSE(alone.resize(17 * mebibyte));
    EXPECT_TRUE(alone.resize(16 * mebibyte));
}

TEST(MessageBudget, KeepsTheLastQuarterForTheOneOrdinaryMessageOfEachParty)
{
    // 64 MiB, a party's share 32: beyond 48 only a party's one message of up to 16 MiB may go.
    constexpr std::size_t piece = 8 * mebibyte + MessageBudget::uncountedBytes;
    MessageBudget budget{64 * mebibyte, 32 * mebibyte};
    std::list<MessageBudget::Share> shares;
    const auto share = [&](const char* party) -> MessageBudget::Share& { return shares.emplace_back(&budget, party); };
    // Three parties with two messages each fill three quarters.
    for (const char* party : {"A", "B", "C"}) {
        EXPECT_TRUE(share(party).resize(piece)) << party;
        EXPECT_TRUE(share(party).resize(piece)) << party;
    }
    const struct {
        const char* party;
        std::size_t bytes;
        bool given;
        const char* why;
    } steps[] = {
        {"A", 2 * mebibyte, false, "a further message of a party that holds one"},
        {"D", 17 * mebibyte, false, "a large message"},
        {"D", 16 * mebibyte, true, "a further party's ordinary message"},
        {"D", 2 * mebibyte, false, "that party's second"},
        {"E", 1 * mebibyte, false, "nothing is left"},
    };
    // share adds a new message for each step, so D's second row asks for 2 MiB beside its 16 and
    // does not shrink them.
    for (const auto& step : steps)
        EXPECT_EQ(share(step.party).resize(step.bytes), step.given) << step.why;
    // The budget is full and A already holds two pieces, yet 32 MiB passes, because only the
    // limits matter here.
    EXPECT_TRUE(shares.front().couldHold(32 * mebibyte));
    EXPECT_FALSE(shares.front().couldHold(33 * mebibyte)) << "beyond the share";

    // Once the other messages go, it is the party's one again, whichever came first.
    shares.erase(std::next(shares.begin(), 1));
    // Growing from 8 to 9 MiB brings the total to about 57, beyond 48, which only a party's one
    // ordinary message may do. A's refused share is still in the list but holds nothing, so it
    // does not count.
    EXPECT_TRUE(shares.front().resize(piece + mebibyte));
}
