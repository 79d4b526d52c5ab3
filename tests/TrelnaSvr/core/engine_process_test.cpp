// The database engine runs in a process of its own, which the server ends from outside: when a statement outlasts its
// limit where the engine asks nobody, when the engine goes down, and when the server itself goes.

#include "TrelnaSvr/core/engine_process.h"
#include "TrelnaSvr/core/network_server.h"
#include "TrelnaSvr/core/new_database.h"
#include "local_server/peer.h"
#include "local_server/server_process.h"
#include "platform/system/process.h"
#include "platform/system/stop_signals.h"
#include "platform/system/text.h"
#include "support/eventually.h"
#include "support/hostile_sql.h"
#include "support/own_time.h"
#include "support/scratch.h"
#include "support/stuck_engine.h"

#include <gmock/gmock.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <future>
#include <list>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

using Clock = std::chrono::steady_clock;

/// A write that takes a while, so that something can happen to it on the way.
const std::string slowWrite = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000000) "
                              "INSERT INTO Marks SELECT i FROM n";

struct Outcome {
    std::string error;
    Clock::duration took;
};

/// A request of another client, on its own connection.
std::future<Outcome> sent(const ConnectionSettings& settings, std::vector<std::string> statements)
{
    return std::async(std::launch::async, [=] {
        const auto start = Clock::now();
        try {
            Peer peer{settings};
            const CDbwire reply =
                statements.size() == 1 ? peer.query({statements.front()}) : peer.runList({statements});
            return Outcome{reply.error, Clock::now() - start};
        } catch (const std::runtime_error& failure) { // no reply came
            return Outcome{failure.what(), Clock::now() - start};
        }
    });
}

std::string countOfMarks(const ConnectionSettings& settings)
{
    const CDbwire reply = Peer{settings}.query({"SELECT count(*) AS n FROM Marks"});
    return reply.success ? reply.rows.at(0).at("n") : reply.error;
}

pid_t engineOf(const ServerProcess& server)
{
    return soleEngineOf(server.id());
}

/// As another program or the system would.
void signalEngine(const ServerProcess& server, int signal)
{
    EXPECT_TRUE(signalOwn(engineOf(server), signal)) << signal;
}

std::string insertOf(const std::string& mark)
{
    return "INSERT INTO Marks VALUES ('" + mark + "')";
}

class EngineProcessTest : public testing::Test {
protected:
    explicit EngineProcessTest(std::chrono::milliseconds limit = 2s)
        : options{.dbFile = scratchPath(L"engine.tndb"), .statementTimeLimit = limit}
    {
    }

    void SetUp() override { Peer{server.clientSettings()}.query({"CREATE TABLE Marks(Mark text)"}); }

    /// The engine, which had begun so many requests before it was sent one, has read it and works on it.
    static bool underWay(pid_t engine, std::size_t begunBefore)
    {
        return eventually([&] { return requestsBegun(engine) > begunBefore; });
    }

    const LocalServer::Options options;
    std::optional<ServerProcess> running{std::in_place, options};
    ServerProcess& server = *running;
};

/// How long after `since` the server killed a frozen engine, as the test sees it a few milliseconds later: an engine
/// that takes nothing for its silence is killed then, and a new one opens the file for the request, which is answered
/// by its limit and the wait beyond it for an open at the latest. An open takes what it takes on a busy machine.
Clock::duration killedAfter(pid_t engine, Clock::time_point since)
{
    EXPECT_TRUE(eventually([&] { return hasEnded(engine); }));
    return Clock::now() - since;
}

/// An engine that falls silent, or takes nothing, costs a request two seconds of its time; this limit leaves it more
/// than a moment on the next engine.
class StuckEngineTest : public EngineProcessTest {
protected:
    StuckEngineTest() : EngineProcessTest{3s} {}
};

/// An engine that goes down as it works ends at once, also under a sanitizer, whose engines leave the signals of a
/// crash to the system: the server's own limit is far beyond its end.
class DownEngineTest : public EngineProcessTest {
protected:
    DownEngineTest() : EngineProcessTest{10s} {}
};

} // namespace

