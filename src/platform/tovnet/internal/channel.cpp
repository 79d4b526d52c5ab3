#include "platform/tovnet/internal/channel.h"

#include "platform/tovnet/internal/wire_counts.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/endian/arithmetic.hpp>

#include <algorithm>
#include <array>

namespace asio = boost::asio;
using boost::system::error_code;

namespace libtov::tovnet {
namespace {

struct Header {
    boost::endian::big_uint32_t identification;
    boost::endian::big_uint32_t number;
    boost::endian::big_uint32_t length;
};
static_assert(sizeof(Header) == 12);

constexpr std::size_t firstPieceSize = 64 * 1024;

/// How often a message that waits for room asks again.
constexpr std::chrono::milliseconds roomRetry{20};

/// What a message read without being kept keeps of its start, for the answer to tell what kind it was.
constexpr std::size_t unkeptHead = 64;

/// The most that the secure layer puts under one seal.
constexpr std::size_t sealedPieceSize = 16 * 1024;

std::string errorText(const error_code& code)
{
    if (code == asio::error::eof || code == asio::ssl::error::stream_truncated ||
        code == asio::error::connection_reset || code == asio::error::broken_pipe)
        return "The connection was closed";
    return code ? code.message() : "";
}

} // namespace

class Channel::Stream {
public:
    Stream(EventLoop& loop, FileDescriptor opened, const TlsContext& context, std::uint32_t identification,
           TrafficCounter& traffic, MessageBudget* budget, Pace* pace, std::string party)
        : descriptor{opened.get()}, loop{loop}, socket{loop.context()}, identification{identification},
          traffic{traffic}, share{budget, std::move(party)}, pace{pace}, roomTimer{loop.context()}
    {
        tuneConnection(descriptor);
        socket.assign(asio::ip::tcp::v4(), descriptor);
        opened.release();
        if (context) {
            SSL_CTX_up_ref(context.get()); // Asio's wrapper gives up a reference when it goes.
            asio::ssl::context wrapper{context.get()};
            tls.emplace(socket, wrapper);
        }
    }

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void connect(const sockaddr_in& address, Done done)
    {
        socket.async_connect({asio::ip::address_v4{ntohl(address.sin_addr.s_addr)}, ntohs(address.sin_port)},
                             [done = std::move(done)](const error_code& code) { done(errorText(code)); });
    }

    void handshake(Role role, Done done)
    {
        if (!tls)
            return loop.post([done = std::move(done)] { done(""); });
        tls->async_handshake(role == Role::client ? tls->client : tls->server,
                             [this, done = std::move(done)](const error_code& code) { done(handshakeError(code)); });
    }

    void read(Message& message, Done done)
    {
        message = {};
        share.resize(0);
        if (pace)
            if (const auto read = readSoFar(descriptor))
                pace->awaitMessage(*read);
        const auto header = [this, &message](Done done) {
            if (incoming.identification != identification)
                return done("The other side does not speak this protocol");
            if (incoming.length > longestPayload)
                return done("The message is too large");
            message.number = incoming.number;
            // One that no room could ever take is answered as one that found none: its sender broke no rule.
            fits = share.couldHold(incoming.length);
            readPayload(message, std::move(done));
        };
        // It is under way from its first byte, which its header's reading tells the pace at once.
        receive(asio::buffer(&incoming, sizeof incoming), std::move(done), header, true);
    }

