// What one client, hostile or broken, can do to the server: each case runs against the real server over TLS and ends
// with another client being answered.

#include "Dbwire/envelope.h"
#include "TrelnaSvr/core/new_database.h"
#include "local_server/peer.h"
#include "local_server/server_process.h"
#include "measure/measure.h"
#include "platform/system/file_descriptor.h"
#include "platform/system/text.h"
#include "support/eventually.h"
#include "support/scratch.h"

#include <arpa/inet.h>
#include <boost/endian/conversion.hpp>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <csignal>
#include <future>
#include <list>
#include <thread>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

constexpr std::uint32_t identification = 0x54524C4E;

/// The address sanitizer keeps freed memory for a while, and in its own heap.
constexpr bool memoryIsOurs()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

constexpr double mostMegabytesAtRest = 150;

FileDescriptor connectedSocket(int port)
{
    FileDescriptor socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    const sockaddr_in address{AF_INET, htons(static_cast<std::uint16_t>(port)), {htonl(INADDR_LOOPBACK)}};
    EXPECT_EQ(::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return socket;
}

std::string header(std::uint32_t number, std::uint32_t length)
{
    std::string text;
    for (const std::uint32_t field : {identification, number, length}) {
        const std::uint32_t big = boost::endian::native_to_big(field);
        text.append(reinterpret_cast<const char*>(&big), sizeof big);
    }
    return text;
}

/// A TLS client of our own, whose versions and ciphers the test chooses, and which sends whatever it is told.
class TlsClient {
public:
    struct Offer {
        int highestVersion = TLS1_3_VERSION;
        const char* ciphers = nullptr; ///< For TLS 1.2.
    };

    explicit TlsClient(int port, Offer offer = {TLS1_3_VERSION, nullptr})
        : context{SSL_CTX_new(TLS_client_method()), SSL_CTX_free}, socket{connectedSocket(port)}, ssl{nullptr, SSL_free}
    {
        SSL_CTX_set_max_proto_version(context.get(), offer.highestVersion);
        if (offer.ciphers) {
            EXPECT_EQ(SSL_CTX_set_cipher_list(context.get(), offer.ciphers), 1) << offer.ciphers;
        }
        ssl.reset(SSL_new(context.get()));
        SSL_set_fd(ssl.get(), socket.get());
    }

    bool handshake() { return SSL_connect(ssl.get()) == 1; }

    /// False once the server has closed the connection.
    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const int sent =
                SSL_write(ssl.get(), bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
            if (sent <= 0)
                return false;
            bytes.remove_prefix(sent);
        }
        return true;
    }

    /// A query as the client program frames it, and its reply's error text; nullopt when no reply came.
    std::optional<CDbwire> query(const std::string& sql)
    {
        std::string request, reason;
        EXPECT_TRUE(Serialize(CSQL{sql}, request, reason, true, true)) << reason;
        setMode(request, sqlMode::query);
        if (!send(header(1, static_cast<std::uint32_t>(request.size())) + request))
            return std::nullopt;
        std::string head(12, '\0');
        if (!receive(head))
            return std::nullopt;
        std::uint32_t length = 0;
        std::memcpy(&length, head.data() + 8, sizeof length);
        std::string payload(boost::endian::big_to_native(length), '\0');
        CDbwire reply;
        if (!receive(payload) || !Deserialize(reply, payload, reason, true, true))
            return std::nullopt;
        return reply;
    }

private:
    bool receive(std::string& buffer)
    {
        for (std::size_t filled = 0; filled < buffer.size();) {
            const int count = SSL_read(ssl.get(), buffer.data() + filled, static_cast<int>(buffer.size() - filled));
            if (count <= 0)
                return false;
            filled += count;
        }
        return true;
    }

    std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> context;
    FileDescriptor socket;
    std::unique_ptr<SSL, void (*)(SSL*)> ssl;
};

bool answers(const ConnectionSettings& settings)
{
    try {
        return Peer{settings}.query({"SELECT 1 AS one"}).rows == Rows{{{"one", "1"}}};
    } catch (const std::runtime_error&) { // refused, or gone
        return false;
    }
}

class HostileClient : public testing::Test {
protected:
    HostileClient() { std::signal(SIGPIPE, SIG_IGN); }

    std::string errorOf(Peer& peer, const std::string& sql)
    {
        const CDbwire reply = peer.query({sql});
        EXPECT_FALSE(reply.success) << sql;
        return reply.error;
    }

    const std::filesystem::path file = scratchPath(L"school.tndb");
    const LocalServer::Options options{.dbFile = file};
};

} // namespace

