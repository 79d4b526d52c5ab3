#pragma once

#include "platform/tovnet/internal/event_loop.h"
#include "platform/tovnet/internal/message_budget.h"
#include "platform/tovnet/internal/pace.h"
#include "platform/tovnet/internal/sockets.h"
#include "platform/tovnet/internal/tls.h"
#include "platform/tovnet/internal/traffic_counter.h"

namespace libtov::tovnet {

constexpr std::size_t longestPayload = 256 * 1024 * 1024;

struct Message {
    std::uint32_t number = 0; ///< A reply repeats its request's.
    std::string payload;
    /// Read to its end without being kept, for want of room: the payload holds only its first bytes.
    bool unkept = false;
};

/// Carries whole messages over one connection, plain or TLS, for the client and the server alike. On the wire a
/// message is three big-endian 32-bit numbers (identification, number, length of the payload) and the payload.
///
/// An operation returns at once and ends by calling `done` from the event loop, with an empty text on success. The
/// channel must live until then. A read and a write may overlap only if the loop has a single thread.
class Channel {
public:
    using Done = std::function<void(const std::string& error)>;
    enum class Role { client, server };

    /// Throws when the system has no room for another connection. With a budget, a message being read holds its
    /// share of it, in the name of the party, until the next read. One that finds no room waits for it as long as
    /// `roomWait`, reading nothing meanwhile, and is then read to its end without being kept; so, at once, is one
    /// longer than the budget could ever hold. With a pace, the channel marks there where its messages begin and end,
    /// by what the system has counted on the connection then; the roster samples their motion in between.
    Channel(EventLoop& loop, FileDescriptor socket, const TlsContext& tls, std::uint32_t identification,
            TrafficCounter& traffic, MessageBudget* budget = nullptr, Pace* pace = nullptr, std::string party = {});
    ~Channel();

    void connect(const sockaddr_in& address, Done done);

    /// A plain channel has nothing to do here, and succeeds.
    void handshake(Role role, Done done);

    /// `message` must live until `done`.
    void read(Message& message, Done done);
    void write(Message message, Done done);

    /// Makes pending and later operations fail. Any thread may call it.
    void shutDown();

    /// Whether the message being read holds any of the budget. Any thread may ask.
    bool holdsRoom() const;
    /// How many bytes of the budget the message being read holds, its uncounted first ones included. Any thread may
    /// ask.
    std::size_t roomHeld() const;

    static constexpr std::chrono::milliseconds roomWait{10'000};

    int descriptor() const;

private:
    class Stream;

    std::unique_ptr<Stream> stream;
};

} // namespace libtov::tovnet
