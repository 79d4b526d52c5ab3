#include "network_fixture.h"
#include "platform/tovnet/certificates.h"
#include "platform/tovnet/internal/handler_gate.h"
#include "support/own_time.h"
#include "support/scratch.h"
#include "support/tcp_ends.h"

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <list>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

constexpr std::uint32_t longestPayload = 256 << 20;

long residentMegabytes()
{
    long total = 0, resident = 0;
    std::ifstream{"/proc/self/statm"} >> total >> resident;
    return resident * sysconf(_SC_PAGESIZE) >> 20;
}

/// Ends the test program, saying what hung, unless it is let go in time: a server that waits on itself would hold the
/// test until CTest's timeout, and its stop would never return.
class Watchdog {
public:
    Watchdog(std::chrono::seconds time, std::string what)
        : thread{[this, time, what = std::move(what)] {
              std::unique_lock lock{mutex};
              if (!finished.wait_for(lock, time, [this] { return done; })) {
                  std::fprintf(stderr, "Hung for %lld seconds: %s\n", static_cast<long long>(time.count()),
                               what.c_str());
                  std::fflush(stderr);
                  std::_Exit(EXIT_FAILURE);
              }
          }}
    {
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog()
    {
        {
            const std::lock_guard lock{mutex};
            done = true;
        }
        finished.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};

/// The server's ends of its connections on the port, as the system holds them: those that it has descriptors for, and
/// those, in all, that are open or still hold bytes to send once their descriptors have closed.
struct ServerEnds {
    std::size_t descriptors = 0;
    std::size_t held = 0;
};

ServerEnds serverEnds(std::uint16_t port)
{
    std::set<unsigned long> sockets; // by inode, of those that a descriptor holds
    std::size_t closedWithBytesToSend = 0;
    for (const TcpEnd& end : tcpEnds(port)) {
        // What waits to be acknowledged counts the end of the connection too, which the client may acknowledge late.
        if (end.inode != 0)
            sockets.insert(end.inode);
        else if (end.toSend > 1)
            ++closedWithBytesToSend;
    }
    ServerEnds ends;
    for (const auto& entry : std::filesystem::directory_iterator{"/proc/self/fd"}) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.starts_with("socket:[") && sockets.contains(std::stoul(target.substr(8))))
            ++ends.descriptors;
    }
    ends.held = ends.descriptors + closedWithBytesToSend;
    return ends;
}

/// Keeps the engine of the test server's script taken while it lives, so that the requests that wait for it wait.
class EngineTaken {
public:
    explicit EngineTaken(Turns& engine) : engine{engine} { EXPECT_TRUE(engine.ask(holder, {})); }
    EngineTaken(const EngineTaken&) = delete;
    EngineTaken& operator=(const EngineTaken&) = delete;
    ~EngineTaken() { release(); }

    void release()
    {
        if (!std::exchange(released, true))
            engine.giveBack(holder);
    }

private:
    static constexpr const char* holder = "the test";
    Turns& engine;
    bool released = false;
};

/// Clients of fresh addresses that come a few at a time to a full server, each asking for a reply and then sending a
/// request that waits for the engine, and reading nothing.
struct Churn {
    const char* name;
    std::size_t replyBytes;
    int receiveBuffer; ///< The clients' systems', where not their own choice
};

void PrintTo(const Churn& churn, std::ostream* stream)
{
    *stream << churn.name;
}

/// Sets one of the server's test hooks for as long as it lives, and stops the server before letting go of the hook.
class HookedWhileRunning {
public:
    HookedWhileRunning(tcp::server& server, std::function<void()>& hook, std::function<void()> value)
        : server{server}, hook{hook}
    {
        hook = std::move(value);
    }
    HookedWhileRunning(const HookedWhileRunning&) = delete;
    HookedWhileRunning& operator=(const HookedWhileRunning&) = delete;
    ~HookedWhileRunning()
    {
        server.stop();
        hook = {};
    }

private:
    tcp::server& server;
    std::function<void()>& hook;
};

class ChurnOnAFullServer : public NetworkTest, public testing::WithParamInterface<Churn> {};