TEST_F(EngineProcessTest, AStatementOrListThatTheWatchCannotStopEndsASecondPastItsLimitAndTheOthersAreAnswered)
{
    for (const std::vector<std::string>& request :
         {std::vector{unstoppableStatement()},
          std::vector<std::string>{"INSERT INTO Marks VALUES ('first')", unstoppableStatement()}}) {
        const pid_t engine = engineOf(server);
        const std::size_t begun = requestsBegun(engine);
        auto longOne = sent(server.clientSettings(), request);
        ASSERT_TRUE(underWay(engine, begun)); // the other comes while it holds the engine
        auto other = sent(server.clientSettings(), {"SELECT 1"});

        // Killed a second past its limit from its turn, which came after it was sent.
        const auto limit = options.statementTimeLimit;
        const Outcome stopped = longOne.get();
        EXPECT_EQ(stopped.error, "The statement ran longer than 2 seconds and was stopped");
        EXPECT_GE(stopped.took, limit + EngineProcess::grace);
        EXPECT_LT(stopped.took, limit + EngineProcess::grace + ownTime);
        // It came later, and waited at most its limit and the time beyond it for the new engine's open.
        const Outcome waited = other.get();
        EXPECT_EQ(waited.error, "");
        EXPECT_LT(waited.took, limit + EngineProcess::longestBeyondLimit + ownTime);
        EXPECT_TRUE(hasEnded(engine));
        EXPECT_NE(engineOf(server), engine);
    }
    EXPECT_EQ(countOfMarks(server.clientSettings()), "0");
}

TEST_F(DownEngineTest, AnEngineThatGoesDownDuringAWriteOrAnOpenListLeavesNothingAndTheNextRequestIsServed)
{
    for (const int signal : {SIGSEGV, SIGKILL})
        for (const std::vector<std::string>& request :
             {std::vector{slowWrite}, std::vector<std::string>{"INSERT INTO Marks VALUES ('first')", slowWrite}}) {
            const pid_t engine = engineOf(server);
            const std::size_t begun = requestsBegun(engine);
            auto cut = sent(server.clientSettings(), request);
            ASSERT_TRUE(underWay(engine, begun)) << signal << " " << request.size();
            EXPECT_TRUE(signalOwn(engine, signal)) << signal;
            const auto signalled = Clock::now();
            EXPECT_EQ(cut.get().error, "The statement ended the database engine, which was started again")
                << signal << " " << request.size();
            EXPECT_LT(Clock::now() - signalled, ownTime) << signal << " " << request.size();
            EXPECT_EQ(countOfMarks(server.clientSettings()), "0") << signal << " " << request.size();
        }
    EXPECT_EQ(sent(server.clientSettings(), {"INSERT INTO Marks VALUES ('after')"}).get().error, "");
    EXPECT_EQ(countOfMarks(server.clientSettings()), "1");
}

TEST_F(EngineProcessTest, TheEngineEndsWithinASecondOfItsServerAndANewServerOpensTheFile)
{
    const pid_t engine = engineOf(server);
    const std::size_t begun = requestsBegun(engine);
    auto cut = sent(server.clientSettings(), {"INSERT INTO Marks VALUES ('first')", slowWrite});
    ASSERT_TRUE(underWay(engine, begun));
    running.reset(); // as kill -9 does
    // At once: it ends as it sees its sockets closed, whatever it runs.
    const auto killed = Clock::now();
    while (!hasEnded(engine) && Clock::now() - killed < 2 * ownTime)
        std::this_thread::sleep_for(10ms);
    EXPECT_LT(Clock::now() - killed, ownTime);
    cut.get();

    running.emplace(options);
    EXPECT_EQ(countOfMarks(server.clientSettings()), "0");
}

TEST_F(EngineProcessTest, TheEngineHasAMemoryBoundOfItsOwn)
{
    std::ifstream limits{"/proc/" + std::to_string(engineOf(server)) + "/limits"};
    const std::string text{std::istreambuf_iterator<char>{limits}, {}};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    EXPECT_THAT(text, testing::ContainsRegex("Max address space +unlimited"));
#else
    EXPECT_THAT(text, testing::ContainsRegex("Max address space +1610612736 +1610612736 +bytes"));
#endif
    // A terminal's Ctrl-C reaches the server alone.
    EXPECT_NE(getpgid(engineOf(server)), getpgid(server.id()));
}

