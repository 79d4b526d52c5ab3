/*
 * Exercises a running server from the client's side: a Peer sends a request text, a mode number
 * and "#" ahead of a serialized body, and the test compares the deserialized reply. Most tests
 * share the fixture's server and reach into its state for the update folder, the sessions or the
 * announcement. Tests that need other limits, or a server that can be killed, start their own.
 * Where a test depends on something the server does in its own time, it polls for that state
 * rather than sleeping for a fixed period.
 */
#include "Dbwire/broadcast.h"
#include "Trelna/core/executor.h"
#include "TrelnaSvr/core/network_server.h"
#include "TrelnaSvr/core/update_distribution.h"
#include "local_server/peer.h"
#include "local_server/server_process.h"
#include "platform/tovnet/multicast.h"
#include "support/scratch.h"
#include "support/server/server_test.h"

#include <sys/resource.h>

#include <csignal>
#include <future>
#include <thread>

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class RequestTest : public ServerTest {
protected:
    /// Statements that the server is to run as one transaction.
    CDbwire askAll(Peer& client, const CSQLList& request)
    {
        std::string text, reason;
        CDbwire reply;
        EXPECT_TRUE(Serialize(request, text, reason, true, true)) << reason;
        // The mode is part of the text that goes out, so it can be set only once Serialize has
        // filled that text. The checks here are EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        setMode(text, sqlMode::transaction);
        EXPECT_TRUE(Deserialize(reply, client.send(text), reason, true, true)) << reason;
        return reply;
    }

    // The base class is constructed first, so the server is there when its settings are read, and
    // the peer is destroyed before it.
    Peer peer{server.clientSettings()};
};

} // namespace

TEST_F(RequestTest, ABadRequestCostsOnlyItsOwnReply)
{
    // The s suffix keeps the zero byte in the fourth message, which a plain literal would cut down
    // to "2#". An unknown mode is reported as such, and the other messages fail when their body is
    // unpacked.
    const std::pair<std::string, std::string> cases[] = {{"6#", "Unknown operation mode"},
                                                         {"0#garbage", "zlib error"},
                                                         {"5#garbage", "zlib error"},
                                                         {"2#\0\xFF"s, "zlib error"},
                                                         {"", "zlib error"}};
    for (const auto& [message, expected] : cases) {
        CDbwire reply;
        std::string reason;
        ASSERT_TRUE(Deserialize(reply, peer.send(message), reason, true, true)) << reason;
        EXPECT_EQ(reply, CDbwire{.error = expected});
    }
    // The same connection still answers after five bad messages. The statement names b before a,
    // yet the reply lists a first.
    EXPECT_EQ(peer.query({"SELECT 1 AS b, 2 AS a"}), (CDbwire{true, "", {"a", "b"}, {{{"a", "2"}, {"b", "1"}}}}));
}