TEST_F(HostileClient, ExtensionFunctionsAndVirtualTablesAreRefusedAndTheServerLives)
{
    auto server = std::make_unique<ServerProcess>(options);
    {
        Peer peer{server->clientSettings()};
        EXPECT_THAT(errorOf(peer, "SELECT rtreenode(2, NULL)"), HasSubstr("ot authorized"));

        ASSERT_TRUE(peer.query({"CREATE TABLE t(x)"}).success);
        ASSERT_TRUE(peer.query({"CREATE TRIGGER boom AFTER INSERT ON t BEGIN SELECT rtreenode(2, NULL); END"}).success);
        EXPECT_THAT(errorOf(peer, "INSERT INTO t VALUES (1)"), HasSubstr("ot authorized"));

        EXPECT_THAT(errorOf(peer, "CREATE VIRTUAL TABLE ft USING fts3(a)"), HasSubstr("ot authorized"));
        EXPECT_EQ(errorOf(peer, "INSERT INTO ft_segdir VALUES (0, 0, 0, 0, 0, x'ff')"), "No such table: ft_segdir");
        EXPECT_EQ(errorOf(peer, "SELECT * FROM ft WHERE ft MATCH 'a'"), "No such table: ft");

        // What the client's own statements use still works.
        EXPECT_EQ(peer.query({"SELECT upper(substr('xab', 2)) || count(*) || date('2024-03-07', '+1 day') || "
                              "ifnull(NULL, replace('a-b', '-', char(32))) || max(CAST('7' AS integer)) AS v"})
                      .rows,
                  (Rows{{{"v", "AB12024-03-08a b7"}}}));
        EXPECT_TRUE(peer.query({"CREATE TABLE Renamed(a)"}).success);
        EXPECT_TRUE(peer.query({"ALTER TABLE Renamed ADD COLUMN b"}).success);
        EXPECT_TRUE(peer.query({"ALTER TABLE Renamed RENAME TO Renamed2"}).success);
    }
    // The trigger stays in the file, and fails its insert after every start.
    server = std::make_unique<ServerProcess>(options);
    Peer peer{server->clientSettings()};
    EXPECT_THAT(errorOf(peer, "INSERT INTO t VALUES (2)"), HasSubstr("ot authorized"));
    EXPECT_EQ(peer.query({"SELECT count(*) AS n FROM t"}).rows, (Rows{{{"n", "0"}}}));
    EXPECT_TRUE(answers(server->clientSettings()));
}

TEST_F(HostileClient, AFileThatHoldsAVirtualTableOrACallOfAnExtensionAlreadyFailsEachUseOfThem)
{
    std::string reason;
    ASSERT_TRUE(createDatabase(file, options.password, L"Hillcrest", reason)) << reason;
    const auto script =
        scratchFile(L"script", "PRAGMA key = 'it''s a long password'; PRAGMA kdf_iter = 4000;\n"
                               "CREATE VIRTUAL TABLE ft USING fts3(a);\n"
                               "INSERT INTO ft VALUES ('apple');\n"
                               "UPDATE ft_segdir SET root = x'ff00ff00ff';\n"
                               "CREATE VIEW boomview AS SELECT rtreenode(2, NULL) AS r;\n"
                               "CREATE TABLE t(x);\n"
                               "CREATE TRIGGER boom AFTER INSERT ON t BEGIN SELECT rtreenode(2, NULL); END;\n");
    outputOf("sqlcipher " + file.native() + " < " + script.native());

    const ServerProcess server{options};
    Peer peer{server.clientSettings()};
    for (const char* sql :
         {"SELECT * FROM ft", "SELECT * FROM ft WHERE ft MATCH 'apple'", "INSERT INTO ft VALUES ('x')",
          "SELECT * FROM ft_segdir", "UPDATE FT_SEGDIR SET root = x'00'", "DELETE FROM ft_content", "DROP TABLE ft",
          "SELECT * FROM boomview", "INSERT INTO t VALUES (1)"})
        EXPECT_THAT(errorOf(peer, sql), testing::AnyOf(HasSubstr("ot authorized"), HasSubstr("is prohibited"))) << sql;
    EXPECT_TRUE(answers(server.clientSettings()));
}

TEST_F(HostileClient, AnEndlessStatementIsStoppedAtTheLimitAndTheOthersGoOn)
{
    const ServerProcess server{{.dbFile = file, .statementTimeLimit = 2s}};
    Peer{server.clientSettings()}.query({"CREATE TABLE t(x)"});
    const auto endless = [settings = server.clientSettings()](std::string sql) {
        return std::async(std::launch::async, [=] { return Peer{settings}.query({sql}).error; });
    };
    auto reading = endless("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT count(*) FROM r");
    auto writing =
        endless("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) INSERT INTO t SELECT x FROM r");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(answers(server.clientSettings()));

    EXPECT_EQ(reading.get(), "The statement ran longer than 2 seconds and was stopped");
    EXPECT_EQ(writing.get(), "The statement ran longer than 2 seconds and was stopped");
    EXPECT_EQ(Peer{server.clientSettings()}.query({"SELECT count(*) AS n FROM t"}).rows, (Rows{{{"n", "0"}}}));
}