INSTANTIATE_TEST_SUITE_P(, ChurnOnAFullServer,
                         testing::Values(
                             // Their systems take a few KB of the reply, and the server's holds the rest, unsent.
                             Churn{"WindowsClosed", 60 << 10, 4096},
                             // Their systems take the whole reply, and the busy answer.
                             Churn{"RepliesTaken", 1 << 10, 0}),
                         [](const auto& info) { return info.param.name; });

} // namespace

TEST_F(NetworkTest, FramesMessagesHoweverTheyArrive)
{
    startServer(false);
    RawClient raw{server->port()};
    const std::string two = std::string{"TRLN\0\0\1\2\0\0\0\3abc", 15} + header(identification, 7, 0);
    raw.send(two);
    for (const char byte : two)
        raw.send({byte});
    EXPECT_EQ(raw.receive(2 * two.size()), two + two);
}

TEST_F(NetworkTest, ABadMessageCostsOnlyItsConnection)
{
    startServer(false);
    const auto bystander = connectedClient();
    for (const std::string& bytes :
         {std::string{"GET / HTTP/1.1\r\n\r\n"}, header(identification + 1, 1, 0),
          header(identification, 1, longestPayload + 1), header(identification, 1, 5) + "throw"}) {
        RawClient raw{server->port()};
        raw.send(bytes);
        EXPECT_EQ(raw.receive(), "");
    }
    for (const std::string& bytes : {std::string{"TRL"}, header(identification, 1, 10) + "cut"}) {
        RawClient raw{server->port()};
        raw.send(bytes);
        raw.stopSending();
        EXPECT_EQ(raw.receive(), "");
    }
    EXPECT_EQ(script.answered, 0);
    EXPECT_TRUE(script.logged("too large"));
    EXPECT_EQ(clients().size(), 1U);
    EXPECT_EQ(ask(*bystander, "fine"), "fine");
}

TEST_F(NetworkTest, ABadMessageAfterAReplyThatItsClientHasNotTakenLeavesNothingOfItBehind)
{
    startServer(false);
    const auto bystander = connectedClient();
    ASSERT_EQ(ask(*bystander, "fine"), "fine");
    // Its system takes a few KB of the reply, and the server's holds the rest, unsent; then it breaks the rules.
    RawClient raw{server->port(), "127.0.0.1", 4096};
    const std::string reply(60 << 10, 'r');
    raw.send(header(identification, 1, reply.size()) + reply);
    raw.send(header(identification + 1, 2, 0));
    ASSERT_TRUE(eventually([&] { return server->open_sockets() == 1; }));
    // The connection is reset as its socket closes: the system holds nothing more of it to offer its client.
    EXPECT_EQ(serverEnds(server->port()).held, 1U);
    EXPECT_EQ(ask(*bystander, "fine"), "fine");
}

TEST_P(EitherTransport, TheOtherTransportCostsOnlyItsConnection)
{
    const auto bystander = connectedClient();
    auto params = clientParams();
    params.use_ssl = !params.use_ssl;
    std::string error;
    ASSERT_TRUE(make_certificate_pair(scratchPath(L"keys"), error));
    tcp::client client;
    connect(client, params);
    EXPECT_THAT(ask(client, "hello"), testing::AllOf(StartsWith("failed: "), testing::Not(HasSubstr("Timed out"))));
    EXPECT_EQ(script.answered, 0);
    EXPECT_EQ(ask(*bystander, "fine"), "fine");
}

TEST_P(EitherTransport, ClientsThatStallHoldUpNobodyAndCostLittleMemory)
{
    const long before = residentMegabytes();
    // A length that the budget could hold, so that the server waits for the rest.
    const std::string opening = GetParam() ? "\x16\x03\x01\x02\x01" : header(identification, 1, 16 << 20) + "x";
    constexpr std::size_t count = 3 * tcp::server::max_handlers;
    std::list<RawClient> stalled;
    while (stalled.size() < count)
        stalled.emplace_back(server->port()).send(opening);
    network_traffic traffic;
    EXPECT_TRUE(GetParam() || eventually([&] { return server->traffic(traffic), traffic.in == count * 12; }));

    const auto client = connectedClient();
    EXPECT_EQ(ask(*client, "fine"), "fine");
    EXPECT_EQ(clients().size(), GetParam() ? 1 : count + 1);
    EXPECT_LT(residentMegabytes() - before, 128);
    server->stop();
    EXPECT_EQ(stalled.front().receive(), "");
}

