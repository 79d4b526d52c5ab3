#include "platform/tovnet/internal/pace.h"

#include <gmock/gmock.h>

#include <functional>
#include <random>
#include <vector>

using libtov::tovnet::Pace;
using libtov::tovnet::WireCounts;
using namespace std::chrono_literals;

namespace {

using Clock = Pace::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

/// A piece of a flow on the wire, from its first byte, and the bytes that have come with it in all.
struct Piece {
    microseconds at;
    std::uint64_t bytes;
};

/// So many bytes every so many milliseconds, from `first` to `last`, after those that have come.
std::vector<Piece> every(int period, std::uint64_t bytes, int first, int last, std::uint64_t before = 0)
{
    std::vector<Piece> pieces;
    for (int at = first; at <= last; at += period)
        pieces.push_back({milliseconds{at}, before += bytes});
    return pieces;
}

std::vector<Piece> operator+(std::vector<Piece> pieces, const std::vector<Piece>& more)
{
    pieces.insert(pieces.end(), more.begin(), more.end());
    return pieces;
}

/// At the floor from a header on, each piece with the floor's bytes of the time since the one before by the sender's
/// clock, in pieces the gaps apart, until `last`: the gaps in milliseconds, by the time since the first byte.
std::vector<Piece> atTheFloor(const std::function<int(int at)>& gap, int last)
{
    std::vector<Piece> pieces{{0us, 12}};
    for (int at = gap(0); at <= last; at += gap(at))
        pieces.push_back({milliseconds{at}, 12 + static_cast<std::uint64_t>(at)});
    return pieces;
}

/// Each piece but the first comes up to a millisecond early or late.
std::vector<Piece> jittered(std::vector<Piece> pieces, unsigned seed)
{
    std::mt19937 random{seed};
    std::uniform_int_distribution<int> jitter{-999, 999};
    for (auto piece = pieces.begin() + 1; piece != pieces.end(); ++piece)
        piece->at += microseconds{jitter(random)};
    return pieces;
}

/// The system's clock ticks every 4 milliseconds, and it tells the time since a connection's last motion in ticks.
milliseconds stampedSince(microseconds now, microseconds then)
{
    constexpr microseconds tick = 4ms;
    return std::chrono::duration_cast<milliseconds>((now / tick - then / tick) * tick);
}

/// Where a flow is first read below the floor, by either reading, and by which.
struct Verdict {
    std::optional<int> from; ///< In milliseconds; none for never
    bool soFar = false;
};

/// Samples the system's counts of a message being received, or of a reply that the client acknowledges, and judges
/// it, every so many milliseconds for so long, as the watch and each newcomer do.
Verdict sweep(const std::vector<Piece>& pieces, bool sending, int until, std::optional<std::pair<int, int>> held,
              int every)
{
    const auto start = Clock::now();
    const auto at = [start](microseconds time) { return start + time; };
    // What the system had counted before the flow.
    constexpr std::uint64_t before = 100'000;
    Pace pace;
    if (sending)
        pace.replyBegins(before, at(0us));
    else
        pace.awaitMessage(before);
    for (int step = every / 2; step <= until; step += every) {
        const microseconds now = milliseconds{step};
        if (held && step >= held->first && step - every < held->first)
            pace.waitForRoom(at(milliseconds{held->first}));
        if (held && step >= held->second && step - every < held->second)
            pace.roomFound(at(milliseconds{held->second}));
        const auto next = std::ranges::find_if(pieces, [&](const Piece& piece) { return piece.at > now; });
        if (next != pieces.begin()) {
            const Piece& last = *(next - 1);
            const auto since = stampedSince(now, last.at);
            pace.sample({.received = before + last.bytes,
                         .acked = before + last.bytes,
                         .sinceReceived = since,
                         .sinceAcked = since},
                        at(now));
        }
        const auto motion = sending ? pace.sending(at(now)) : pace.receiving(at(now));
        if (!motion)
            continue;
        if (motion->belowFloorSoFar)
            return {step, true};
        if (motion->belowFloor)
            return {step, false};
    }
    return {};
}

} // namespace

