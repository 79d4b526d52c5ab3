#include "platform/system/file_descriptor.h"
#include "platform/system/message_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;
using Sending = MessageSocket::Sending;

/// Far more than a socket's buffers hold, so that the sender must wait for the other end. Each byte tells where it
/// lies, so that a part sent out of place shows.
const std::string message = [] {
    std::string bytes(4 * 1024 * 1024, '\0');
    for (std::size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = static_cast<char>('a' + at % 251);
    return bytes;
}();

constexpr auto stall = 500ms;

TEST(MessageSocket, AWatchedSendGivesUpOnlyOnAnEndThatTakesNothingForAWhileOrWhenAskedTo)
{
    std::string taken; ///< What an end that takes it all has read
    struct Case {
        const char* name;
        std::function<void(int peer)> peer; ///< What the other end does, on a thread of its own
        bool goOn;
        Sending outcome;
    };
    const Case cases[] = {
        {"takes nothing", [](int) {}, true, Sending::stalled},
        {"has gone", [](int peer) { ::close(peer); }, true, Sending::closed},
        {"takes nothing, and the send is stopped", [](int) {}, false, Sending::stopped},
        // Slower than the whole stall for the whole message, but never for that long without taking something.
        {"takes a little at a time",
         [&taken](int peer) {
             std::string piece(128 * 1024, '\0');
             while (taken.size() < 8 + message.size()) {
                 std::this_thread::sleep_for(50ms);
                 if (const ssize_t got = ::read(peer, piece.data(), piece.size()); got > 0)
                     taken.append(piece, 0, static_cast<std::size_t>(got));
             }
         },
         true, Sending::sent},
    };
    for (const Case& tried : cases) {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        FileDescriptor ours{ends[0]}, theirs{ends[1]};
        MessageSocket socket{ours.get(), message.size()};
        const int peer = tried.outcome == Sending::closed ? theirs.release() : theirs.get();
        std::thread other{tried.peer, peer};
        if (tried.outcome == Sending::closed)
            other.join();

        const auto start = Clock::now();
        // In parts that the socket's writes split anywhere, an empty one among them.
        const std::string_view whole{message};
        const Sending outcome =
            socket.send({whole.substr(0, 1000), {}, whole.substr(1000)}, stall, 50ms, [&] { return tried.goOn; });
        const auto took = Clock::now() - start;
        if (other.joinable())
            other.join();
        EXPECT_EQ(outcome, tried.outcome) << tried.name;
        if (outcome == Sending::sent) {
            ASSERT_EQ(taken.size(), 8 + message.size()) << tried.name;
            EXPECT_EQ(taken.substr(0, 8), std::string("\x00\x00\x40\x00\x00\x00\x00\x00", 8)) << tried.name;
            EXPECT_TRUE(taken.substr(8) == message) << tried.name; // not printed: 4 MB
        }
        if (outcome == Sending::stalled || outcome == Sending::sent) {
            EXPECT_GE(took, stall) << tried.name;
        } else {
            EXPECT_LT(took, stall) << tried.name;
        }
    }
}

TEST(MessageSocket, AMessageLongerThanTheReceiversBoundIsRefusedAsItsLengthComes)
{
    struct Case {
        const char* name;
        std::uint64_t announced;
        std::size_t bound;
        MessageSocket::Outcome outcome;
    };
    // Only the first bytes of each message are sent: one refused is refused without waiting for the rest.
    const Case cases[] = {
        {"far longer than the bound", 512 * 1024, 1024, MessageSocket::Outcome::closed},
        {"a byte longer than the bound", 1025, 1024, MessageSocket::Outcome::closed},
        {"longer than the socket's own bound", 1024 * 1024 + 1, SIZE_MAX, MessageSocket::Outcome::closed},
        {"as long as the bound", 1024, 1024, MessageSocket::Outcome::timedOut},
    };
    for (const Case& tried : cases) {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        FileDescriptor ours{ends[0]}, theirs{ends[1]};
        MessageSocket socket{ours.get(), 1024 * 1024};
        char start[8 + 16]{};
        for (int byte = 0; byte < 8; ++byte)
            start[byte] = static_cast<char>(tried.announced >> (8 * byte));
        ASSERT_EQ(::write(theirs.get(), start, sizeof start), static_cast<ssize_t>(sizeof start));

        std::string received;
        EXPECT_EQ(socket.receive(received, Clock::now() + 200ms, tried.bound), tried.outcome) << tried.name;
        if (tried.outcome == MessageSocket::Outcome::timedOut) {
            // What has come is kept, and the rest makes the message whole.
            const std::string rest(tried.announced - 16, 'x');
            ASSERT_EQ(::write(theirs.get(), rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
            ASSERT_EQ(socket.receive(received, Clock::now() + 1s, tried.bound), MessageSocket::Outcome::received);
            EXPECT_EQ(received, std::string(16, '\0') + rest) << tried.name;
        }
    }
}

} // namespace