TEST_F(NetworkTest, SurvivesAClientThatLeavesInTheMiddleOfItsReply)
{
    startServer(false);
    {
        RawClient raw{server->port()};
        raw.send(header(identification, 1, 16 << 20) + std::string(16 << 20, 'x'));
        EXPECT_EQ(raw.receive(4), "TRLN");
    }
    EXPECT_TRUE(script.logged("disconnected"));
    EXPECT_EQ(ask(*connectedClient(), "fine"), "fine");
}

TEST_P(EitherTransport, SlowHandlersHoldUpNeitherTheNetworkNorTheClientList)
{
    std::vector<std::unique_ptr<tcp::client>> slow;
    const auto hold = [&] { ask(*slow.emplace_back(connectedClient()), "hold", 0); };
    hold();
    EXPECT_EQ(ask(*connectedClient(), "quick"), "quick");

    while (slow.size() < 2 * tcp::server::max_handlers)
        hold();
    // All of them from one address, which has half of the handlers.
    ASSERT_TRUE(eventually([&] { return script.held == tcp::server::max_handlers / 2; }));
    const auto late = connectedClient();
    EXPECT_TRUE(eventually([&] { return clients().size() == slow.size() + 1; }));
    slow.clear();
    EXPECT_TRUE(eventually([&] { return clients().size() == 1; }));
    EXPECT_EQ(script.answered, 1);
    EXPECT_EQ(ask(*late, "my turn", patience, [&] { return script.released = true; }), "my turn");
}

TEST_P(EitherTransport, AHundredClientsEachGetTheirOwnReplies)
{
    std::vector<std::future<std::unique_ptr<tcp::client>>> runs;
    for (int number = 0; number < 100; ++number)
        runs.push_back(std::async(std::launch::async, [this, number] {
            auto client = connectedClient();
            EXPECT_THAT(ask(*client, "who"), StartsWith("127.0.0.1:"));
            for (int round = 0; round < 20; ++round) {
                const auto message = std::to_string(number) + std::string(round * 1000, '.');
                EXPECT_TRUE(ask(*client, message) == message);
            }
            return client;
        }));
    for (auto& run : runs)
        run.wait();
    EXPECT_EQ(clients().size(), 100U);
}

TEST_P(EitherTransport, StopFinishesRequestsUnderWayAndThePortIsFreeAtOnce)
{
    const auto port = server->port();
    const auto client = connectedClient();
    auto reply = std::async(std::launch::async, [&] { return ask(*client, "hold"); });
    ASSERT_TRUE(eventually([&] { return script.held == 1; }));
    auto answeredAtStop = std::async(std::launch::async, [&] { return server->stop(), script.answered.load(); });
    ASSERT_TRUE(eventually([&] { return !server->running(); }));
    script.released = true;
    EXPECT_EQ(answeredAtStop.get(), 1);
    EXPECT_EQ(reply.get(), "hold");
    EXPECT_THAT(ask(*client, "more"), StartsWith("failed: "));
    server->stop();

    std::string error;
    ASSERT_TRUE(server->start(serverParams(port), error)) << error;
    EXPECT_EQ(ask(*connectedClient(), "again"), "again");
}

