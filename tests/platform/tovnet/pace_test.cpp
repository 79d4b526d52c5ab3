#include "platform/tovnet/internal/pace.h"

#include <gmock/gmock.h>

#include <functional>
#include <vector>

using libtov::tovnet::Pace;
using namespace std::chrono_literals;

namespace {

using Clock = Pace::Clock;

/// A piece of a message, in milliseconds from its first byte, and the bytes that have come with it in all.
struct Piece {
    int at;
    std::size_t bytes;
};

/// So many bytes every so many milliseconds, from `first` to `last`, after those that have come.
std::vector<Piece> every(int period, std::size_t bytes, int first, int last, std::size_t before = 0)
{
    std::vector<Piece> pieces;
    for (int at = first; at <= last; at += period)
        pieces.push_back({at, before += bytes});
    return pieces;
}

std::vector<Piece> operator+(std::vector<Piece> pieces, const std::vector<Piece>& more)
{
    pieces.insert(pieces.end(), more.begin(), more.end());
    return pieces;
}

/// Where a flow is first read below the floor, by either reading, and by which.
struct Verdict {
    std::optional<int> from; ///< In milliseconds; none for never
    bool soFar = false;
};

/// Sweeps the readings of a message or a reply every 10 milliseconds for so long.
Verdict sweep(const std::vector<Piece>& pieces, bool sending, int until, std::optional<std::pair<int, int>> held)
{
    const auto start = Clock::now();
    const auto at = [start](int milliseconds) { return start + std::chrono::milliseconds{milliseconds}; };
    Pace pace;
    if (sending)
        pace.sent(0, at(0));
    auto next = pieces.begin();
    for (int now = 0; now <= until; now += 10) {
        if (held && now == held->first)
            pace.waitForRoom(at(now));
        if (held && now == held->second)
            pace.roomFound(at(now));
        for (; next != pieces.end() && next->at <= now; ++next)
            sending ? pace.sent(next->bytes, at(next->at)) : pace.received(next->bytes, at(next->at));
        const auto motion = sending ? pace.sending(at(now)) : pace.receiving(at(now));
        if (!motion)
            continue;
        if (motion->belowFloorSoFar(at(now)))
            return {now, true};
        if (motion->belowFloor(at(now)))
            return {now, false};
    }
    return {};
}

} // namespace

// A flow at the floor is never read below it in pieces up to a second apart and none further apart than one before
// it, for a silence counts where it is longer than that. Above the floor by m times, even pieces may be up to 3 - 2/m
// seconds apart (two at twice the floor), however they fall against the window: what it holds since its start then
// covers the silence that counts.
TEST(Pace, AFlowAtTheFloorOrAboveIsNeverBelowItInPiecesUpToASecondApartAndOneThatFallsBehindIsSoon)
{
    constexpr std::size_t header = 12;
    const struct {
        const char* what;
        std::vector<Piece> pieces;
        Verdict expected;
        int until = 20'000;
        std::optional<std::pair<int, int>> held = {}; ///< The time that it waits for room, when receiving
    } cases[] = {
        {"2 KB a second in pieces a second apart, half a second out of step with the grace",
         std::vector<Piece>{{0, header}} + every(1000, 2000, 500, 20'000, header),
         {}},
        {"1 KB a second, the floor itself, in pieces a second apart",
         std::vector<Piece>{{0, header}} + every(1000, 1000, 500, 20'000, header),
         {}},
        {"1 KB a second, the floor itself, in pieces a tenth of a second apart and out of step with the readings",
         std::vector<Piece>{{0, header}} + every(100, 100, 20, 20'000, header),
         {}},
        {"1 KB a second in pieces a second apart, in step with the window and the grace",
         std::vector<Piece>{{0, header}} + every(1000, 1000, 1000, 20'000, header),
         {}},
        {"1 KB a second in pieces a second and half a second apart by turns",
         [] {
             std::vector<Piece> pieces{{0, header}};
             for (int at = 1000; at <= 20'000; at += 1500) {
                 pieces.push_back({at, pieces.back().bytes + 1000});
                 pieces.push_back({at + 500, pieces.back().bytes + 500});
             }
             return pieces;
         }(),
         {}},
        {"1.2 KB a second in pieces a second apart that the network splits in two",
         [] {
             std::vector<Piece> pieces{{0, header}};
             for (int at = 500; at <= 20'000; at += 1000) {
                 pieces.push_back({at, pieces.back().bytes + 868});
                 pieces.push_back({at + 3, pieces.back().bytes + 332});
             }
             return pieces;
         }(),
         {}},
        {"2 KB a second in pieces two seconds apart",
         std::vector<Piece>{{0, header}} + every(2000, 4000, 1000, 20'000, header),
         {}},
        {"2 KB a second in pieces two seconds apart, the widest for it, one just after the window's start and the next "
         "just after the grace",
         std::vector<Piece>{{0, header}} + every(2000, 4000, 50, 20'000, header),
         {}},
        {"a file taken 1 MB at a time every 10 seconds", every(10'000, 1'000'000, 0, 20'000), {}, 29'990},
        {"2 KB a second with a wait for room of 5 seconds between its pieces",
         std::vector<Piece>{{0, header}} + every(1000, 2000, 500, 2500, header) +
             every(1000, 2000, 8500, 25'000, header + 3 * 2000),
         {},
         25'000,
         std::pair{3200, 8200}},
        {"a header alone, once its first second is over", {{0, header}}, {1000, true}},
        {"700 bytes a second, once it has not kept the pace so far", every(1000, 700, 0, 20'000), {3000, true}},
        {"1 KB a second in pieces half a second apart, once one comes further apart than those before",
         std::vector<Piece>{{0, header}} + every(500, 500, 500, 5000, header) +
             every(600, 600, 5600, 20'000, header + 10 * 500),
         {5520, true}},
        {"2 KB a second in pieces four seconds apart, once its silence over a second outweighs the window's bytes",
         std::vector<Piece>{{0, header}} + every(4000, 8000, 1000, 20'000, header),
         {12'010, false}},
        {"a megabyte in its first second and then 100 bytes a second, once the grace is over",
         std::vector<Piece>{{0, 500'000}, {900, 1'000'000}} + every(1000, 100, 2000, 20'000, 1'000'000),
         {10'010, false}},
        {"a burst that fills the buffers and then nothing, once the grace is over",
         every(1, 16'000, 0, 15),
         {10'010, false}},
        {"2 KB a second that stops after the grace, once the window's bytes no longer cover the silence",
         std::vector<Piece>{{0, header}} + every(1000, 2000, 500, 11'500, header),
         {17'010, false}},
    };
    for (const auto& test : cases)
        for (const bool sending : {false, true}) {
            if (sending && test.held)
                continue; // a reply does not wait for room to be sent
            SCOPED_TRACE(std::string{test.what} + (sending ? ", sent" : ", received"));
            const Verdict verdict = sweep(test.pieces, sending, test.until, test.held);
            EXPECT_EQ(verdict.from, test.expected.from);
            EXPECT_EQ(verdict.soFar, test.expected.soFar);
        }
}