    void write(Message message, Done done)
    {
        if (message.payload.size() > longestPayload)
            return loop.post([done = std::move(done)] { done("The message is too large"); });
        outgoing = {identification, message.number, static_cast<std::uint32_t>(message.payload.size())};
        traffic.add({.out = sizeof outgoing + message.payload.size()});
        if (pace)
            if (const auto at = Pace::Clock::now(); const auto counts = wireCounts(descriptor)) {
                pace->sample(*counts, at);
                pace->replyBegins(counts->acked, at);
            }
        // The secure layer seals and sends each buffer by itself, and the other side would wake up for the header
        // alone. So a message that fits under one seal goes out as one buffer.
        const bool oneBuffer = tls && sizeof outgoing + message.payload.size() <= sealedPieceSize;
        if (oneBuffer) {
            outgoingPayload.reserve(sizeof outgoing + message.payload.size());
            outgoingPayload.assign(reinterpret_cast<const char*>(&outgoing), sizeof outgoing);
            outgoingPayload += message.payload;
        } else {
            outgoingPayload = std::move(message.payload);
        }
        const std::array<asio::const_buffer, 2> buffers{
            oneBuffer ? asio::const_buffer{} : asio::buffer(&outgoing, sizeof outgoing), asio::buffer(outgoingPayload)};
        Transferred sent = [this, done = std::move(done)](const error_code& code, std::size_t) {
            std::string{}.swap(outgoingPayload); // An idle connection keeps no buffer.
            if (pace)
                written(!code);
            done(errorText(code));
        };
        if (tls)
            asio::async_write(*tls, buffers, std::move(sent));
        else
            asio::async_write(socket, buffers, std::move(sent));
    }

    bool holdsRoom() const { return share.bytes() > MessageBudget::uncountedBytes; }
    std::size_t roomHeld() const { return share.bytes(); }

    void shutDown()
    {
        shut = true;
        ::shutdown(descriptor, SHUT_RDWR);
    }

    const int descriptor;

private:
    using Transferred = std::function<void(const error_code&, std::size_t)>;

    /// Tells the pace what the system has counted on the connection.
    void sample()
    {
        const auto at = Pace::Clock::now();
        if (const auto counts = wireCounts(descriptor))
            pace->sample(*counts, at);
    }

    /// The reply is in the system's buffers, or will never go. It has gone once the client has acknowledged all of
    /// it, which it may have done by now.
    void written(bool whole)
    {
        const auto ackedOnceGone = whole ? ackedOnceAllHasGone(descriptor) : std::nullopt;
        if (!ackedOnceGone)
            return pace->replyDropped();
        pace->replyWritten(*ackedOnceGone);
        sample();
    }

    /// Fills the buffer and goes on with `next`, or ends with the failure. Told that the buffer `begins` a message,
    /// it samples the connection for the pace as soon as bytes come.
    void receive(asio::mutable_buffer buffer, Done done, std::function<void(Done)> next, bool begins = false)
    {
        const bool sampling = pace && begins;
        Transferred received = [this, sampling, done = std::move(done),
                                next = std::move(next)](const error_code& code, std::size_t size) mutable {
            traffic.add({.in = size});
            if (sampling && size > 0)
                sample();
            if (code)
                return done(errorText(code));
            next(std::move(done));
        };
        // Asked after each piece of a buffer but the last, which the completion sees.
        const auto moving = [this, sampling](const error_code& code, std::size_t bytes) {
            if (sampling && bytes > 0)
                sample();
            return asio::transfer_all()(code, bytes);
        };
        if (tls)
            asio::async_read(*tls, buffer, moving, std::move(received));
        else
            asio::async_read(socket, buffer, moving, std::move(received));
    }

    /// The announced length is only a claim, so the buffer doubles as it really fills.
    void readPayload(Message& message, Done done)
    {
        std::string& payload = message.payload;
        const std::size_t filled = payload.size();
        if (filled == incoming.length) {
            // It holds its share until the next message comes, so that what waits for its turn counts too.
            if (pace)
                pace->receivedWhole();
            return done("");
        }
        if (!fits && filled > 0) // the first bytes tell what kind of message it was
            return skipPayload(message, std::move(done));
        const std::size_t size = std::min<std::size_t>(incoming.length, std::max(firstPieceSize, 2 * filled));
        if (!share.resize(size))
            return waitForRoom(message, size, Clock::now() + roomWait, std::move(done));
        readInto(message, size, std::move(done));
    }

    /// Room has been found for the payload to grow to `size`.
    void readInto(Message& message, std::size_t size, Done done)
    {
        const std::size_t filled = message.payload.size();
        message.payload.resize(size);
        receive(asio::buffer(message.payload) + filled, std::move(done),
                [this, &message](Done done) { readPayload(message, std::move(done)); });
    }

    using Clock = std::chrono::steady_clock;