TEST_F(NetworkTest, ARequestThatCameWholeBeforeTheStopIsAnsweredThoughNoHandlerHadTakenItUpAndHoldsNoStop)
{
    const Watchdog watchdog{std::chrono::seconds{60}, "the stop waited for a request that no handler took up"};
    server = makeServer(false);
    // Once the stop waits, the handlers come free, and the request that waited for one is taken up then.
    const HookedWhileRunning hooked{*server, tcp::server::stopWaits, [&] { script.released = true; }};
    struct Case {
        const char* name;
        std::string request;
        bool read; ///< The client reads its answer, which is its request as onBusy tells it
    };
    // One that reads nothing of an answer longer than the system's buffers would hold the stop while it is written.
    for (const Case& tried : {Case{"read", "wait", true}, Case{"left unread", std::string(32 << 20, 'w'), false}}) {
        SCOPED_TRACE(tried.name);
        script.released = false;
        script.held = 0;
        std::string error;
        ASSERT_TRUE(server->start(serverParams(), error)) << error;

        // 127.0.0.2 holds as many handlers as one address may, and its one more request waits for a handler, whole.
        network_traffic traffic;
        server->traffic(traffic);
        const std::uint64_t before = traffic.in; // of the earlier runs
        std::list<RawClient> holders;
        while (holders.size() < tcp::server::max_handlers / 2)
            holders.emplace_back(server->port(), "127.0.0.2").send(header(identification, 1, 4) + "hold");
        ASSERT_TRUE(eventually([&] { return script.held == tcp::server::max_handlers / 2; }));
        RawClient waiting{server->port(), "127.0.0.2"};
        waiting.send(header(identification, 2, tried.request.size()) + tried.request);
        ASSERT_TRUE(eventually([&] {
            return server->traffic(traffic),
                   traffic.in - before == holders.size() * (12 + 4) + 12 + tried.request.size();
        }));

        // The stop waits for those under way, which it lets go as it begins, and for no client to read.
        const auto stopping = std::chrono::steady_clock::now();
        server->stop();
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, ownTime);
        // Told of the stop without being run; those under way finished.
        if (tried.read) {
            const std::string stopping = "busy: " + tried.request;
            EXPECT_EQ(waiting.receive(), header(identification, 2, stopping.size()) + stopping);
        }
        for (RawClient& holder : holders)
            EXPECT_EQ(holder.receive(), header(identification, 1, 4) + "hold");
    }
    EXPECT_EQ(script.answered, tcp::server::max_handlers);
}

TEST_F(NetworkTest, ChildProcessesInheritNoSockets)
{
    const auto socketsOfChild = [] { return outputOf("find /proc/self/fd/ -lname 'socket:*' -printf '%l '"); };
    const auto before = socketsOfChild();
    startServer(false);
    const auto client = connectedClient();
    ask(*client, "hello");
    EXPECT_EQ(socketsOfChild(), before);
}

TEST_F(NetworkTest, SaysWhyItCannotStart)
{
    startServer(false);
    const auto second = makeServer(true);
    const std::string keys = scratchPath(L"keys");
    outputOf("cd " + keys + " && openssl pkey -in server.key -aes256 -passout pass:secret -out locked.key");
    const std::pair<tcp::server::server_params, std::string> cases[]{
        {serverParams(server->port()), "Address already in use"},
        {{0, 0, "/absent.crt", keys + "/server.key"}, "certificate \"/absent.crt\": No such file"},
        {{0, 0, keys + "/server.crt", "/absent.key"}, "key \"/absent.key\": No such file"},
        {{0, 0, keys + "/server.crt", keys + "/ca.key"}, "does not match"},
        {{0, 0, keys + "/server.crt", keys + "/locked.key", ""}, "Cannot load the server key"},
        {{0, 0, keys + "/server.crt", keys + "/locked.key", "wrong"}, "Cannot load the server key"},
    };
    std::string error;
    for (const auto& [params, expected] : cases) {
        EXPECT_FALSE(second->start(params, error));
        EXPECT_THAT(error, HasSubstr(expected));
        EXPECT_FALSE(second->running());
    }
    EXPECT_TRUE(second->start({0, 0, keys + "/server.crt", keys + "/locked.key", "secret"}, error)) << error;
    EXPECT_FALSE(second->start(serverParams(), error));
}