TEST(EngineProcess, TakesALongStatementWithinItsMemoryBound)
{
    // Time is not at stake: a request's time includes handing its text to the engine, which the thread sanitizer
    // makes take seconds for 100 MB.
    const ServerProcess server{{.statementTimeLimit = 1min}};
    Peer{server.clientSettings()}.query({"CREATE TABLE Marks(Mark text)"});
    // The client joins many rows into one statement.
    std::string rows;
    for (int row = 0; row < 20'000; ++row)
        rows += (row ? ",('" : "('") + std::string(500, 'a') + "')";
    const std::string value(100 * 1024 * 1024, 'b');
    Peer peer{server.clientSettings()};
    EXPECT_EQ(peer.query({"INSERT INTO Marks VALUES " + rows}).error, "");
    EXPECT_EQ(peer.query({"INSERT INTO Marks VALUES ('" + value + "')"}).error, "");
    EXPECT_EQ(peer.query({"SELECT count(*) AS n, max(length(Mark)) AS longest FROM Marks"}).rows,
              (Rows{{{"longest", "104857600"}, {"n", "20001"}}}));
}

TEST_F(EngineProcessTest, AnEngineThatWentDownWhileIdleIsReplacedForTheNextRequest)
{
    // At once: the request may reach the engine while it goes, before it reads it.
    Peer peer{server.clientSettings()};
    for (int round = 0; round < 10; ++round) {
        const pid_t engine = engineOf(server);
        signalEngine(server, SIGKILL);
        while (!hasEnded(engine))
            std::this_thread::yield();
        EXPECT_EQ(peer.query({"INSERT INTO Marks VALUES ('" + std::to_string(round) + "')"}).error, "") << round;
    }
    EXPECT_EQ(countOfMarks(server.clientSettings()), "10");
}

TEST_F(StuckEngineTest, ARequestWaitsForAnEngineAtWorkOnItsOpenUntilTwoSecondsPastItsLimitAndOneFrozenThereIsReplaced)
{
    const auto limit = options.statementTimeLimit;
    struct Case {
        const char* name;
        bool frozen;
        std::string answer;
    };
    for (const Case& tried : {Case{"at work", false, EngineProcess::beingOpenedText}, Case{"frozen", true, ""}}) {
        // Killed while idle: the next request starts another engine, whose open finds the file stuck.
        const pid_t idle = engineOf(server);
        signalEngine(server, SIGKILL);
        ASSERT_TRUE(eventually([&] { return hasEnded(idle); }));
        std::optional<StuckFile> stuck{std::in_place, options.dbFile};
        auto request = sent(server.clientSettings(), {insertOf(tried.name)});
        ASSERT_TRUE(eventually([&] { return stuck->awaited(); })) << tried.name;
        const pid_t opening = engineOf(server);
        std::optional<Frozen> frozen;
        if (tried.frozen) {
            frozen.emplace(opening);
            stuck.reset(); // what is stuck now is the engine alone
        }

        // Either way within the request's limit and the time beyond it, from when it came; one at work all of it.
        const Outcome outcome = request.get();
        EXPECT_EQ(outcome.error, tried.answer) << tried.name;
        EXPECT_LT(outcome.took, limit + EngineProcess::longestBeyondLimit + ownTime) << tried.name;
        if (!tried.frozen) {
            EXPECT_GE(outcome.took, limit + EngineProcess::longestBeyondLimit) << tried.name;
        }
        // One that is silent has gone, and the request ran on the next; one at work is left to its open.
        EXPECT_EQ(hasEnded(opening), tried.frozen) << tried.name;
        EXPECT_EQ(engineOf(server) == opening, !tried.frozen) << tried.name;

        stuck.reset();
        EXPECT_EQ(sent(server.clientSettings(), {"SELECT 1"}).get().error, "") << tried.name;
        EXPECT_EQ(engineOf(server) == opening, !tried.frozen) << tried.name;
    }
    EXPECT_EQ(countOfMarks(server.clientSettings()), "1");
}

TEST_F(StuckEngineTest, AnEngineThatTakesNothingOfARequestForTwoSecondsIsReplacedAndTheRequestRunsOnTheNext)
{
    // Far more than a socket's buffers hold, which the send waits for; and so little that it lies whole in them.
    for (const std::size_t bytes : {std::size_t{4 * 1024 * 1024}, std::size_t{100}}) {
        const pid_t idle = engineOf(server);
        std::vector<std::future<Outcome>> requests;
        {
            const Frozen frozen{idle};
            // The first to come finds the engine taking nothing; the other waits its turn.
            const auto asked = Clock::now();
            for (const char* mark : {"a", "b"})
                requests.push_back(sent(server.clientSettings(), {insertOf(std::string(bytes, *mark))}));
            // The engine is given its silence, then the next one runs the first, and the other after it.
            const auto killed = killedAfter(idle, asked);
            EXPECT_GE(killed, EngineProcess::longestSilence) << bytes;
            EXPECT_LT(killed, EngineProcess::longestSilence + ChildProcess::moment + ownTime) << bytes;
            for (auto& request : requests) {
                const Outcome outcome = request.get();
                EXPECT_EQ(outcome.error, "") << bytes;
                EXPECT_GE(outcome.took, EngineProcess::longestSilence) << bytes;
                EXPECT_LT(outcome.took, options.statementTimeLimit + EngineProcess::longestBeyondLimit + ownTime)
                    << bytes;
            }
        }
        EXPECT_TRUE(hasEnded(idle)) << bytes;
        EXPECT_NE(engineOf(server), idle) << bytes;
    }
    EXPECT_EQ(countOfMarks(server.clientSettings()), "4");
}

TEST(EngineProcess, TheFirstOpenReplacesAnEngineThatFallsSilentGivesUpAfterThreeAndEndsAtASignal)
{
    CServerState state{.dbFile = scratchPath(L"first.tndb"), .dbPassword = L"it's a password"};
    std::string error;
    ASSERT_TRUE(createDatabase(state.dbFile, state.dbPassword, L"Hillcrest", error)) << error;
    struct Case {
        const char* name;
        std::size_t frozen; ///< How many of the engines that come are frozen in their open
        bool signalled;     ///< SIGTERM comes meanwhile
        std::string outcome;
        Clock::duration waits; ///< The most that the rules let the start wait for the engines
    };
    const Case cases[] = {
        {"the first frozen", 1, false, "", EngineProcess::longestSilence},
        {"each frozen", EngineProcess::mostSilentEngines, false,
         "Error opening database: The database engine did not open the file: it gave no sign of work for 2 "
         "seconds, 3 times in a row",
         EngineProcess::mostSilentEngines * EngineProcess::longestSilence},
        // Hours of work are no reason for a stop to wait.
        {"at work, and a signal", 0, true, "Error opening database: Operation aborted", 0s},
    };
    for (const Case& tried : cases) {
        const StopSignals stopSignals;
        std::optional<StuckFile> stuck{std::in_place, state.dbFile};
        const auto start = Clock::now();
        auto started = std::async(std::launch::async, [&] {
            std::string reason;
            return startServer(state, false, {}, reason) ? "" : reason;
        });
        ASSERT_TRUE(eventually([&] { return stuck->awaited(); })) << tried.name;
        std::vector<pid_t> seen;
        std::vector<std::unique_ptr<Frozen>> frozen;
        if (tried.signalled)
            std::raise(SIGTERM);
        // Each engine that comes finds the file stuck, and can be frozen before it has opened it.
        while (started.wait_for(1ms) != std::future_status::ready)
            for (const pid_t engine : enginesOf(getpid()))
                if (std::ranges::find(seen, engine) == seen.end() && seen.size() < tried.frozen) {
                    seen.push_back(engine);
                    frozen.push_back(std::make_unique<Frozen>(engine));
                    if (seen.size() == tried.frozen && tried.outcome.empty())
                        stuck.reset();
                }
        EXPECT_EQ(started.get(), tried.outcome) << tried.name;
        EXPECT_LT(Clock::now() - start, tried.waits + ownTime) << tried.name;
        EXPECT_EQ(seen.size(), tried.frozen) << tried.name;
        if (tried.outcome.empty()) {
            EXPECT_THAT(seen, testing::Not(testing::Contains(state.database->engineProcessId()))) << tried.name;
        }
        stopServer(state);
        // Reaped at the stop, or a moment later where the system held it past its kill.
        EXPECT_TRUE(eventually([] { return enginesOf(getpid()).empty(); })) << tried.name;
    }
}

TEST(EngineProcess, ATableThatCannotBeBroughtBackIsRefusedUntilDroppedAndEachNewEngineIsToldOfIt)
{
    const LocalServer::Options options{.dbFile = scratchPath(L"planted.tndb")};
    std::string error;
    ASSERT_TRUE(createDatabase(options.dbFile, options.password, L"Hillcrest", error)) << error;
    {
        bool opened = false;
        const auto owner = CDatabase::Open(
            options.dbFile, options.password, [] { return true; }, opened, error, CDatabase::Statements::owners);
        ASSERT_TRUE(opened) << error;
        // A row that holds NULL where the stored form says NOT NULL, and a DEFAULT that has the rows copied.
        for (const char* sql :
             {"CREATE \vTABLE Marks(Mark integer, Note text CHECK (Note <> ''))",
              "INSERT INTO Marks VALUES (12345678901234567890, 'a')", "CREATE TABLE Fees01(a text, b text)",
              "INSERT INTO Fees01 VALUES (NULL, 'x')", "PRAGMA writable_schema = ON",
              "UPDATE sqlite_master SET sql = 'CREATE TABLE Fees01(a text not null default ''d'', b text)' WHERE "
              "name = 'Fees01'",
              "PRAGMA writable_schema = OFF"}) {
            Rows ignored;
            ASSERT_TRUE(owner->Execute(sql, ignored, error)) << sql << ": " << error;
        }
    }

    LocalServer server{options};
    Peer peer{server.clientSettings()};
    const auto logged = [&](const std::string& event) {
        const std::lock_guard lock{server.state().stateLock};
        return std::ranges::count_if(server.state().activityLog,
                                     [&](const auto& entry) { return toNarrow(entry.event) == event; });
    };
    const auto killEngine = [&] {
        const pid_t engine = server.state().database->engineProcessId();
        ASSERT_TRUE(signalOwn(engine, SIGKILL)) << engine;
        while (!hasEnded(engine))
            std::this_thread::yield();
    };
    const std::string refused = "Table Fees01 cannot be used: NOT NULL constraint failed: Fees01.a";
    EXPECT_EQ(peer.query({"SELECT b FROM Fees01"}).error, refused);
    EXPECT_EQ(peer.query({"SELECT typeof(Mark) || ' ' || quote(Mark) AS Mark FROM Marks"}).rows,
              (Rows{{{"Mark", "real 1.23456789012345671677e+19"}}}));

    // Were a new engine to try again, the mended row would let it bring the table back.
    server.sql("UPDATE Fees01 SET a = 'mended'");
    killEngine();
    EXPECT_EQ(peer.query({"SELECT b FROM Fees01"}).error, refused);
    EXPECT_EQ(peer.query({"DROP TABLE Fees01"}).error, "");
    EXPECT_EQ(peer.query({"CREATE TABLE Fees01(a text)"}).error, "");
    killEngine();
    EXPECT_EQ(peer.query({"INSERT INTO Fees01 VALUES ('new')"}).error, "");
    EXPECT_EQ(peer.query({"SELECT a FROM Fees01"}).rows, (Rows{{{"a", "new"}}}));

    EXPECT_EQ(logged("Table Marks: extra rules removed, all rows kept"), 1);
    EXPECT_EQ(logged("Table Fees01: kept as it was, cannot be used"), 1);
}

namespace {

/// Tables that no engine can bring back, whose stored forms come to three megabytes: each new engine's open request
/// tells of them, far more than the socket's buffers hold.
void plantLongUnusableTables(const LocalServer::Options& options)
{
    std::string error;
    ASSERT_TRUE(createDatabase(options.dbFile, options.password, L"Hillcrest", error)) << error;
    bool opened = false;
    const auto owner = CDatabase::Open(
        options.dbFile, options.password, [] { return true; }, opened, error, CDatabase::Statements::owners);
    ASSERT_TRUE(opened) << error;
    for (const char* table : {"Fees01", "Fees02", "Fees03"}) {
        const std::string name = table;
        for (const std::string& sql :
             {"CREATE TABLE " + name + "(a text, b text)", "INSERT INTO " + name + " VALUES (NULL, 'x')",
              std::string{"PRAGMA writable_schema = ON"},
              "UPDATE sqlite_master SET sql = 'CREATE TABLE " + name + "(a text not null default ''d'', b text /*" +
                  std::string(1024 * 1024, 'f') + "*/)' WHERE name = '" + name + "'",
              std::string{"PRAGMA writable_schema = OFF"}}) {
            Rows ignored;
            ASSERT_TRUE(owner->Execute(sql, ignored, error)) << error;
        }
    }
}

/// The engine process that the server starts next, stopped as soon as it is there.
std::unique_ptr<Frozen> freezeTheNext(pid_t before, const std::future<Outcome>& reply)
{
    while (reply.wait_for(0s) != std::future_status::ready)
        for (const pid_t engine : enginesOf(getpid()))
            if (engine != before && !hasEnded(engine))
                return std::make_unique<Frozen>(engine);
    return nullptr;
}

pid_t killedWhileIdle(LocalServer& server)
{
    const pid_t engine = server.state().database->engineProcessId();
    EXPECT_TRUE(signalOwn(engine, SIGKILL)) << engine;
    EXPECT_TRUE(eventually([&] { return hasEnded(engine); }));
    return engine;
}

std::uint64_t receivedSoFar(LocalServer& server)
{
    libtov::tovnet::network_traffic traffic;
    server.state().server->traffic(traffic);
    return traffic.in;
}

/// The stop that a signal asks for, as the window makes it: how long it takes. One that waits for the engines that the
/// test holds longer than the rules allow is let go then, so that it ends at last.
Clock::duration stopBySignal(LocalServer& server, Clock::duration allowed, std::optional<ChildProcess::EndsHeld>& held,
                             std::unique_ptr<Frozen>& frozen)
{
    const auto start = Clock::now();
    std::raise(SIGTERM);
    auto stopping = std::async(std::launch::async, [&] { server.stop(); });
    if (stopping.wait_for(allowed) != std::future_status::ready) {
        frozen.reset();
        held.reset();
    }
    stopping.get();
    return Clock::now() - start;
}

} // namespace

TEST(EngineProcess, AnEngineFrozenBeforeItHasReadALongOpenRequestIsReplacedAndHoldsNoStop)
{
    const LocalServer::Options options{.dbFile = scratchPath(L"long forms.tndb"), .statementTimeLimit = 5s};
    plantLongUnusableTables(options);
    const StopSignals stopSignals;
    LocalServer server{options};
    ASSERT_THAT(Peer{server.clientSettings()}.query({"SELECT b FROM Fees01"}).error, HasSubstr("cannot be used"));
    std::optional<ChildProcess::EndsHeld> noneHeld;
    for (const bool signalled : {false, true}) {
        SCOPED_TRACE(signalled ? "and a signal" : "alone");
        const pid_t idle = killedWhileIdle(server);
        const auto asked = Clock::now();
        auto reply = sent(server.clientSettings(), {"SELECT 1"});
        std::unique_ptr<Frozen> frozen = freezeTheNext(idle, reply);
        ASSERT_TRUE(frozen);
        if (!signalled) {
            // The frozen one is killed after two seconds of taking nothing, and the request runs on the next.
            const auto killed = killedAfter(frozen->id(), asked);
            EXPECT_GE(killed, EngineProcess::longestSilence);
            EXPECT_LT(killed, EngineProcess::longestSilence + ChildProcess::moment + ownTime);
            const auto allowed = options.statementTimeLimit + EngineProcess::longestBeyondLimit + ownTime;
            const bool answered = reply.wait_for(allowed - (Clock::now() - asked)) == std::future_status::ready;
            EXPECT_TRUE(answered);
            frozen.reset(); // a send that waits for it goes on
            const Outcome outcome = reply.get();
            EXPECT_EQ(outcome.error, "");
            EXPECT_GE(outcome.took, EngineProcess::longestSilence);
            EXPECT_LT(outcome.took, allowed);
            continue;
        }
        // The send stops at once, and the stop waits only a moment for the killed engine's end.
        const auto allowed = ChildProcess::moment + ownTime;
        EXPECT_LT(stopBySignal(server, allowed, noneHeld, frozen), allowed);
        EXPECT_THAT(reply.get().error, testing::Eq("Operation aborted"));
        EXPECT_TRUE(std::ranges::all_of(enginesOf(getpid()), hasEnded));
    }
}

TEST(EngineProcess, AfterAKillThreeEnginesInARowThatFreezeAsTheyOpenAreTheLastAndTheNextRequestIsToldWhy)
{
    const LocalServer::Options options{.dbFile = scratchPath(L"frozen in a row.tndb"), .statementTimeLimit = 2s};
    plantLongUnusableTables(options);
    LocalServer server{options};
    const pid_t first = server.state().database->engineProcessId();
    // Known first, so that its statement runs whole rather than in a newcomer's slice.
    ASSERT_EQ(sent(server.clientSettings(), {"SELECT 1"}).get().error, "");
    // Killed at its limit; the engine started in its place opens the file in the time of the killer's turn.
    auto killer = sent(server.clientSettings(), {unstoppableStatement()});

    // Each engine that comes is frozen before it has read its open request, until the request that comes once the
    // third has been ended is answered.
    std::vector<pid_t> seen;
    std::vector<std::unique_ptr<Frozen>> frozen;
    std::optional<std::future<Outcome>> next;
    while (!next || next->wait_for(0s) != std::future_status::ready) {
        for (const pid_t engine : enginesOf(getpid()))
            if (engine != first && !hasEnded(engine) && std::ranges::find(seen, engine) == seen.end()) {
                seen.push_back(engine);
                frozen.push_back(std::make_unique<Frozen>(engine));
            }
        if (!next && seen.size() >= 3 && hasEnded(seen[2]))
            next = sent(server.clientSettings(), {"SELECT 1"});
    }
    EXPECT_THAT(killer.get().error, HasSubstr("ran longer than 2 seconds"));
    // The killer's turn ended with the third, and the next request's own engine, frozen too, is not replaced.
    const Outcome outcome = next->get();
    EXPECT_THAT(outcome.error,
                HasSubstr("The database engine did not open the file: it gave no sign of work for 2 seconds"));
    EXPECT_GE(outcome.took, EngineProcess::longestSilence);
    EXPECT_LT(outcome.took, EngineProcess::longestSilence + ownTime);
    EXPECT_EQ(seen.size(), 4U);

    // Once nothing freezes, the next engine opens the file and serves.
    frozen.clear();
    EXPECT_EQ(sent(server.clientSettings(), {"SELECT 1"}).get().error, "");
}

TEST(EngineProcess, AKilledEngineThatDoesNotEndHoldsNoRequestNorTheStopAndOneIsKeptBesideTheRunningOne)
{
    const LocalServer::Options options{.dbFile = scratchPath(L"held.tndb"), .statementTimeLimit = 2s};
    const StopSignals stopSignals;
    LocalServer server{options};
    Peer peer{server.clientSettings()};
    peer.query({"CREATE TABLE Marks(Mark text)"});
    const auto limit = options.statementTimeLimit;
    const auto engine = [&] { return server.state().database->engineProcessId(); };

    std::optional<ChildProcess::EndsHeld> held{std::in_place};
    struct Case {
        const char* name;
        std::string answer;    ///< empty where another engine runs the request
        Clock::duration waits; ///< for an engine, from when the request came whole
    };
    // The first that does not end is kept beside the next engine, which is started at once; the next one that does
    // not end holds its place, and the request is told at its limit and the time beyond it.
    for (const Case& tried : {Case{"one kept", "", 0s}, Case{"two kept", EngineProcess::beingOpenedText,
                                                             limit + EngineProcess::longestBeyondLimit}}) {
        const pid_t killed = killedWhileIdle(server);
        const auto start = Clock::now();
        const CDbwire reply = peer.query({insertOf(tried.name)});
        const auto took = Clock::now() - start;
        EXPECT_EQ(reply.error, tried.answer) << tried.name;
        EXPECT_GE(took, tried.waits) << tried.name;
        EXPECT_LT(took, tried.waits + ownTime) << tried.name;
        if (tried.answer.empty()) {
            EXPECT_NE(engine(), killed) << tried.name;
            EXPECT_NE(engine(), 0) << tried.name;
        } else {
            EXPECT_EQ(engine(), 0) << tried.name;
        }
    }
    // Once they have ended, the next request has an engine.
    held.reset();
    EXPECT_EQ(peer.query({insertOf("ended")}).error, "");
    EXPECT_EQ(peer.query({"SELECT count(*) AS n FROM Marks"}).rows, (Rows{{{"n", "2"}}}));

    // Two that do not end, and a request that waits for them when the signal comes.
    held.emplace();
    std::uint64_t requestBytes = 0;
    for (int round = 0; round < 2; ++round) {
        killedWhileIdle(server);
        const std::uint64_t from = receivedSoFar(server);
        peer.query({"SELECT 1"});
        requestBytes = receivedSoFar(server) - from;
    }
    const std::uint64_t before = receivedSoFar(server);
    auto reply = sent(server.clientSettings(), {"SELECT 1"});
    // The server has it whole once it has received as many bytes as the same request took: whether a handler has
    // taken it up by then or not, the stop answers it.
    ASSERT_TRUE(eventually([&] { return receivedSoFar(server) >= before + requestBytes; }));
    // The stop waits for neither: it lets each go after a moment.
    std::unique_ptr<Frozen> none;
    const auto allowed = 2 * ChildProcess::moment + ownTime;
    EXPECT_LT(stopBySignal(server, allowed, held, none), allowed);
    // Told of the stop, or, where its time came first on a loaded machine, of the engines that it waited for.
    EXPECT_THAT(reply.get().error,
                testing::AnyOf(testing::Eq("Operation aborted"), testing::Eq(EngineProcess::beingOpenedText)));
}

TEST(EngineProcess, AnEngineKilledAtItsLimitBesideOneThatTheSystemHoldsIsReplacedAtOnce)
{
    const LocalServer::Options options{.dbFile = scratchPath(L"held beside.tndb"), .statementTimeLimit = 2s};
    LocalServer server{options};
    Peer peer{server.clientSettings()};
    // The first engine, killed while idle, does not end: it is kept beside the next.
    const pid_t first = server.state().database->engineProcessId();
    const ChildProcess::EndsHeld held{first};
    ASSERT_TRUE(signalOwn(first, SIGKILL)) << first;
    EXPECT_EQ(peer.query({"SELECT 1"}).error, "");
    const pid_t second = server.state().database->engineProcessId();
    ASSERT_NE(second, first);
    // Which the next request waits for, as the end of the first is looked for a moment after its kill.
    EXPECT_EQ(peer.query({"SELECT 1"}).error, "");
    // The next, killed at its limit, ends as engines do, and another takes its place at once, in the time of that
    // request.
    const auto start = Clock::now();
    EXPECT_EQ(peer.query({unstoppableStatement()}).error, "The statement ran longer than 2 seconds and was stopped");
    const auto took = Clock::now() - start;
    EXPECT_GE(took, options.statementTimeLimit + EngineProcess::grace);
    EXPECT_LT(took, options.statementTimeLimit + EngineProcess::grace + ownTime);
    const pid_t third = server.state().database->engineProcessId();
    EXPECT_NE(third, 0);
    EXPECT_NE(third, second);
    EXPECT_EQ(peer.query({"SELECT 1"}).error, "");
}

TEST(EngineProcess, AStatementPastItsLimitOnAnEngineThatDoesNotEndAtItsKillIsAnsweredWithinTwoSecondsOfTheLimit)
{
    const LocalServer::Options options{.dbFile = scratchPath(L"held past limit.tndb"), .statementTimeLimit = 2s};
    LocalServer server{options};
    Peer peer{server.clientSettings()};
    // Known first, so that its statement runs whole rather than in a newcomer's slice.
    ASSERT_EQ(peer.query({"SELECT 1"}).error, "");
    const pid_t first = server.state().database->engineProcessId();
    const std::optional<ChildProcess::EndsHeld> held{std::in_place};
    // Its end is not waited for: the next engine is started at once.
    const auto start = Clock::now();
    EXPECT_EQ(peer.query({unstoppableStatement()}).error, "The statement ran longer than 2 seconds and was stopped");
    const auto took = Clock::now() - start;
    EXPECT_GE(took, options.statementTimeLimit + EngineProcess::grace);
    EXPECT_LT(took, options.statementTimeLimit + EngineProcess::grace + ownTime);
    // The killed one is kept beside the next engine, which serves.
    EXPECT_EQ(peer.query({"SELECT 1"}).error, "");
    EXPECT_NE(server.state().database->engineProcessId(), first);
}

namespace {

/// The processor time that the threads of this process have used, less that of the calling one. A test that sends its
/// requests and waits for their replies on its own thread reads what the server, which runs here, used meanwhile.
Clock::duration othersProcessorTime()
{
    timespec process{}, thread{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
    return std::chrono::seconds{process.tv_sec - thread.tv_sec} +
           std::chrono::nanoseconds{process.tv_nsec - thread.tv_nsec};
}

} // namespace

TEST(EngineProcess, KilledEnginesThatATracerHoldsUnreapedAreWaitedForWithoutKeepingTheServerBusy)
{
    const LocalServer::Options options{.dbFile = scratchPath(L"traced.tndb"), .statementTimeLimit = 1s};
    LocalServer server{options};
    Peer peer{server.clientSettings()};
    const auto engine = [&] { return server.state().database->engineProcessId(); };
    const auto startedAt = Clock::now();
    const auto usedBefore = othersProcessorTime();

    // Two engines killed while idle, which have ended but cannot be reaped while a debugger, say, holds them: the
    // first is kept beside the next, which takes its place once it is killed too.
    std::list<Traced> tracers;
    for (int round = 0; round < 2; ++round) {
        const int killed = engine();
        ASSERT_NE(killed, 0) << round;
        if (const std::string& refusal = tracers.emplace_back(killed).refusal(); !refusal.empty())
            GTEST_SKIP() << "This test holds the engine as a tracer, from a process that is not the engine's parent, "
                            "which the system refused: "
                         << refusal << ". It takes root, or a ptrace_scope of 0.";
        ASSERT_TRUE(signalOwn(killed, SIGKILL)) << round;
        ASSERT_TRUE(eventually([&] { return hasEnded(killed); })) << round;
        EXPECT_EQ(peer.query({"SELECT 1"}).error, round == 0 ? "" : EngineProcess::beingOpenedText) << round;
    }
    ASSERT_EQ(engine(), 0);
    EXPECT_EQ(peer.query({"SELECT 1"}).error, EngineProcess::beingOpenedText);

    // Each wait for them took the time of a request, but next to nothing of the processor's.
    const auto waited = Clock::now() - startedAt;
    const auto used = othersProcessorTime() - usedBefore;
    EXPECT_LT(used, waited / 10) << std::chrono::duration<double>(used).count() << " s of "
                                 << std::chrono::duration<double>(waited).count() << " s";

    // Once let go, they are reaped, and an engine is started again.
    tracers.clear();
    EXPECT_EQ(peer.query({"SELECT 1"}).error, "");
}