// A flow at the floor, in pieces up to a second apart however they vary, is never read below it, nor by the jitter
// of its pieces' times nor by the sampling; one at twice the floor in pieces of any spacing is not either, for each
// piece stands for the time since the one before. Past its first 10 seconds, a flow is judged by its last 3.
TEST(Pace, AFlowAtTheFloorOrAboveIsNeverBelowItInPiecesUpToASecondApartAndOneThatFallsBehindIsSoon)
{
    constexpr std::uint64_t header = 12;
    struct Case {
        std::string what;
        std::vector<Piece> pieces;
        Verdict expected;
        int until = 20'000;
        std::optional<std::pair<int, int>> held = {}; ///< The time that it waits for room, when receiving
        int every = 10;                               ///< Milliseconds between the samples and readings
    };
    std::vector<Case> cases = {
        {"2 KB a second in pieces a second apart, half a second out of step with the grace",
         std::vector<Piece>{{0us, header}} + every(1000, 2000, 500, 20'000, header),
         {}},
        {"1 KB a second, the floor itself, in pieces a second apart",
         std::vector<Piece>{{0us, header}} + every(1000, 1000, 500, 20'000, header),
         {}},
        {"1 KB a second, the floor itself, in pieces a tenth of a second apart and out of step with the readings",
         std::vector<Piece>{{0us, header}} + every(100, 100, 20, 20'000, header),
         {}},
        {"1 KB a second in pieces a second apart, in step with the window and the grace",
         std::vector<Piece>{{0us, header}} + every(1000, 1000, 1000, 20'000, header),
         {}},
        {"1 KB a second in pieces a second and half a second apart by turns",
         [] {
             std::vector<Piece> pieces{{0us, header}};
             for (int at = 1000; at <= 20'000; at += 1500) {
                 pieces.push_back({milliseconds{at}, pieces.back().bytes + 1000});
                 pieces.push_back({milliseconds{at + 500}, pieces.back().bytes + 500});
             }
             return pieces;
         }(),
         {}},
        {"1.2 KB a second in pieces a second apart that the network splits in two",
         [] {
             std::vector<Piece> pieces{{0us, header}};
             for (int at = 500; at <= 20'000; at += 1000) {
                 pieces.push_back({milliseconds{at}, pieces.back().bytes + 868});
                 pieces.push_back({milliseconds{at + 3}, pieces.back().bytes + 332});
             }
             return pieces;
         }(),
         {}},
        {"1 KB a second in pieces half a second and then six tenths of a second apart",
         std::vector<Piece>{{0us, header}} + every(500, 500, 500, 5000, header) +
             every(600, 600, 5600, 20'000, header + 10 * 500),
         {}},
        {"1 KB a second in pieces half a second and then six tenths of a second apart, each up to a millisecond early "
         "or late",
         jittered(atTheFloor([](int at) { return at < 5000 ? 500 : 600; }, 20'000), 1),
         {}},
        {"1 KB a second in pieces a second apart, each up to a millisecond early or late",
         jittered(atTheFloor([](int) { return 1000; }, 20'000), 2),
         {}},
        {"1 KB a second in pieces a second apart, each up to a millisecond early or late, read every quarter second",
         jittered(atTheFloor([](int) { return 1000; }, 20'000), 3),
         {},
         20'000,
         {},
         250},
        {"2 KB a second in pieces two seconds apart",
         std::vector<Piece>{{0us, header}} + every(2000, 4000, 1000, 20'000, header),
         {}},
        {"2 KB a second in pieces two seconds apart, out of step with the grace by a twentieth of a second",
         std::vector<Piece>{{0us, header}} + every(2000, 4000, 50, 20'000, header),
         {}},
        {"2 KB a second in pieces four seconds apart, each standing for the time since the one before",
         std::vector<Piece>{{0us, header}} + every(4000, 8000, 1000, 20'000, header),
         {}},
        {"a file taken 1 MB at a time every 10 seconds", every(10'000, 1'000'000, 0, 20'000), {}, 29'990},
        {"2 KB a second with a wait for room of 5 seconds between its pieces",
         std::vector<Piece>{{0us, header}} + every(1000, 2000, 500, 2500, header) +
             every(1000, 2000, 8500, 25'000, header + 3 * 2000),
         {},
         25'000,
         std::pair{3200, 8200}},
        {"a header alone, once its silence has outlasted its first second", {{0us, header}}, {1065, true}},
        {"700 bytes a second, once it has not kept the pace so far", every(1000, 700, 0, 20'000), {3005, true}},
        {"1.5 KB a second in pieces four seconds apart, once its silence outweighs its last piece",
         std::vector<Piece>{{0us, header}} + every(4000, 6000, 1000, 20'000, header),
         {12'055, false}},
        {"a megabyte in its first second and then 100 bytes a second, once the grace is over",
         std::vector<Piece>{{0us, 500'000}, {900ms, 1'000'000}} + every(1000, 100, 2000, 20'000, 1'000'000),
         {10'005, false}},
        {"a burst that fills the buffers and then nothing, once the grace is over",
         every(1, 64'000, 0, 3),
         {10'005, false}},
        {"2 KB a second that stops after the grace, once the window's bytes no longer cover the silence",
         std::vector<Piece>{{0us, header}} + every(1000, 2000, 500, 11'500, header),
         {14'505, false}},
        {"1 KB a second, 100 KB between its 7th and 10th second and then 20 bytes a second, once its last 3 seconds "
         "are the trickle's",
         std::vector<Piece>{{0us, header}} + every(1000, 1000, 1000, 7000, header) +
             every(100, 3400, 7100, 10'000, header + 7000) + every(1000, 20, 11'000, 60'000, header + 109'000),
         {13'005, false},
         60'000},
    };
    for (unsigned seed = 10; seed < 20; ++seed)
        cases.push_back({"1 KB a second in pieces up to a second apart at random, each up to a millisecond early or "
                         "late, by seed " +
                             std::to_string(seed),
                         jittered(atTheFloor(
                                      [random = std::make_shared<std::mt19937>(seed)](int) {
                                          return std::uniform_int_distribution<int>{50, 1000}(*random);
                                      },
                                      20'000),
                                  seed),
                         {}});
    for (const Case& test : cases)
        for (const bool sending : {false, true}) {
            if (sending && test.held)
                continue; // a reply does not wait for room to be sent
            SCOPED_TRACE(test.what + (sending ? ", sent" : ", received"));
            const Verdict verdict = sweep(test.pieces, sending, test.until, test.held, test.every);
            EXPECT_EQ(verdict.from, test.expected.from);
            EXPECT_EQ(verdict.soFar, test.expected.soFar);
        }
}

// A message is under way from the first byte that the system counts after it is awaited, and a reply until the client
// has acknowledged all of it, whatever the buffers hold, though all that is sent has reached it as far as the server
// can tell until the client's word is overdue; a reply written while the last still goes on goes on with it.
TEST(Pace, AFlowIsUnderWayFromItsFirstByteOnTheWireUntilItsLastIsReceivedOrAcknowledged)
{
    const auto start = Clock::now();
    Pace pace;
    pace.awaitMessage(500);
    pace.sample({.received = 500}, start);
    EXPECT_FALSE(pace.receiving(start)) << "nothing has come yet";
    pace.sample({.received = 600, .sinceReceived = 20ms}, start + 1s);
    const auto receiving = pace.receiving(start + 1s);
    ASSERT_TRUE(receiving);
    EXPECT_EQ(receiving->since, start + 980ms);
    EXPECT_EQ(receiving->bytes, 100U);
    pace.sample({.received = 550}, start + 2s); // read before the last, and told after it
    EXPECT_EQ(pace.receiving(start + 2s)->bytes, 100U);
    pace.receivedWhole();
    EXPECT_FALSE(pace.receiving(start + 2s));
    EXPECT_TRUE(pace.spoken());

    pace.replyBegins(1000, start + 3s);
    pace.replyWritten(5000, start + 3s + 10ms); // into the system's buffers
    pace.sample({.acked = 4000, .unsent = 0}, start + 3s + 5ms);
    EXPECT_FALSE(pace.sending(start + 3s + 10ms)->acknowledging) << "read before the last of it was written";
    pace.sample({.acked = 4000, .unsent = 100}, start + 3s + 10ms);
    EXPECT_FALSE(pace.sending(start + 3s + 10ms)->acknowledging);
    pace.sample({.acked = 4999, .sinceAcked = 0ms, .unsent = 0, .sinceSent = 200ms}, start + 4s);
    ASSERT_TRUE(pace.sending(start + 4s));
    EXPECT_EQ(pace.sending(start + 4s)->since, start + 3s);
    EXPECT_TRUE(pace.sending(start + 4s)->acknowledging) << "all sent, and the client may delay its word";
    EXPECT_FALSE(pace.sending(start + 4s + Pace::acknowledgementDelay)->acknowledging);
    EXPECT_FALSE(pace.replyTaken());
    pace.replyBegins(4999, start + 5s);
    pace.replyWritten(9000, start + 5s);
    EXPECT_EQ(pace.sending(start + 5s)->since, start + 3s) << "the next goes on with it";
    pace.sample({.acked = 9000, .sinceAcked = 100ms}, start + 6s);
    EXPECT_FALSE(pace.sending(start + 6s));
    EXPECT_EQ(pace.replyTaken(), start + 5900ms);
}