TEST_F(NetworkTest, AMessageThatFindsNoRoomWaitsForItAndIsAnsweredBusyIfNoneComes)
{
    server = makeServer(false);
    auto params = serverParams();
    params.receive_budget = 4 << 20; // an address may hold 1 MiB
    params.message_pause = std::chrono::seconds{5};
    // Shorter than the wait for room, which the first message of the connection that waits spends unread.
    params.first_message_time = std::chrono::seconds{5};
    std::string error;
    ASSERT_TRUE(server->start(params, error)) << error;
    const auto inOf = [&](const std::string& address) {
        for (const auto& client : clients())
            if (client.address == address)
                return client.traffic.in;
        return std::uint64_t{0};
    };

    for (const bool roomComes : {true, false}) {
        ASSERT_TRUE(eventually([&] { return clients().empty(); }));
        // It holds all that its address may, and moves on faster than the floor. Its first message went before.
        RawClient holder{server->port()};
        holder.send(header(identification, 1, 2) + "hi");
        ASSERT_EQ(holder.receive(12 + 2), header(identification, 1, 2) + "hi");
        const std::string held((1 << 20) + (64 << 10), 'h');
        holder.send(header(identification, 1, held.size()) + held.substr(0, 1 << 20));
        // Read so far, and holding room for the rest: the count of its bytes moves before the room is taken.
        ASSERT_TRUE(eventually([&] {
            const auto listed = clients();
            return listed.size() == 1 && listed[0].traffic.in == 12 + 2 + 12 + (1 << 20) &&
                   listed[0].receiving_room == held.size();
        }));
        const std::string holderAddress = clients()[0].address;

        RawClient waiting{server->port()};
        const std::string message(256 << 10, 'w');
        waiting.send(header(identification, 2, message.size()) + message);
        ASSERT_TRUE(eventually([&] { return clients().size() == 2; }));
        const std::string waitingAddress =
            clients()[0].address == holderAddress ? clients()[1].address : clients()[0].address;
        // Its first bytes are read, and then nothing while it waits.
        ASSERT_TRUE(eventually([&] { return inOf(waitingAddress) == 12 + (64 << 10); }));

        if (roomComes) {
            holder.send(held.substr(1 << 20));
            EXPECT_TRUE(holder.receive(12 + held.size()) == header(identification, 1, held.size()) + held);
            EXPECT_TRUE(waiting.receive(12 + message.size()) == header(identification, 2, message.size()) + message);
        } else {
            std::atomic<bool> answered = false;
            std::jthread trickle{[&] {
                for (std::size_t sent = 1 << 20; !answered && sent < held.size(); sent += 2000) {
                    holder.send(std::string(2000, 'h'));
                    std::this_thread::sleep_for(std::chrono::seconds{1});
                }
            }};
            const std::string busy = "busy: " + message.substr(0, 64);
            EXPECT_EQ(waiting.receive(12 + busy.size()), header(identification, 2, busy.size()) + busy);
            answered = true;
            // Its connection stands, and so does the holder's.
            waiting.send(header(identification, 3, 5) + "again");
            EXPECT_EQ(waiting.receive(12 + 5), header(identification, 3, 5) + "again");
            EXPECT_EQ(clients().size(), 2U);
        }
    }
}

TEST_F(NetworkTest, AMessageLongerThanAnAddressMayEverHoldIsAnsweredBusy)
{
    server = makeServer(false);
    auto params = serverParams();
    params.address_receive_budget = 1 << 20;
    std::string error;
    ASSERT_TRUE(server->start(params, error)) << error;

    RawClient raw{server->port()};
    const std::string message(2 << 20, 'm');
    raw.send(header(identification, 1, message.size()) + message);
    const std::string busy = "busy: " + message.substr(0, 64);
    EXPECT_EQ(raw.receive(12 + busy.size()), header(identification, 1, busy.size()) + busy);
    // Its connection stands.
    raw.send(header(identification, 2, 5) + "again");
    EXPECT_EQ(raw.receive(12 + 5), header(identification, 2, 5) + "again");
    EXPECT_EQ(script.answered, 1);
}