TEST_F(HostileClient, ConnectionsThatNeverSpeakKeepNobodyOutForLong)
{
    rlimit own{};
    getrlimit(RLIMIT_NOFILE, &own);
    ASSERT_GE(own.rlim_max, 2000u);
    const rlimit enough{own.rlim_max, own.rlim_max};
    setrlimit(RLIMIT_NOFILE, &enough);

    const ServerProcess server{options, 1024}; // the usual limit of a process
    std::list<FileDescriptor> silent;
    for (int count = 0; count < 1100; ++count)
        silent.push_back(connectedSocket(server.clientSettings().port));
    EXPECT_TRUE(eventually([&] { return answers(server.clientSettings()); }));
    setrlimit(RLIMIT_NOFILE, &own);
}

TEST_F(HostileClient, TheServerTakesTheOpenFilesItMayAndSaysWhenItRefusesAConnection)
{
    rlimit own{};
    getrlimit(RLIMIT_NOFILE, &own);
    const rlimit usual{std::min<rlim_t>(1024, own.rlim_max), own.rlim_max};
    setrlimit(RLIMIT_NOFILE, &usual);
    LocalServer server{{.network = {.connection_limit = 2, .first_message_time = 1s}}};
    rlimit taken{};
    getrlimit(RLIMIT_NOFILE, &taken);
    EXPECT_EQ(taken.rlim_cur, own.rlim_max);

    const auto logged = [&](const std::string& part) {
        const std::lock_guard lock{server.state().stateLock};
        return std::ranges::any_of(server.state().activityLog, [&](const auto& entry) {
            return toNarrow(entry.event).find(part) != std::string::npos;
        });
    };
    const FileDescriptor first = connectedSocket(server.clientSettings().port);
    const FileDescriptor second = connectedSocket(server.clientSettings().port);
    const FileDescriptor third = connectedSocket(server.clientSettings().port);
    EXPECT_TRUE(eventually([&] { return logged("refused: the server has 2 connections, as many as it takes"); }));
    EXPECT_TRUE(eventually([&] { return logged("could not connect: No request within 1 second"); }));
    EXPECT_TRUE(eventually([&] { return answers(server.clientSettings()); }));
    setrlimit(RLIMIT_NOFILE, &own);
}

TEST_F(HostileClient, RefusedLargeResultsAndHalfSentMessagesGiveTheirMemoryBack)
{
    const ServerProcess server{options};
    {
        std::vector<std::future<std::string>> queries;
        for (int count = 0; count < 8; ++count)
            queries.push_back(std::async(std::launch::async, [settings = server.clientSettings()] {
                return Peer{settings}
                    .query({"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                            "SELECT printf('%1000d', i) FROM n"})
                    .error;
            }));
        for (auto& query : queries)
            EXPECT_EQ(query.get(), "The result is too large");
    }
    if (memoryIsOurs()) {
        EXPECT_LT(residentMegabytes(server.id()), mostMegabytesAtRest);
    }

    // Each has said something first, so that the wait for a first message does not end it.
    std::list<TlsClient> halfSent;
    int refused = 0;
    const std::string half(128 * 1024 * 1024, 'x');
    for (int count = 0; count < 12; ++count) {
        TlsClient& client = halfSent.emplace_back(server.clientSettings().port);
        ASSERT_TRUE(client.handshake());
        ASSERT_TRUE(client.query("SELECT 1"));
        if (!client.send(header(2, 256 * 1024 * 1024) + half))
            ++refused;
    }
    EXPECT_GE(refused, 8);
    if (memoryIsOurs()) {
        EXPECT_LT(residentMegabytes(server.id()), 512 + mostMegabytesAtRest);
    }
    halfSent.clear();
    if (memoryIsOurs()) {
        EXPECT_TRUE(eventually([&] { return residentMegabytes(server.id()) < mostMegabytesAtRest; }));
    }
    EXPECT_TRUE(answers(server.clientSettings()));
}

TEST_F(HostileClient, TlsTwelveOffersOnlyForwardSecretKeyExchangeWithAuthenticatedEncryption)
{
    LocalServer server;
    const std::tuple<int, const char*, bool> offers[] = {
        {TLS1_2_VERSION, "AES256-GCM-SHA384:AES128-GCM-SHA256", false}, // RSA key exchange
        {TLS1_2_VERSION, "AES128-SHA256:AES256-SHA", false},
        {TLS1_2_VERSION, "ECDHE-RSA-AES128-SHA256:ECDHE-RSA-AES256-SHA", false}, // not authenticated encryption
        {TLS1_2_VERSION, "ECDHE-RSA-AES256-GCM-SHA384", true},
        {TLS1_2_VERSION, "ECDHE-RSA-CHACHA20-POLY1305", true},
        {TLS1_3_VERSION, nullptr, true},
    };
    for (const auto& [version, ciphers, accepted] : offers) {
        TlsClient client{server.clientSettings().port, {version, ciphers}};
        EXPECT_EQ(client.handshake(), accepted) << (ciphers ? ciphers : "TLS 1.3");
        if (accepted) {
            EXPECT_TRUE(client.query("SELECT 1").value_or(CDbwire{}).success);
        }
    }
    EXPECT_TRUE(answers(server.clientSettings()));
}
