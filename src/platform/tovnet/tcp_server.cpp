#include "platform/tovnet/tcp_server.h"

#include "platform/system/dates.h"
#include "platform/system/failure.h"
#include "platform/system/memory.h"
#include "platform/system/text.h"
#include "platform/system/turns.h"
#include "platform/tovnet/internal/channel.h"
#include "platform/tovnet/internal/handler_gate.h"
#include "platform/tovnet/internal/roster.h"

#include <boost/asio/steady_timer.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <thread>
#include <tuple>

namespace libtov::tovnet::tcp {
namespace {

/// Threads that no handler can occupy.
constexpr int networkThreads = 2;

constexpr std::chrono::milliseconds acceptRetryPause{100};

/// How often the connections are looked over for one that has taken too long, and what the system has counted on
/// each sampled for their paces.
constexpr std::chrono::milliseconds watchInterval{250};

/// How often a reply that waits for room asks again.
constexpr std::chrono::milliseconds roomRetry{20};

/// A reply is held with what it is made from, a value or rows, while its text is made, and the text is the longer.
/// So one whose text is of a message's ordinary size holds at most twice that, and is ordinary too.
constexpr std::size_t ordinaryReplyBytes = 2 * MessageBudget::ordinaryMessageBytes;

void logEvent(server& owner, const std::string& event)
{
    owner.log(toNarrow(logTimeStampText()), event);
}

/// What the connections share from one start to the next stop.
struct Service {
    Service(server& owner, Roster& roster, TlsContext tls, const server::server_params& params)
        : owner{owner}, roster{roster}, tls{std::move(tls)}, identification{params.identification},
          connectionLimit{static_cast<std::size_t>(std::max(params.connection_limit, 1))},
          addressConnectionLimit{static_cast<std::size_t>(std::max(params.address_connection_limit, 1))},
          patience{params.first_message_time, params.message_pause, params.message_time, params.reply_pause,
                   params.reply_time},
          receiveBudget{params.receive_budget, params.address_receive_budget},
          replyBudget{params.reply_budget, params.address_reply_budget, MessageBudget::Alone::beyondShare,
                      ordinaryReplyBytes},
          gate{loop, server::max_handlers, params.turn_order}
    {
    }

    server& owner;
    Roster& roster;
    TlsContext tls;
    std::uint32_t identification;
    std::size_t connectionLimit;
    std::size_t addressConnectionLimit;
    Patience patience;
    MessageBudget receiveBudget;
    MessageBudget replyBudget;
    EventLoop loop{};
    HandlerGate gate;

    /// From here on no request is taken up, and those under way are waited for.
    void stop()
    {
        {
            const std::lock_guard lock{requestsMutex};
            stopped = true;
        }
        // Told with no lock held: what it does may end a request.
        if (server::stopWaits)
            server::stopWaits();
        std::unique_lock lock{requestsMutex};
        allAnswered.wait(lock, [this] { return requests == 0; });
    }
    bool stopping() const { return stopped; }

    /// A request is under way from when its message has come whole, before a handler has taken it up, until the last
    /// copy goes.
    using UnderWay = std::shared_ptr<void>;
    UnderWay requestCame()
    {
        requestBegins();
        return {nullptr, [this](void*) { requestEnds(); }};
    }
    /// And wherever it waits then, until its reply has been made or it is dropped.
    void requestBegins()
    {
        const std::lock_guard lock{requestsMutex};
        ++requests;
    }
    void requestEnds()
    {
        const std::lock_guard lock{requestsMutex};
        if (--requests == 0)
            allAnswered.notify_all();
    }

private:
    std::mutex requestsMutex;
    std::condition_variable allAnswered;
    std::size_t requests = 0;
    std::atomic<bool> stopped = false;
};

/// Where the reply to a request is made once its onReceive returns on this thread, when that asks for it meanwhile
/// (pending_reply::resume). It is this thread's alone: once a reply has been asked for elsewhere, it may have gone and
/// the connection's next request may be under way on another handler.
class MadeHere {
public:
    MadeHere(const void* connection, std::function<std::string()>& make)
        : connection{connection}, make{make}, outer{std::exchange(current, this)}
    {
    }
    MadeHere(const MadeHere&) = delete;
    MadeHere& operator=(const MadeHere&) = delete;
    ~MadeHere() { current = outer; }