TEST_F(NetworkTest, ARequestThatGivesWayEndsItsConnectionAsTheLastToHoldItLetsGoWithoutHoldingUpTheServer)
{
    const Watchdog watchdog{std::chrono::seconds{60}, "the server neither served a newcomer nor stopped"};
    server = makeServer(false);
    // The thread that withdraws a waiting request lets go of it only once its busy answer has gone and its connection
    // has closed: the last that holds that connection is that thread. The server stops before the watchdog is let go.
    std::atomic<bool> gone = false;
    const HookedWhileRunning hooked{*server, HandlerGate::withdrawnJobPosted,
                                    [&] { eventually([&] { return gone.load(); }); }};
    std::atomic<int> jobsWaiting = 0;
    const HookedWhileRunning counted{*server, HandlerGate::jobWaits, [&] { ++jobsWaiting; }};
    auto params = serverParams();
    params.connection_limit = tcp::server::max_handlers / 2 + 1;
    std::string error;
    ASSERT_TRUE(server->start(params, error)) << error;

    // 127.0.0.2 holds as many handlers as one address may, and its one more request waits for a handler.
    std::list<RawClient> holders;
    while (holders.size() < tcp::server::max_handlers / 2)
        holders.emplace_back(server->port(), "127.0.0.2").send(header(identification, 1, 4) + "hold");
    ASSERT_TRUE(eventually([&] { return script.held == tcp::server::max_handlers / 2; }));
    RawClient waiting{server->port(), "127.0.0.2"};
    waiting.send(header(identification, 2, 4) + "wait");
    ASSERT_TRUE(eventually([&] { return jobsWaiting == 1; }));

    // A newcomer of another address takes its place.
    RawClient newcomer{server->port()};
    newcomer.send(header(identification, 3, 4) + "mine");
    const std::string busy = "busy: wait";
    EXPECT_EQ(waiting.receive(), header(identification, 2, busy.size()) + busy);
    gone = true;

    EXPECT_EQ(newcomer.receive(12 + 4), header(identification, 3, 4) + "mine");
    script.released = true;
    for (RawClient& holder : holders)
        EXPECT_EQ(holder.receive(12 + 4), header(identification, 1, 4) + "hold");
}

TEST_P(ChurnOnAFullServer, HoldsNoMoreSocketsThanTheLimitAndTheNewcomersThatItLetsIn)
{
    constexpr int limit = 8;
    constexpr int atOnce = 6;
    constexpr int rounds = 6;
    server = makeServer(false);
    auto params = serverParams();
    params.connection_limit = limit;
    // Those that still wait at the end, not taking their replies, are closed soon.
    params.reply_pause = std::chrono::seconds{2};
    std::string error;
    ASSERT_TRUE(server->start(params, error)) << error;
    const std::uint16_t port = server->port();
    EngineTaken engine{script.engine};

    // What the server holds at its most, sampled throughout.
    struct Most {
        std::size_t sockets = 0;
        ServerEnds ends;
    };
    std::mutex mostMutex;
    Most most;
    const auto sample = [&] {
        const std::size_t sockets = server->open_sockets();
        const ServerEnds ends = serverEnds(port);
        const std::lock_guard lock{mostMutex};
        most.sockets = std::max(most.sockets, sockets);
        most.ends.descriptors = std::max(most.ends.descriptors, ends.descriptors);
        most.ends.held = std::max(most.ends.held, ends.held);
    };
    std::jthread sampler{[&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds{1});
        }
    }};

    const std::string reply(GetParam().replyBytes, 'r');
    const std::string asked = header(identification, 1, reply.size()) + reply;
    const std::string waiting = header(identification, 2, 4) + "wait";
    struct Churner {
        RawClient client;
        std::string address = client.address();
    };
    std::list<Churner> churners;
    // A school's computer at work throughout, of an address of its own. As the client program does, it connects again
    // where its connection was closed between its requests to let a newcomer in.
    auto honest = connectedClient();
    const auto askHonestly = [&](const std::string& said) {
        if (std::string answer = ask(*honest, said); answer != "failed: The connection was closed")
            return answer;
        honest = connectedClient();
        return ask(*honest, said);
    };
    ASSERT_EQ(askHonestly("first"), "first");
    // Each has been refused or let go, or has been received whole and waits for the engine.
    const auto settled = [&] {
        std::map<std::string, std::uint64_t> in;
        for (const auto& client : clients())
            in.emplace(client.address, client.traffic.in);
        std::size_t asking = 0;
        for (const Churner& churner : churners)
            if (const auto listed = in.find(churner.address); listed != in.end()) {
                if (listed->second < asked.size() + waiting.size())
                    return false;
                ++asking;
            } else if (!churner.client.closed() && !script.loggedByNow(churner.address + " connected")) {
                return false;
            }
        return script.engine.waiting() == asking;
    };
    for (int round = 0; round < rounds; ++round) {
        std::vector<RawClient*> fresh;
        for (int count = 0; count < atOnce; ++count) {
            const std::string from = "127.0.1." + std::to_string(1 + round * atOnce + count);
            fresh.push_back(&churners.emplace_back(RawClient{port, from.c_str(), GetParam().receiveBuffer}).client);
        }
        for (RawClient* client : fresh)
            client->sendIfOpen(asked + waiting);
        ASSERT_TRUE(eventually(settled)) << round;
        // It is answered as the churn goes on, as beside clients that take their replies.
        const std::string said = "honest " + std::to_string(round);
        EXPECT_EQ(askHonestly(said), said);
    }
    honest.reset();
    sampler.request_stop();
    sampler.join();
    sample();
    // A socket counts toward the limit until its end, and one that gives way ends at once: only the newcomers let in
    // while those ends come may be more.
    EXPECT_LE(most.sockets, static_cast<std::size_t>(limit + atOnce));
    // The acceptor holds one more, as it takes it up.
    EXPECT_LE(most.ends.descriptors, most.sockets + 1);
    // Nothing that a client did not take stays behind a closed socket.
    EXPECT_LE(most.ends.held, most.sockets + 1);
    // Their waiting requests gave way.
    EXPECT_TRUE(script.logged("The waiting requests of 127.0.1."));
    EXPECT_EQ(script.made, 0);

    if (GetParam().receiveBuffer > 0) {
        // Those that still wait have not taken their replies, and are closed for it, leaving nothing behind.
        ASSERT_TRUE(eventually([&] { return server->open_sockets() == 0; }));
        EXPECT_EQ(serverEnds(port).held, 0U);
    } else {
        // Each that gave way took its reply and then its busy answer, and nothing else came.
        const std::string busy = "busy: wait";
        for (Churner& churner : churners)
            if (RawClient& client = churner.client; client.closed()) {
                const std::string taken = client.received();
                EXPECT_TRUE(taken.empty() || taken == asked ||
                            taken == asked + header(identification, 2, busy.size()) + busy)
                    << taken.size();
            }
    }
}

