#include "platform/tovnet/tcp_server.h"

#include "platform/system/dates.h"
#include "platform/system/failure.h"
#include "platform/system/memory.h"
#include "platform/system/text.h"
#include "platform/tovnet/internal/channel.h"
#include "platform/tovnet/internal/handler_gate.h"

#include <boost/asio/steady_timer.hpp>
#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

namespace libtov::tovnet::tcp {
namespace {

/// Threads that no handler can occupy.
constexpr int networkThreads = 2;

constexpr std::chrono::milliseconds acceptRetryPause{100};

void logEvent(server& owner, const std::string& event)
{
    owner.log(toNarrow(logTimeStampText()), event);
}

/// What other threads may see of a connection.
struct Peer {
    Peer(EventLoop& loop, FileDescriptor socket, const TlsContext& tls, std::uint32_t identification,
         std::string address, TrafficCounter& total, ReceiveBudget& budget)
        : address{std::move(address)}, traffic{&total}, channel{loop,           std::move(socket), tls,
                                                                identification, traffic,           &budget}
    {
    }

    void close()
    {
        closed = true;
        channel.shutDown();
    }

    const std::string address;
    TrafficCounter traffic;
    Channel channel;
    std::atomic<bool> established = false;
    std::atomic<bool> closed = false;
};

/// The open connections. One leaves before its socket is closed, so the sockets are safe to use under the lock.
class Roster {
public:
    void add(Peer& peer)
    {
        const std::lock_guard lock{mutex};
        peers.push_back(&peer);
    }

    void remove(Peer& peer)
    {
        const std::lock_guard lock{mutex};
        std::erase(peers, &peer);
    }

    std::size_t count() const
    {
        const std::lock_guard lock{mutex};
        return peers.size();
    }

    /// Without an address, closes them all.
    void close(const std::optional<std::string>& address = {})
    {
        const std::lock_guard lock{mutex};
        for (Peer* peer : peers)
            if (!address || peer->address == *address)
                peer->close();
    }

    /// Asks the system who has hung up. A connection finds out only at its next read, and a user who comes straight
    /// back must not meet their own ghost.
    std::vector<server::client_info> clients() const
    {
        const std::lock_guard lock{mutex};
        std::vector<pollfd> sockets;
        for (const Peer* peer : peers)
            sockets.push_back({.fd = peer->channel.descriptor(), .events = POLLRDHUP});
        ::poll(sockets.data(), sockets.size(), 0);

        std::vector<server::client_info> connected;
        for (std::size_t index = 0; index < peers.size(); ++index)
            if (peers[index]->established && !sockets[index].revents)
                connected.push_back({peers[index]->address, peers[index]->traffic.read()});
        return connected;
    }

    TrafficCounter traffic;

private:
    mutable std::mutex mutex;
    std::vector<Peer*> peers;
};

/// What the connections share from one start to the next stop.
struct Service {
    Service(server& owner, Roster& roster, TlsContext tls, const server::server_params& params)
        : owner{owner}, roster{roster}, tls{std::move(tls)}, identification{params.identification},
          connectionLimit{static_cast<std::size_t>(std::max(params.connection_limit, 1))},
          firstMessageTime{params.first_message_time}, budget{params.receive_budget}
    {
    }

    server& owner;
    Roster& roster;
    TlsContext tls;
    std::uint32_t identification;
    std::size_t connectionLimit;
    std::chrono::milliseconds firstMessageTime;
    ReceiveBudget budget;
    EventLoop loop{};
    HandlerGate gate{loop, server::max_handlers};
};

/// Reads a request, has it answered, writes the reply, and so on. Only one step is ever under way, so no lock is
/// needed, and that step owns the connection.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Service& service, FileDescriptor socket, std::string address)
        : service{service}, peer{service.loop,       std::move(socket),      service.tls,   service.identification,
                                 std::move(address), service.roster.traffic, service.budget},
          firstMessageDeadline{service.loop.context()}
    {
        service.roster.add(peer);
    }

    ~Connection() { service.roster.remove(peer); }

    void start()
    {
        // Until a client has sent its first message, it holds a connection without having proved anything.
        firstMessageDeadline.expires_after(service.firstMessageTime);
        firstMessageDeadline.async_wait([weak = weak_from_this()](const boost::system::error_code& cancelled) {
            if (const auto self = weak.lock(); self && !cancelled) {
                self->tooSlow = true;
                self->peer.close();
            }
        });
        peer.channel.handshake(Channel::Role::server, then(&Connection::welcome));
    }

private:
    Channel::Done then(void (Connection::*step)())
    {
        return [self = shared_from_this(), step](const std::string& error) {
            if (!error.empty())
                return self->end(error);
            (*self.*step)();
        };
    }

    void welcome()
    {
        peer.established = true;
        logEvent(service.owner, peer.address + " connected");
        readRequest();
    }

    void readRequest() { peer.channel.read(request, then(&Connection::queueRequest)); }

    void queueRequest()
    {
        if (!tooSlow)
            firstMessageDeadline.cancel();
        service.gate.submit([self = shared_from_this()] { self->answer(); });
    }

    void answer()
    {
        if (peer.closed)
            return end({});
        try {
            Message taken = std::move(request);
            std::string reply = service.owner.onReceive(peer.address, taken.payload);
            const bool large = taken.payload.size() + reply.size() >= largeExchange;
            std::string{}.swap(taken.payload);
            peer.channel.write({taken.number, std::move(reply)},
                               then(large ? &Connection::giveBackMemory : &Connection::readRequest));
        } catch (const std::exception& failure) {
            end(std::string{"The request failed: "} + failure.what());
        }
    }

    /// What the exchange was made of is free by now, but the allocator would keep it.
    void giveBackMemory()
    {
        giveBackFreeMemory();
        readRequest();
    }