    /// Takes the making if the connection's onReceive runs on this thread.
    static bool take(const void* connection, std::function<std::string()>& make)
    {
        if (!current || current->connection != connection)
            return false;
        current->make = std::move(make);
        return true;
    }

private:
    const void* const connection;
    std::function<std::string()>& make;
    MadeHere* const outer;
    static thread_local MadeHere* current;
};

thread_local MadeHere* MadeHere::current = nullptr;

/// Reads a request, has it answered, writes the reply, and so on. Only one step is ever under way, so no lock is
/// needed, and that step owns the connection.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    /// It ends on the event loop, whichever thread lets go of it last: that thread may hold a lock that its end takes.
    static std::shared_ptr<Connection> open(Service& service, FileDescriptor socket, std::string address,
                                            std::string ip)
    {
        return {new Connection{service, std::move(socket), std::move(address), std::move(ip)},
                [](Connection* connection) { connection->service.loop.post([connection] { delete connection; }); }};
    }

    ~Connection() { service.roster.remove(peer); }

    void start() { peer.channel.handshake(Channel::Role::server, then(&Connection::welcome)); }

private:
    Connection(Service& service, FileDescriptor socket, std::string address, std::string ip)
        : service{service}, held{service.roster.sockets}, peer{service.loop,
                                                               std::move(socket),
                                                               service.tls,
                                                               service.identification,
                                                               std::move(address),
                                                               std::move(ip),
                                                               service.roster.traffic,
                                                               service.receiveBudget,
                                                               service.replyBudget,
                                                               service.gate.turnOrder()},
          roomTimer{service.loop.context()}
    {
        service.roster.add(peer);
    }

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

    void readRequest() { peer.channel.read(request, then(&Connection::received)); }

    void received()
    {
        if (request.unkept)
            return answerBusy();
        queueRequest();
    }

    /// Written without being run, and the connection closes once it has gone. The stop waits only until it has been
    /// handed to the system, as any reply: a client that reads nothing would hold it while nothing closes it.
    void answerStopping()
    {
        answerUnrun([this] { return service.owner.onStopping(peer.address, request.payload); });
    }

    /// A message that found no room has been read without being kept: it is told that the server is busy, as one
    /// that gives way is, and the connection goes on.
    void answerBusy()
    {
        peer.work();
        answerUnrun([this] { return service.owner.onBusy(peer.address, request.payload); });
    }

    /// Sends the reply that `made` gives to a request that is not run.
    template <typename Made>
    void answerUnrun(const Made& made)
    {
        try {
            std::string reply = made();
            peer.reply.force(reply.size());
            peer.channel.write({request.number, std::move(reply)}, then(&Connection::sent));
        } catch (const std::exception& failure) {
            end(std::string{"The request failed: "} + failure.what());
        }
    }

    /// It counts as under way from now, so that a stop that comes before a handler takes it up still answers it.
    void queueRequest()
    {
        peer.work();
        service.gate.submit(peer.claim,
                            [self = shared_from_this(), underWay = service.requestCame()] { self->answer(); });
    }

    void answer()
    {
        if (peer.closed())
            return end({});
        // Its requests may have waited long, and nobody would read their replies.
        if (peer.hungUp())
            return end("The connection was closed");
        // A server that is stopping takes up no new request, but tells it so.
        if (service.stopping())
            return answerStopping();
        // Enough to tell what kind of reply says that the server is busy.
        constexpr std::size_t headBytes = 64;
        head = request.payload.substr(0, headBytes);
        requestBytes = request.payload.size();
        mostHeld = 0;
        const auto reply = pendingReply();
        if (peer.claim.withdrawn())
            return reply.give_way();
        std::function<std::string()> make;
        try {
            const Turns::OnBehalfOf client{peer.claim};
            const MadeHere here{this, make};
            service.owner.onReceive(peer.address, std::move(request.payload), reply);
        } catch (const Turns::Abandoned&) {
            if (peer.claim.withdrawn())
                reply.give_way();
        } catch (const std::exception& failure) {
            end(std::string{"The request failed: "} + failure.what());
        }
        // Its reply was to be made on a handler: on this one, now that onReceive holds no other turn.
        if (make)
            replyMade(make);
    }

    void replyMade(const std::function<std::string()>& make)
    {
        // Nobody would read it.
        if (peer.closed())
            return end({});
        try {
            reply(make());
        } catch (const std::exception& failure) {
            end(std::string{"The request failed: "} + failure.what());
        }
    }

    /// Its busy answer, and nothing else, goes to a request that has given way.
    void answerGivenWay()
    {
        try {
            write(service.owner.onBusy(peer.address, head));
        } catch (const std::exception& failure) {
            end(std::string{"The request failed: "} + failure.what());
        }
    }