TEST_F(NetworkTest, ARequestWhoseReplyWaitsForAHandlerHasRunAndKeepsItsPlaceOnAFullServer)
{
    server = makeServer(false);
    std::atomic<int> jobsWaiting = 0;
    const HookedWhileRunning hooked{*server, HandlerGate::jobWaits, [&] { ++jobsWaiting; }};
    auto params = serverParams();
    params.connection_limit = tcp::server::max_handlers / 2 + 1;
    std::string error;
    ASSERT_TRUE(server->start(params, error)) << error;

    // It waits for the engine, holding no handler.
    EngineTaken engine{script.engine};
    RawClient waiting{server->port(), "127.0.0.2"};
    waiting.send(header(identification, 1, 4) + "wait");
    ASSERT_TRUE(eventually([&] { return script.engine.waiting() == 1; }));
    // Its address then holds as many handlers as one may, and once it has had its turn its reply waits for one.
    std::list<RawClient> holders;
    while (holders.size() < tcp::server::max_handlers / 2)
        holders.emplace_back(server->port(), "127.0.0.2").send(header(identification, 2, 4) + "hold");
    ASSERT_TRUE(eventually([&] { return script.held == tcp::server::max_handlers / 2; }));
    engine.release();
    ASSERT_TRUE(eventually([&] { return jobsWaiting == 1; }));

    // A newcomer of another address is refused: no request waits that has not run.
    RawClient newcomer{server->port()};
    newcomer.sendIfOpen(header(identification, 3, 4) + "mine");
    EXPECT_EQ(newcomer.receive(), "");
    EXPECT_TRUE(script.logged("refused: the server has"));

    script.released = true;
    for (RawClient& holder : holders)
        EXPECT_EQ(holder.receive(12 + 4), header(identification, 2, 4) + "hold");
    EXPECT_EQ(waiting.receive(12 + 6), header(identification, 1, 6) + "waited");
    EXPECT_EQ(script.made, 1);
}