    void end(const std::string& reason)
    {
        const std::string event = peer.established ? " disconnected: " : " could not connect: ";
        const std::string cause = tooSlow       ? "No request within " + secondsText(service.firstMessageTime)
                                  : peer.closed ? "Closed by the server"
                                                : reason;
        peer.close();
        logEvent(service.owner, peer.address + event + cause);
    }

    static std::string secondsText(std::chrono::milliseconds time)
    {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time).count();
        return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    }

    Service& service;
    Peer peer;
    Message request;
    boost::asio::steady_timer firstMessageDeadline;
    std::atomic<bool> tooSlow = false;
};

/// The threads of a running server: one accepts, the others run the event loop.
class Workers {
public:
    Workers(std::unique_ptr<Service> shared, FileDescriptor socket)
        : service{std::move(shared)}, listener{std::move(socket)}
    {
        for (int count = 0; count < server::max_handlers + networkThreads; ++count)
            threads.emplace_back([this] { serve(); });
        acceptor = std::thread{[this] { acceptClients(); }};
    }

    ~Workers()
    {
        stopping = true;
        ::shutdown(listener.get(), SHUT_RDWR);
        acceptor.join();
        // Handlers finish before the connections close, so that a client still hears of work done for it.
        service->gate.close();
        service->roster.close();
        service->loop.finish();
        for (auto& thread : threads)
            thread.join();
    }

private:
    void serve()
    {
        for (;;) {
            try {
                return service->loop.run();
            } catch (const std::exception& failure) {
                // Most likely out of memory. The step that threw has taken its connection with it.
                logEvent(service->owner, std::string{"A connection failed: "} + failure.what());
            }
        }
    }

    void acceptClients()
    {
        bool failing = false;
        while (!stopping) {
            std::string error;
            const bool accepted = acceptClient(error);
            if (!accepted && !stopping) {
                // Out of descriptors, say. That passes, and one line in the log is enough.
                if (!failing)
                    logEvent(service->owner, "Cannot accept a client: " + error);
                std::this_thread::sleep_for(acceptRetryPause);
            }
            failing = !accepted;
        }
    }

    bool acceptClient(std::string& error)
    {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        FileDescriptor socket{TEMP_FAILURE_RETRY(::accept4(listener.get(), generic(from), &size, SOCK_CLOEXEC))};
        if (!socket)
            return fail(error, errnoText());
        try {
            const std::string address = ipText(from.sin_addr) + ':' + std::to_string(ntohs(from.sin_port));
            if (service->roster.count() >= service->connectionLimit) {
                logEvent(service->owner, address + " refused: the server has " +
                                             std::to_string(service->connectionLimit) +
                                             " connections, as many as it takes");
                return true;
            }
            std::make_shared<Connection>(*service, std::move(socket), address)->start();
            return true;
        } catch (const std::exception& failure) {
            return fail(error, failure.what());
        }
    }

    std::unique_ptr<Service> service;
    FileDescriptor listener;
    std::atomic<bool> stopping = false;
    std::vector<std::thread> threads;
    std::thread acceptor;
};

/// Each connection takes a file descriptor, and the usual soft limit of 1,024 is soon reached.
void takeAllOpenFiles()
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

/// Port 0 is replaced by the one that the system picks.
bool listenOn(std::uint16_t& port, FileDescriptor& listener, std::string& error)
{
    sockaddr_in address = socketAddress({INADDR_ANY}, port);
    socklen_t size = sizeof address;
    listener = openSocket(SOCK_STREAM);
    if (!listener || !bindReusably(listener.get(), address) || ::listen(listener.get(), SOMAXCONN) != 0 ||
        ::getsockname(listener.get(), generic(address), &size) != 0)
        return fail(error, "Cannot listen on port " + std::to_string(port) + ": " + errnoText());
    port = ntohs(address.sin_port);
    return true;
}

} // namespace

class server::Engine {
public:
    explicit Engine(transport kind) : kind{kind} {}

    const transport kind;
    Roster roster;
    std::atomic<std::uint16_t> port = 0;
    std::mutex startOrStop;
    std::optional<Workers> workers;
};

server::server(transport kind) : engine{std::make_unique<Engine>(kind)} {}

server::~server() = default;

bool server::start(const server_params& params, std::string& error)
{
    const std::lock_guard lock{engine->startOrStop};
    if (engine->workers)
        return fail(error, "The server is already running");
    TlsContext tls;
    if (engine->kind == transport::tls &&
        !makeServerContext(params.server_cert, params.server_cert_key, params.server_cert_key_password, tls, error))
        return false;
    takeAllOpenFiles();
    returnLargeBlocksWhenFreed();
    std::uint16_t port = params.port;
    FileDescriptor listener;
    if (!listenOn(port, listener, error))
        return false;

    logEvent(*this, "Server started on port " + std::to_string(port) + (tls ? " with TLS" : " without encryption"));
    engine->port = port;
    engine->workers.emplace(std::make_unique<Service>(*this, engine->roster, tls, params), std::move(listener));
    return true;
}

void server::stop()
{
    const std::lock_guard lock{engine->startOrStop};
    if (!engine->workers)
        return;
    engine->port = 0;
    engine->workers.reset();
    logEvent(*this, "Server stopped");
}

bool server::running() const
{
    return port() != 0;
}

std::uint16_t server::port() const
{
    return engine->port;
}

void server::close()
{
    engine->roster.close();
}

void server::close(const std::string& address)
{
    engine->roster.close(address);
}

void server::get_client_info(std::vector<client_info>& clients) const
{
    clients = engine->roster.clients();
}

void server::traffic(network_traffic& traffic) const
{
    traffic = engine->roster.traffic.read();
}

} // namespace libtov::tovnet::tcp
