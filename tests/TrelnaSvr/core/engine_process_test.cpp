// The database engine runs in a process of its own, which the server ends from outside: when a statement outlasts its
// limit where the engine asks nobody, when the engine goes down, and when the server itself goes.

#include "TrelnaSvr/core/new_database.h"
#include "local_server/peer.h"
#include "local_server/server_process.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "support/hostile_sql.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fstream>
#include <future>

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

/// Gone, or ended and waiting for its parent.
bool hasEnded(pid_t process)
{
    std::ifstream status{"/proc/" + std::to_string(process) + "/stat"};
    std::string id, name, state;
    return !(status >> id >> name >> state) || state == "Z";
}

pid_t engineOf(const ServerProcess& server)
{
    const std::vector<pid_t> engines = childrenOf(server.id());
    EXPECT_EQ(engines.size(), 1u);
    return engines.empty() ? 0 : engines.front();
}

/// As another program or the system would; never a process group, which 0 would name.
void signalEngine(const ServerProcess& server, int signal)
{
    if (const pid_t engine = engineOf(server); engine > 0)
        ::kill(engine, signal);
}

class EngineProcessTest : public testing::Test {
protected:
    void SetUp() override { Peer{server.clientSettings()}.query({"CREATE TABLE Marks(Mark text)"}); }

    const LocalServer::Options options{.dbFile = scratchPath(L"engine.tndb"), .statementTimeLimit = 2s};
    std::optional<ServerProcess> running{std::in_place, options};
    ServerProcess& server = *running;
};

} // namespace

TEST_F(EngineProcessTest, AStatementOrListThatTheWatchCannotStopEndsASecondPastItsLimitAndTheOthersAreAnswered)
{
    for (const std::vector<std::string>& request :
         {std::vector{unstoppableStatement()},
          std::vector<std::string>{"INSERT INTO Marks VALUES ('first')", unstoppableStatement()}}) {
        const pid_t engine = engineOf(server);
        auto longOne = sent(server.clientSettings(), request);
        std::this_thread::sleep_for(300ms);
        auto other = sent(server.clientSettings(), {"SELECT 1"});

        const Outcome stopped = longOne.get();
        EXPECT_EQ(stopped.error, "The statement ran longer than 2 seconds and was stopped");
        EXPECT_GT(stopped.took, 2s);
        EXPECT_LT(stopped.took, 3s + 500ms);
        const Outcome waited = other.get();
        EXPECT_EQ(waited.error, "");
        EXPECT_LT(waited.took, 4s);
        EXPECT_TRUE(hasEnded(engine));
        EXPECT_NE(engineOf(server), engine);
    }
    EXPECT_EQ(countOfMarks(server.clientSettings()), "0");
}

TEST_F(EngineProcessTest, AnEngineThatGoesDownDuringAWriteOrAnOpenListLeavesNothingAndTheNextRequestIsServed)
{
    for (const int signal : {SIGSEGV, SIGKILL})
        for (const std::vector<std::string>& request :
             {std::vector{slowWrite}, std::vector<std::string>{"INSERT INTO Marks VALUES ('first')", slowWrite}}) {
            auto cut = sent(server.clientSettings(), request);
            std::this_thread::sleep_for(500ms);
            signalEngine(server, signal);
            EXPECT_EQ(cut.get().error, "The statement ended the database engine, which was started again")
                << signal << " " << request.size();
            EXPECT_EQ(countOfMarks(server.clientSettings()), "0") << signal << " " << request.size();
        }
    EXPECT_EQ(sent(server.clientSettings(), {"INSERT INTO Marks VALUES ('after')"}).get().error, "");
    EXPECT_EQ(countOfMarks(server.clientSettings()), "1");
}

TEST_F(EngineProcessTest, TheEngineEndsWithinASecondOfItsServerAndANewServerOpensTheFile)
{
    const pid_t engine = engineOf(server);
    auto cut = sent(server.clientSettings(), {"INSERT INTO Marks VALUES ('first')", slowWrite});
    std::this_thread::sleep_for(500ms);
    running.reset(); // as kill -9 does
    const auto killed = Clock::now();
    while (!hasEnded(engine) && Clock::now() - killed < 2s)
        std::this_thread::sleep_for(10ms);
    EXPECT_LT(Clock::now() - killed, 1s);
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
    const ServerProcess server{{}};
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
        ASSERT_GT(engine, 0);
        ::kill(engine, SIGKILL);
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