    void write(std::string text)
    {
        try {
            // A reply that was refused or shrank in its building may have needed much memory all the same.
            large = requestBytes + std::max(text.size(), mostHeld) >= largeExchange;
            peer.reply.force(text.size());
            peer.channel.write({request.number, std::move(text)}, then(&Connection::sent));
        } catch (const std::exception& failure) {
            end(std::string{"The request failed: "} + failure.what());
        }
    }

public:
    /// Writes the reply, unless the request has given way by now, wherever it was: then its busy answer goes.
    void reply(std::string text)
    {
        if (peer.claim.withdrawn())
            return answerGivenWay();
        write(std::move(text));
    }

    /// On a handler, in the address's turn. Asked on the handler that runs onReceive, as a request that found the
    /// database free and ran at once is, it is made there once onReceive returns, which spares two switches of threads.
    /// Its request has run, and no longer gives way as it waits for a handler.
    void resume(std::function<std::string()> make)
    {
        if (MadeHere::take(this, make))
            return;
        service.loop.post([self = shared_from_this(), make = std::move(make)]() mutable {
            self->service.gate.submit(self->peer.making, [self, make = std::move(make)] { self->replyMade(make); });
        });
    }

    /// Without waiting for a handler, and on none of the threads that withdraw claims.
    void giveWay()
    {
        service.loop.post([self = shared_from_this()] {
            // One that hung up, or that the server closed, is told nothing.
            if (self->peer.closed())
                return self->end({});
            self->answerGivenWay();
        });
    }

    void unanswered()
    {
        service.loop.post([self = shared_from_this()] { self->end("The request was not answered"); });
    }

    const server::reply_room& room() const { return replyRoom; }

    /// Asks the reply budget again every so often, holding no handler, until it has room or the time is up.
    void awaitRoom(std::size_t bytes, Pace::Clock::time_point until, std::function<void(bool)> then)
    {
        peer.awaitsReplyRoom = true;
        service.loop.post(
            [self = shared_from_this(), bytes, since = Pace::Clock::now(), until, then = std::move(then)]() mutable {
                self->retryRoom(bytes, since, until, std::move(then));
            });
    }
    Turns::Claim& claim() { return peer.claim; }
    Pace::Clock::time_point arrived() const { return peer.workingSince; }
    Service& shared() { return service; }

private:
    server::pending_reply pendingReply();

    void retryRoom(std::size_t bytes, Pace::Clock::time_point since, Pace::Clock::time_point until,
                   std::function<void(bool)> then)
    {
        // Nobody would read the reply, or the stop waits for it.
        const bool given = replyRoom(bytes) == server::room::given;
        if (const auto now = Pace::Clock::now();
            given || peer.closed() || service.stopping() || now >= until || peer.hungUp()) {
            peer.replyRoomWaited += (now - since).count();
            peer.awaitsReplyRoom = false;
            return then(given);
        }
        roomTimer.expires_after(roomRetry);
        roomTimer.async_wait([self = shared_from_this(), bytes, since, until, then = std::move(then)](
                                 const auto&) mutable { self->retryRoom(bytes, since, until, std::move(then)); });
    }

    void sent()
    {
        peer.reply.resize(0);
        if (peer.claim.withdrawn()) { // it has made room for another address's connection
            peer.close(Verdict::displaced);
            return end({});
        }
        // Its next request would be told the same, and so on while the stop waits.
        if (service.stopping()) {
            peer.close();
            return end({});
        }
        peer.rest();
        // What the exchange was made of is free by now, but the allocator would keep it.
        if (large)
            giveBackFreeMemory();
        readRequest();
    }

    void end(const std::string& reason)
    {
        const std::string event = peer.established ? " disconnected: " : " could not connect: ";
        const std::string why = cause(reason);
        // Those that give way are told of once a minute for each address, however many there are.
        const bool displaced = peer.verdict == Verdict::displaced;
        // Unless the server stops, it ends for a fault of its client's or its request's, and what its client has not
        // taken is dropped with it.
        peer.close(service.stopping() ? Verdict::closed : Verdict::failed);
        if (!displaced)
            logEvent(service.owner, peer.address + event + why);
    }