    /// Reads nothing more until the budget has room for the message to grow to `size`, or until `until`; then it
    /// reads the rest without keeping it.
    void waitForRoom(Message& message, std::size_t size, Clock::time_point until, Done done)
    {
        if (pace && !waiting) {
            sample(); // so that what came before the wait is counted as it came
            pace->waitForRoom();
        }
        waiting = true;
        if (shut)
            return stopWaiting(), done("The connection was closed");
        if (share.resize(size)) {
            stopWaiting();
            return readInto(message, size, std::move(done));
        }
        if (Clock::now() >= until) {
            stopWaiting();
            return skipPayload(message, std::move(done));
        }
        roomTimer.expires_after(roomRetry);
        roomTimer.async_wait([this, &message, size, until, done = std::move(done)](const error_code&) mutable {
            waitForRoom(message, size, until, std::move(done));
        });
    }

    void stopWaiting()
    {
        if (pace && waiting)
            pace->roomFound();
        waiting = false;
    }

    /// Reads the rest of a message into a small buffer that each piece overwrites, and gives back its room.
    void skipPayload(Message& message, Done done)
    {
        if (!message.unkept) {
            skipped = message.payload.size();
            message.payload.resize(std::min(skipped, unkeptHead));
            message.payload.shrink_to_fit();
            message.unkept = true;
            share.resize(0);
            if (pace)
                pace->readUnkept();
        }
        if (skipped == incoming.length) {
            if (pace)
                pace->receivedWhole();
            return done("");
        }
        skipBuffer.resize(firstPieceSize);
        const std::size_t piece = std::min<std::size_t>(incoming.length - skipped, skipBuffer.size());
        skipped += piece;
        receive(asio::buffer(skipBuffer.data(), piece), std::move(done), [this, &message](Done done) {
            if (skipped == incoming.length)
                std::string{}.swap(skipBuffer);
            skipPayload(message, std::move(done));
        });
    }

    std::string handshakeError(const error_code& code)
    {
        if (!code)
            return "";
        if (const long verdict = SSL_get_verify_result(tls->native_handle()); verdict != X509_V_OK)
            return std::string{"The server's certificate is not trusted: "} + X509_verify_cert_error_string(verdict);
        return "TLS handshake failed: " + errorText(code);
    }

    EventLoop& loop;
    asio::ip::tcp::socket socket;
    std::optional<asio::ssl::stream<asio::ip::tcp::socket&>> tls;
    const std::uint32_t identification;
    TrafficCounter& traffic;
    MessageBudget::Share share; ///< Of the message being received
    Pace* const pace;
    asio::steady_timer roomTimer;
    bool waiting = false; ///< For room
    bool fits = true;     ///< The message being read could have room
    std::atomic<bool> shut = false;
    std::size_t skipped = 0; ///< Of an unkept message's payload, read or asked for
    std::string skipBuffer;
    Header incoming{};
    Header outgoing{};
    std::string outgoingPayload;
};

Channel::Channel(EventLoop& loop, FileDescriptor socket, const TlsContext& tls, std::uint32_t identification,
                 TrafficCounter& traffic, MessageBudget* budget, Pace* pace, std::string party)
    : stream{std::make_unique<Stream>(loop, std::move(socket), tls, identification, traffic, budget, pace,
                                      std::move(party))}
{
}

Channel::~Channel() = default;

void Channel::connect(const sockaddr_in& address, Done done)
{
    stream->connect(address, std::move(done));
}

void Channel::handshake(Role role, Done done)
{
    stream->handshake(role, std::move(done));
}

void Channel::read(Message& message, Done done)
{
    stream->read(message, std::move(done));
}

void Channel::write(Message message, Done done)
{
    stream->write(std::move(message), std::move(done));
}

void Channel::shutDown()
{
    // Messages state their length, so one that is cut off shows without TLS's closing exchange, which could stall.
    stream->shutDown();
}

bool Channel::holdsRoom() const
{
    return stream->holdsRoom();
}

std::size_t Channel::roomHeld() const
{
    return stream->roomHeld();
}

int Channel::descriptor() const
{
    return stream->descriptor;
}

} // namespace libtov::tovnet