TEST_F(RequestTest, ABlobRequestCannotFillTheMemoryWithEmptyRows)
{
    std::string request, reason;
    ASSERT_TRUE(Serialize(CDbwire{.rows = Rows(100'000)}, request, reason, true, true));
    for (const char* mode : {"1#", "2#"}) {
        CDbwire reply;
        ASSERT_TRUE(Deserialize(reply, peer.send(mode + request), reason, true, true)) << reason;
        EXPECT_THAT(reply.error, testing::StartsWith("input stream error"));
        EXPECT_EQ(reply.rows.size(), 0u);
    }
}

TEST_F(RequestTest, NoStatementKeepsTheServerFromStoppingOrEndingWithinFiveSeconds)
{
    CServerState& state = server.state();
    const std::function<void()> endings[] = {[&] { server.stop(); }, [&] { state.server.reset(); }};
    // Server threads change the sessions too, hence the lock. Without this wait the ending could
    // come before the request had arrived, and the test would pass without interrupting anything.
    const auto hasBegun = [&] {
        const std::lock_guard lock{state.stateLock};
        return std::ranges::any_of(state.sessions, [](const auto& entry) { return entry.second.userName == "ann"; });
    };
    // The first statement never ends but takes many small steps. The second spends its time inside
    // a single GLOB: from each of 100,000,000 starting points it matches up to 40,000 letters
    // before it misses the final b, so a check made only between steps would come far too late.
    const std::string statements[] = {
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i FROM n) SELECT count(*) FROM n",
        "SELECT printf('%.*c', 100000000, 'a') GLOB '*' || printf('%.*c', 40000, 'a') || 'b'", // in one call
    };
    for (const auto& sql : statements)
        for (const auto& end : endings) {
            server.start();
            // The query blocks until its reply comes, so it gets a thread and a Peer of its own.
            // sql is held by reference, which is sound because reply.get() returns within the same
            // iteration.
            auto reply = std::async([settings = server.clientSettings(), &sql] {
                return Peer{settings}.query({sql, "ann"});
            });
            while (!hasBegun())
                std::this_thread::yield();
            const auto ending = std::chrono::steady_clock::now();
            end();
            EXPECT_LT(std::chrono::steady_clock::now() - ending, std::chrono::seconds{5}) << sql.substr(0, 60);
            EXPECT_EQ(reply.get(), CDbwire{.error = "Operation aborted"}) << sql.substr(0, 60);
        }
}

TEST_F(RequestTest, AUserIsSignedInFromOneAddressAndARefusedStatementDoesNotRun)
{
    auto first = std::make_unique<Peer>(server.clientSettings());
    ASSERT_TRUE(first->query({"SELECT 1", "ann", "PC-A"}).success);

    const CSQL change{"UPDATE School04 SET Email = 'changed'", "ann", "PC-B"};
    EXPECT_THAT(peer.query(change).error, testing::StartsWith("Already logged in on address: 127.0.0.1:"));
    EXPECT_THAT(askAll(peer, {{change.sql}, "ann", "PC-B"}).error,
                testing::StartsWith("Already logged in on address: 127.0.0.1:"));
    // Still empty, so neither the single query nor the transaction ran its change before being
    // refused.
    EXPECT_EQ(scalar("SELECT Email FROM School04"), "");

    first.reset();
    // The query that ends this loop is also the one that makes the change checked below.
    while (!peer.query(change).success) // until the server has seen the first one go
        std::this_thread::yield();
    EXPECT_EQ(scalar("SELECT Email FROM School04"), "changed");
}

TEST_F(RequestTest, AClientThatIsTooOldMayOnlyAskUnchecked)
{
    // The version given here holds for the later requests on this connection, until another
    // exchange replaces it.
    peer.exchangeUpdate("1.2.1.1");
    const std::string refusal =
        "Message from Server: Trelna 1.2.1.1 is incompatible with this server. The lowest supported version is "
        "1.2.1.2. Please contact your system administrator.";
    EXPECT_EQ(peer.query({"SELECT 1"}).error, refusal);
    EXPECT_EQ(askAll(peer, {{"SELECT 1"}}).error, refusal);
    EXPECT_TRUE(peer.query({"SELECT 1"}, sqlMode::uncheckedQuery).success);

    peer.exchangeUpdate("1.2.1.2");
    EXPECT_TRUE(peer.query({"SELECT 1"}).success);
    // A transaction's reply joins the rows of its statements, in their order, under one list of
    // columns.
    EXPECT_EQ(askAll(peer, {{"SELECT 1 AS a", "SELECT 2 AS a"}}),
              (CDbwire{true, "", {"a"}, {{{"a", "1"}}, {{"a", "2"}}}}));
}

TEST_F(RequestTest, OffersThePackageInDistributionToOtherVersions)
{
    EXPECT_EQ(peer.exchangeUpdate("1.2.2.0"), CUpdate{});

    const auto folder = server.state().updateDistributionFolder;
    ASSERT_OK(distributeUpdatePackage(scratchFile(L"new.tnup", "a\0b"s), L"1.3.0.0", folder, error));
    // The offer carries a fixed file name, not that of the package handed in, and all three bytes
    // of the data, the zero included.
    const CUpdate offer{"1.3.0.0", "updPckg.tnup", "a\0b"s};
    EXPECT_EQ(peer.exchangeUpdate("1.2.0.9"), offer);
    for (const char* version : {"1.3.0.0", "1.2.0.8", ""})
        EXPECT_EQ(peer.exchangeUpdate(version), CUpdate{}) << version;

    updatePackageInfo package;
    ASSERT_OK(requestUpdatePackage(L"1.2.2.0", package, error));
    EXPECT_EQ(package.version, L"1.3.0.0");
    EXPECT_EQ(package.fileData, offer.fileData);

    // Once the stored file differs from what was distributed, it is no longer offered.
    ASSERT_OK(writeFile(folder / "updPckg.tnup", "tampered", error));
    EXPECT_EQ(peer.exchangeUpdate("1.2.2.0"), CUpdate{});
}

TEST(UpdateOffer, IsLeftOutWhileTheReplyBudgetCouldNotHoldIt)
{
    constexpr std::size_t megabyte = 1024 * 1024;
    // An address's one reply may hold three quarters of the budget: 12 MiB.
    LocalServer server{{.network = {.reply_budget = 16 * megabyte, .address_reply_budget = 4 * megabyte}}};
    std::wstring error;
    const auto folder = server.state().updateDistributionFolder;
    // Held twice, 7 MiB come to 14 and exceed the 12 allowed, though a single copy would fit. The
    // 1 MiB package below needs only 2.
    ASSERT_OK(
        distributeUpdatePackage(scratchFile(L"large.tnup", std::string(7 * megabyte, 'x')), L"1.3.0.0", folder, error));
    Peer peer{server.clientSettings()};
    EXPECT_EQ(peer.exchangeUpdate("1.2.2.0"), CUpdate{}) << "a package held twice over by its reply";
    ASSERT_OK(
        distributeUpdatePackage(scratchFile(L"small.tnup", std::string(megabyte, 'x')), L"1.3.0.1", folder, error));
    EXPECT_EQ(peer.exchangeUpdate("1.2.2.0").version, "1.3.0.1");
}

TEST_F(RequestTest, APackageThatCannotBeStoredLeavesTheOldOneOnOffer)
{
    const auto folder = server.state().updateDistributionFolder;
    ASSERT_OK(distributeUpdatePackage(scratchFile(L"old.tnup", "old"), L"1.3.0.0", folder, error));
    const auto package = folder / "new.tnup";
    ASSERT_OK(writeFile(package, std::string(10'000, 'n'), error));

    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // Writing the 10,000 bytes now fails after 4096. The hard limit stays as it was, so that the
    // soft one can be raised again, and SIGXFSZ is ignored because by default it would end the
    // process instead of failing the write.
    const rlimit fullDisk{4096, before.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &fullDisk);
    const bool distributed = distributeUpdatePackage(package, L"1.4.0.0", folder, error);
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_FALSE(distributed);
    EXPECT_EQ(peer.exchangeUpdate("1.2.2.0"), (CUpdate{"1.3.0.0", "updPckg.tnup", "old"}));

    // The same file can be distributed after the failure, so the failed attempt left it in place;
    // only success removes it.
    ASSERT_OK(distributeUpdatePackage(package, L"1.4.0.0", folder, error));
    EXPECT_EQ(peer.exchangeUpdate("1.2.2.0").version, "1.4.0.0");
    EXPECT_FALSE(exists(package));
}

TEST_F(RequestTest, AHundredClientsEachGetTheirOwnResultsAndErrors)
{
    // Here they all come from one address, as they would not from a hundred machines.
    LocalServer server{{.network = {.address_connection_limit = 100}}};
    server.sql("CREATE TABLE Visits(Client)");
    {
        // Leaving this block joins all the threads, so every insert is done before the rows are
        // counted.
        std::vector<std::jthread> clients;
        for (int number = 0; number < 100; ++number)
            clients.emplace_back([&server, id = std::to_string(number)] {
                Peer client{server.clientSettings()};
                EXPECT_TRUE(client.query({"INSERT INTO Visits VALUES (" + id + ")", "user" + id}).success);
                for (int round = 0; round < 10; ++round) {
                    // The client's number is in both the error and the row, so a reply that went
                    // to the wrong client would show: client 7 accepts only "No such table: T7"
                    // and n = 7.
                    EXPECT_EQ(client.query({"SELECT * FROM T" + id, "user" + id}).error, "No such table: T" + id);
                    EXPECT_THAT(client.query({"SELECT " + id + " AS n", "user" + id}).rows,
                                ElementsAre(Row{{"n", id}}));
                }
            });
    }
    EXPECT_EQ(server.sql("SELECT count(DISTINCT Client) AS n FROM Visits"), (Rows{{{"n", "100"}}}));
}

TEST_F(RequestTest, TheServerAnnouncesItselfOnlyWhileItRuns)
{
    libtov::tovnet::udp::multicast::receiver receiver{discoveryPort, discoveryGroup, "0.0.0.0"};
    std::string text, reason;
    ASSERT_TRUE(receiver.run(60'000, reason)) << reason;

    server.stop();
    announceServer(server.state());
    // Still waiting, so the announcement made while the server was stopped sent nothing. The same
    // receiver then takes the one made after the start.
    EXPECT_TRUE(receiver.running());

    server.start();
    announceServer(server.state());
    while (receiver.running())
        std::this_thread::yield();
    CBroadcast broadcast;
    ASSERT_TRUE(receiver.get(text, reason) && decodeBroadcast(broadcast, text, reason)) << reason;
    EXPECT_THAT(broadcast.hostAddresses, ElementsAre("127.0.0.1"));
}

TEST(Durability, AnAcknowledgedWriteSurvivesAKilledServer)
{
    const LocalServer::Options options{.dbFile = scratchPath(L"school.tndb")};
    ServerProcess process{options};
    Peer peer{process.clientSettings()};
    ASSERT_TRUE(peer.query({"CREATE TABLE Marks(Mark text)"}).success);
    // Each insert is a request of its own, and its success is confirmed before the next, so all 20
    // are acknowledged by the time of the kill.
    for (int mark = 0; mark < 20; ++mark)
        ASSERT_TRUE(peer.query({"INSERT INTO Marks VALUES (1)"}).success);
    process.kill();

    // A new server opens the same file, after the first process is gone, and must find every row.
    EXPECT_EQ(LocalServer{options}.sql("SELECT * FROM Marks").size(), 20u);
}