    std::string cause(const std::string& reason) const
    {
        const Patience& patience = service.patience;
        switch (peer.verdict) {
        case Verdict::silent: return "No request within " + secondsText(patience.firstMessage);
        case Verdict::messageStalled: return "A message stopped arriving for " + secondsText(patience.messagePause);
        case Verdict::messageTooSlow: return "A message did not arrive whole within " + secondsText(patience.message);
        case Verdict::messageBelowFloor:
            return "A message came more slowly than " + std::to_string(Pace::floorBytesPerSecond / 1000) +
                   " KB a second while others waited for room";
        case Verdict::replyNotTaken: return "No byte of the reply was taken for " + secondsText(patience.replyPause);
        case Verdict::replyBelowFloor:
            return "A reply was taken more slowly than " + std::to_string(Pace::floorBytesPerSecond / 1000) +
                   " KB a second while others waited for room";
        case Verdict::replyTooSlow: return "The reply was not taken whole within " + secondsText(patience.reply);
        case Verdict::displaced: return "It gave way to a connection from another address";
        case Verdict::closed: return "Closed by the server";
        case Verdict::hungUp: return reason.empty() ? "The connection was closed" : reason; // as its read finds
        case Verdict::failed:
        case Verdict::none: break;
        }
        return reason;
    }

    static std::string secondsText(std::chrono::milliseconds time)
    {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time).count();
        return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    }

    /// Counts the socket as held until after the peer has closed it.
    struct Held {
        explicit Held(std::atomic<std::size_t>& sockets) : sockets{sockets} { ++sockets; }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() { --sockets; }
        std::atomic<std::size_t>& sockets;
    };

    Service& service;
    const Held held;
    Peer peer;
    Message request;
    // Of the exchange under way:
    std::string head; ///< The request's first bytes
    std::size_t requestBytes = 0;
    std::size_t mostHeld = 0; ///< Of the reply budget at once
    bool large = false;
    boost::asio::steady_timer roomTimer; ///< Of a reply that waits for room
    const server::reply_room replyRoom = [this](std::size_t bytes) {
        if (peer.reply.resize(bytes)) {
            mostHeld = std::max(mostHeld, bytes);
            return server::room::given;
        }
        const auto refusal = peer.reply.couldHold(bytes) ? server::room::busy : server::room::never;
        peer.reply.resize(0);
        return refusal;
    };
};

} // namespace

/// Holds the connection until the reply has been made, and counts as a request under way.
struct server::pending_reply::exchange {
    explicit exchange(std::shared_ptr<Connection> connection) : connection{std::move(connection)}
    {
        this->connection->shared().requestBegins();
    }
    exchange(const exchange&) = delete;
    exchange& operator=(const exchange&) = delete;
    ~exchange()
    {
        if (answering())
            connection->unanswered();
        // The connection may go with its request, on the event loop, and before the stop is told: the stop waits only
        // for the requests, and then for the loop, which ends the connection.
        Service& service = connection->shared();
        connection.reset();
        service.requestEnds();
    }

    /// The first to ask answers the request.
    bool answering() { return !answered.exchange(true); }

    static pending_reply open(std::shared_ptr<Connection> connection)
    {
        return pending_reply{std::make_shared<exchange>(std::move(connection))};
    }

    std::shared_ptr<Connection> connection;
    std::atomic<bool> answered = false;
};

const server::reply_room& server::pending_reply::room() const
{
    return state->connection->room();
}

Turns::Claim& server::pending_reply::claim() const
{
    return state->connection->claim();
}

std::chrono::steady_clock::time_point server::pending_reply::arrived() const
{
    return state->connection->arrived();
}

void server::pending_reply::await_room(std::size_t bytes, std::chrono::steady_clock::time_point until,
                                       std::function<void(bool given)> then) const
{
    state->connection->awaitRoom(bytes, until, std::move(then));
}

void server::pending_reply::send(std::string reply) const
{
    if (state->answering())
        state->connection->reply(std::move(reply));
}

void server::pending_reply::resume(std::function<std::string()> make) const
{
    if (state->answering())
        state->connection->resume(std::move(make));
}

void server::pending_reply::give_way() const
{
    if (state->answering())
        state->connection->giveWay();
}

namespace {

server::pending_reply Connection::pendingReply()
{
    return server::pending_reply::exchange::open(shared_from_this());
}

/// Says something once a minute for each address, however often it happens: that the server refuses the address's
/// connections, or that they give way to others.
class MinuteLog {
public:
    explicit MinuteLog(server& owner) : owner{owner} {}

    void say(const std::string& ip, const std::string& event)
    {
        const auto now = std::chrono::steady_clock::now();
        if (logged.size() > mostAddresses)
            std::erase_if(logged, [&](const auto& entry) { return now - entry.second >= quiet; });
        const auto [entry, added] = logged.try_emplace(ip, now);
        if (!added && now - entry->second < quiet)
            return;
        entry->second = now;
        logEvent(owner, event);
    }

private:
    static constexpr std::chrono::minutes quiet{1};
    static constexpr std::size_t mostAddresses = 4096;

