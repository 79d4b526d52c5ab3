/*
 * Drives one client connection by running its event loop inside the caller's own calls; only a
 * host look-up gets a thread of its own. An attempt goes from look-up through connecting and
 * handshake to a read that is renewed after each message. The steps are callbacks that run while
 * `refresh`, `workUntil` or `exchange` turns the loop, so the state they share needs no lock.
 * Failures of the connection meet in `close`, which keeps the first reason for later calls to
 * report.
 */
#include "platform/tovnet/tcp_client.h"

#include "platform/system/failure.h"
#include "platform/system/memory.h"
#include "platform/tovnet/internal/channel.h"

#include <netdb.h>

#include <algorithm>
#include <deque>
#include <future>
#include <thread>

namespace libtov::tovnet::tcp {
namespace {

using Clock = std::chrono::steady_clock;
using Busy = std::function<bool()>;

constexpr std::chrono::milliseconds busyInterval{10};
constexpr char notConnected[] = "Not connected to server";

Clock::time_point secondsFromNow(long seconds)
{
    // Negative times become zero. The upper bound keeps the sum in range: about 2.1e9 seconds are
    // 2.1e18 ns, while a signed 64-bit count ends near 9.2e18.
    return Clock::now() + std::chrono::seconds{std::clamp<long>(seconds, 0, INT32_MAX)};
}

std::deque<in_addr> addressesOf(const std::string& host)
{
    // Asking for IPv4 alone makes the cast to `sockaddr_in` below valid, and naming the socket
    // type keeps an address from coming back once per type.
    const addrinfo wanted{.ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
    addrinfo* first = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &wanted, &first) != 0)
        return {};
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner{first, freeaddrinfo};
    std::deque<in_addr> addresses;
    for (const addrinfo* entry = first; entry; entry = entry->ai_next)
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
    return addresses;
}

/// A look-up cannot be cancelled, so it gets a thread for which nobody has to wait.
std::future<std::deque<in_addr>> startLookUp(const std::string& host)
{
    // The host is captured by value because the thread may outlive the link. A packaged task's
    // future, unlike that of `std::async`, does not block when it is destroyed.
    std::packaged_task lookUp{[host] { return addressesOf(host); }};
    auto addresses = lookUp.get_future();
    std::thread{std::move(lookUp)}.detach();
    return addresses;
}

} // namespace

/// One attempt to connect and the connection that comes of it. Whoever waits shares its ownership, since `busy` may
/// make the client drop it.
class client::Link {
public:
    enum class State { connecting, connected, closed };

    Link(const client_params& params, TlsContext tls, std::shared_ptr<TrafficCounter> traffic)
        : params{params}, tls{std::move(tls)}, traffic{std::move(traffic)}, connectDeadline{
                                                                                secondsFromNow(params.timeout_seconds)}
    {
        // A numeric address needs no look-up. If the attempt fails right here, the link is born
        // closed and the reason comes out through `stands`.
        if (const auto ip = parseIp(params.address))
            tryAddresses({*ip});
        else
            lookUp = startLookUp(params.address);
    }

    /// Does what can be done without waiting.
    State refresh()
    {
        while (state != State::closed && loop.pollOne()) {
        }
        // Comes after the loop's events, so that a connection which is already complete is not
        // declared timed out.
        watchAttempt();
        return state;
    }

    bool stands(std::string& error)
    {
        return refresh() == State::connected ||
               fail(error, state == State::closed ? closeReason : "Still connecting to server");
    }

    bool usesTls() const { return tls != nullptr; }

    void awaitConnection(const Busy& busy)
    {
        // The deadline and the look-up's result do not arrive as loop events, so `refresh` has to
        // check them after each interval.
        while (!workUntil([&] { return state != State::connecting; })) {
            refresh();
            if (busy)
                busy();
        }
    }

    bool exchange(const std::string& data, std::string& received, long seconds, const Busy& busy, std::string& error)
    {
        // Must come before `ending` exists: a nested call from `busy` would otherwise clear the
        // outer request's state on its way out.
        if (exchanging)
            return fail(error, "Another request is still waiting for its reply");
        if (data.size() > longestPayload)
            return fail(error, "The message is too large");
        if (!stands(error))
            return false;

        // Unlike a plain flag, this is also cleared when `busy` throws.
        const std::unique_ptr<Link, void (*)(Link*)> ending{this, [](Link* link) { link->endExchange(); }};
        beginExchange(data);
        if (params.request_sent) {
            // A short request goes out within the write; only its completion is left to run.
            while (writing && loop.pollOne()) {
            }
            if (!writing && state != State::closed)
                params.request_sent();
        }
        const auto deadline = secondsFromNow(seconds);
        // The reply may be seen before the write's completion has run. Stopping then would leave
        // `writing` set, and `endExchange` would close a good connection. With 0 seconds, one
        // interval of up to 10 ms is still worked.
        while (!workUntil([&] { return (reply && !writing) || state == State::closed; }) && Clock::now() < deadline)
            if (busy)
                busy();
        refresh(); // What has arrived counts, even if this thread was kept from looking in time.
        // Looks at the reply and not at the state, so a reply that came just before the server
        // closed still counts.
        if (!reply)
            return fail(error, state == State::closed ? closeReason : "Timed out waiting for the server's reply");
        received = std::move(*reply);
        return true;
    }