    server& owner;
    std::map<std::string, std::chrono::steady_clock::time_point> logged;
};

/// The threads of a running server: one accepts, one watches the connections, the others run the event loop.
class Workers {
public:
    Workers(std::unique_ptr<Service> shared, FileDescriptor socket)
        : service{std::move(shared)}, listener{std::move(socket)}, refusals{service->owner}, displacements{
                                                                                                 service->owner}
    {
        for (int count = 0; count < server::max_handlers + networkThreads; ++count)
            threads.emplace_back([this] { serve(); });
        acceptor = std::thread{[this] { acceptClients(); }};
        watchman = std::thread{[this] { watchClients(); }};
    }

    ~Workers()
    {
        {
            const std::lock_guard lock{stopMutex};
            stopping = true;
        }
        stopped.notify_all();
        ::shutdown(listener.get(), SHUT_RDWR);
        acceptor.join();
        watchman.join();
        // Requests finish before the connections close, so that a client still hears of work done for it.
        service->stop();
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

    void watchClients()
    {
        std::unique_lock lock{stopMutex};
        while (!stopped.wait_for(lock, watchInterval, [this] { return stopping.load(); })) {
            lock.unlock();
            service->roster.closeOverdue(service->patience);
            dropHungUp();
            lock.lock();
        }
    }

    /// Those whose clients have hung up end soon, and their requests that wait are not run (turn rule 9 in
    /// docs/server-rules.md): these are told now that the roster's lock is free.
    void dropHungUp(const std::optional<std::string>& ip = {})
    {
        for (const Turns::Granted& told : service->roster.dropHungUp(ip))
            told(false);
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
            std::string ip = ipText(from.sin_addr);
            const std::string address = ip + ':' + std::to_string(ntohs(from.sin_port));
            auto [all, fromAddress] = service->roster.count(ip);
            // Those whose clients have hung up count toward no limit (give-way rule 1 in docs/server-rules.md): the
            // watch finds them within its interval, and here they are looked for at once where they would count,
            // the address's alone for its limit, which one that connects again and again may meet each time.
            if (fromAddress >= service->addressConnectionLimit) {
                dropHungUp(ip);
                std::tie(all, fromAddress) = service->roster.count(ip);
            }
            if (fromAddress < service->addressConnectionLimit && all >= service->connectionLimit) {
                dropHungUp();
                std::tie(all, fromAddress) = service->roster.count(ip);
            }
            // Give-way rule 1, before it makes room: one refused anyway takes nobody's place.
            if (fromAddress >= service->addressConnectionLimit) {
                refusals.say(ip, address + " refused: " + ip + " has " +
                                     std::to_string(service->addressConnectionLimit) +
                                     " connections, as many as one address may have");
                return true;
            }
            if (all >= service->connectionLimit) {
                const std::string limit = std::to_string(service->connectionLimit);
                const auto displaced = service->roster.displaceFor(ip);
                if (!displaced) {
                    refusals.say(ip,
                                 address + " refused: the server has " + limit + " connections, as many as it takes");
                    return true;
                }
                // Its request is told that it gave way now that the roster's lock is free.
                if (displaced->told)
                    displaced->told(false);
                // Once a minute for each address, whichever of its connections give way.
                displacements.say(displaced->ip, displacementText(*displaced, limit) +
                                                     ", give way to other addresses, as to " + address);
            }
            Connection::open(*service, std::move(socket), address, std::move(ip))->start();
            return true;
        } catch (const std::exception& failure) {
            return fail(error, failure.what());
        }
    }

    static std::string displacementText(const Roster::Displaced& displaced, const std::string& limit)
    {
        if (displaced.kind == Roster::Displaced::slow)
            return "The slow connections of " + displaced.ip + ", which move more slowly than " +
                   std::to_string(Pace::floorBytesPerSecond / 1000) + " KB a second";
        const std::string which =
            displaced.kind == Roster::Displaced::idle ? "The idle connections of " : "The waiting requests of ";
        return which + displaced.ip + ", which has the most of the " + limit + " that the server takes";
    }

    std::unique_ptr<Service> service;
    FileDescriptor listener;
    MinuteLog refusals; ///< The acceptor's
    MinuteLog displacements;
    std::mutex stopMutex;
    std::condition_variable stopped;
    std::atomic<bool> stopping = false;
    std::vector<std::thread> threads;
    std::thread acceptor;
    std::thread watchman;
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
    /// Held throughout start and stop, which log and end every connection under it: lock rule 3 (docs/server-rules.md).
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

std::size_t server::open_sockets() const
{
    return engine->roster.sockets;
}

} // namespace libtov::tovnet::tcp