    void close(const std::string& reason)
    {
        if (state == State::closed)
            return;
        // Reads the old state, so it must precede the change below. A time-out while connecting
        // reads "Cannot connect to host:80: Timed out"; a standing connection gives the bare
        // reason.
        closeReason = state == State::connected
                          ? reason
                          : "Cannot connect to " + params.address + ':' + std::to_string(params.port) + ": " + reason;
        state = State::closed;
        if (channel)
            channel->shutDown();
    }

private:
    /// Works for one interval at most. False if the condition does not hold by then.
    bool workUntil(const std::function<bool()>& condition)
    {
        // The condition is tested before each single event, so one that holds already costs no
        // wait and no event is run beyond it.
        const auto end = Clock::now() + busyInterval;
        while (!condition())
            if (!loop.runOne(end))
                return false;
        return true;
    }

    // Turns a step into a completion callback: an error closes the link and the step is skipped.
    Channel::Done then(void (Link::*step)())
    {
        return [this, step](const std::string& error) {
            if (!error.empty())
                return close(error);
            (this->*step)();
        };
    }

    void watchAttempt()
    {
        if (state != State::connecting)
            return;
        // One deadline covers look-up, all addresses and the handshake. `get` leaves the future
        // invalid, so its result is taken once.
        if (Clock::now() >= connectDeadline)
            close("Timed out");
        else if (lookUp.valid() && lookUp.wait_for(Clock::duration::zero()) == std::future_status::ready)
            tryAddresses(lookUp.get());
    }

    // Tries one address and, if connecting fails, the rest in order; the last one's error is
    // reported. A failed handshake closes the link without trying another. The list is taken by
    // value, since `emplace` destroys the previous attempt's channel.
    void tryAddresses(std::deque<in_addr> addresses)
    {
        if (addresses.empty())
            return close("Host not found");
        FileDescriptor socket = openSocket(SOCK_STREAM);
        if (!socket)
            return close(errnoText());
        const sockaddr_in target = socketAddress(addresses.front(), params.port);
        addresses.pop_front();
        try {
            channel.emplace(loop, std::move(socket), tls, params.identification, *traffic);
        } catch (const std::exception& failure) {
            return close(failure.what());
        }
        channel->connect(target, [this, addresses](const std::string& error) {
            if (error.empty())
                channel->handshake(Channel::Role::client, then(&Link::establish));
            else if (addresses.empty())
                close(error);
            else
                tryAddresses(addresses);
        });
    }

    void establish()
    {
        state = State::connected;
        readMessage();
    }

    /// A read is always pending: that is how a closed connection is noticed between requests.
    void readMessage() { channel->read(incoming, then(&Link::takeMessage)); }

    void takeMessage()
    {
        Message message = std::move(incoming);
        // If request 4 timed out and its reply arrives while 5 waits, the numbers differ and it is
        // dropped.
        if (exchanging && message.number == lastRequest)
            reply = std::move(message.payload);
        readMessage();
    }

    void beginExchange(const std::string& data)
    {
        exchanging = writing = true;
        // Numbers start at 1 and may wrap, as they are only compared for equality.
        channel->write({++lastRequest, data}, then(&Link::requestSent));
    }

    void requestSent() { writing = false; }

    void endExchange()
    {
        exchanging = false;
        reply.reset();
        // Nothing can follow half a message, and the rest must not arrive after its failure has been reported.
        if (writing)
            close("Timed out sending a request");
    }

    const client_params params;
    const TlsContext tls;
    const std::shared_ptr<TrafficCounter> traffic;
    const Clock::time_point connectDeadline;
    std::future<std::deque<in_addr>> lookUp;

    State state = State::connecting;
    std::string closeReason;
    std::uint32_t lastRequest = 0;
    bool exchanging = false;
    bool writing = false;
    Message incoming;
    std::optional<std::string> reply;

    EventLoop loop; ///< Never run once the link is closed.
    // Empty during a look-up. Declared after the loop that it is given, so it is destroyed first.
    std::optional<Channel> channel;
};

client::client() : counter{std::make_shared<TrafficCounter>()} {}

client::~client()
{
    disconnect();
}

bool client::connect(const client_params& params, std::string& error)
{
    // Comes first, so even a call that then fails has ended the earlier connection.
    disconnect();
    if (params.address.empty())
        return fail(error, "No server address given");
    returnLargeBlocksWhenFreed(); // a large reply, and what it is read into, go back once they are read
    TlsContext tls;
    if (params.use_ssl && !makeClientContext(params.ca_cert_path, tls, error))
        return false;
    // The counter is shared, so its totals outlast each link.
    link = std::make_shared<Link>(params, std::move(tls), counter);
    return true;
}

bool client::connecting()
{
    return link && link->refresh() == Link::State::connecting;
}

void client::wait_for_connection(const Busy& busy)
{
    // The local copy keeps the link alive if `busy` disconnects or destroys the client; the wait
    // then sees it closed and returns.
    if (const auto held = link)
        held->awaitConnection(busy);
}

bool client::connected(std::string& error)
{
    return link ? link->stands(error) : fail(error, notConnected);
}

bool client::encrypted()
{
    return link && link->refresh() == Link::State::connected && link->usesTls();
}

void client::disconnect()
{
    if (const auto dropped = std::exchange(link, nullptr))
        dropped->close(notConnected);
}

bool client::send_data(const std::string& data, std::string& received, long timeout_seconds, const Busy& busy,
                       std::string& error)
{
    const auto held = link;
    return held ? held->exchange(data, received, timeout_seconds, busy, error) : fail(error, notConnected);
}

void client::traffic(network_traffic& traffic) const
{
    traffic = counter->read();
}

} // namespace libtov::tovnet::tcp
