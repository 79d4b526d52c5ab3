// What one client, hostile or broken, can do to the server: each case runs against the real server over TLS and ends
// with another client being answered.

#include "Dbwire/envelope.h"
#include "Trelna/core/executor.h"
#include "Trelna/core/statements.h"
#include "Trelna/reports/results/term_report_engine.h"
#include "TrelnaSvr/core/engine_process.h"
#include "TrelnaSvr/core/new_database.h"
#include "TrelnaSvr/core/request_handler.h"
#include "local_server/peer.h"
#include "local_server/server_process.h"
#include "measure/measure.h"
#include "platform/system/file_descriptor.h"
#include "platform/system/process.h"
#include "platform/system/text.h"
#include "platform/tovnet/internal/message_budget.h"
#include "platform/tovnet/internal/pace.h"
#include "platform/tovnet/internal/roster.h"
#include "sample_school/sample_school.h"
#include "support/eventually.h"
#include "support/hostile_sql.h"
#include "support/own_time.h"
#include "support/scratch.h"
#include "support/stuck_engine.h"
#include "support/tcp_ends.h"

#include <arpa/inet.h>
#include <boost/endian/conversion.hpp>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <list>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <ranges>
#include <set>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

constexpr std::uint32_t identification = 0x54524C4E;

/// The address sanitizer keeps freed memory for a while, and in its own heap; the thread sanitizer keeps a shadow of
/// all that the program holds.
constexpr bool memoryIsOurs()
{
    return !sanitized();
}

constexpr double mostMegabytesAtRest = 150;

/// From another address of the loopback network, as another machine would be; with a segment size, as over its
/// network, which leaves the server's side of the connection as little room in the system's buffers as there; with a
/// receive buffer, as a slow line holds little in flight.
FileDescriptor connectedSocket(int port, const char* from = "127.0.0.1", int segmentSize = 0, int receiveBuffer = 0)
{
    FileDescriptor socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (segmentSize > 0) {
        EXPECT_EQ(::setsockopt(socket.get(), IPPROTO_TCP, TCP_MAXSEG, &segmentSize, sizeof segmentSize), 0);
    }
    if (receiveBuffer > 0) {
        EXPECT_EQ(::setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer), 0);
    }
    sockaddr_in own{AF_INET, 0, {}};
    inet_pton(AF_INET, from, &own.sin_addr);
    EXPECT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&own), sizeof own), 0);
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

/// What a test's TLS client offers, and how its connection is made.
struct TlsOffer {
    int highestVersion = TLS1_3_VERSION;
    const char* ciphers = nullptr; ///< For TLS 1.2.
    int segmentSize = 0;           ///< Of TCP, when not the loopback's
    int receiveBuffer = 0;         ///< The system's, when not its own choice
};

/// A TLS client of our own, whose versions and ciphers the test chooses, and which sends whatever it is told.
class TlsClient {
public:
    using Offer = TlsOffer;

    explicit TlsClient(int port, Offer offer = {}, const char* from = "127.0.0.1")
        : context{SSL_CTX_new(TLS_client_method()), SSL_CTX_free},
          socket{connectedSocket(port, from, offer.segmentSize, offer.receiveBuffer)}, ssl{nullptr, SSL_free}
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

    /// The records that the secure layer makes of these bytes, sealed as one write, for the test to put on the wire
    /// as slowly as it likes.
    std::string sealed(std::string_view bytes)
    {
        BIO* const wire = SSL_get_wbio(ssl.get()); // also the one read from, which keeps it
        BIO* const records = BIO_new(BIO_s_mem());
        SSL_set0_wbio(ssl.get(), records);
        EXPECT_TRUE(send(bytes));
        char* data = nullptr;
        const long size = BIO_get_mem_data(records, &data);
        std::string sealedBytes(data, static_cast<std::size_t>(size));
        BIO_up_ref(wire);
        SSL_set0_wbio(ssl.get(), wire);
        return sealedBytes;
    }

    /// A message as the client program writes it: one that fits under one seal as one write, and otherwise its
    /// header as a write of its own and then its payload, which the secure layer seals in records of 16 KB.
    std::string sealedAsTheClientDoes(const std::string& message)
    {
        constexpr std::size_t sealedPiece = 16 * 1024;
        if (message.size() <= sealedPiece)
            return sealed(message);
        std::string records = sealed(std::string_view{message}.substr(0, 12));
        return records += sealed(std::string_view{message}.substr(12));
    }

    /// Bytes as they are, past the secure layer; false once the server has closed the connection.
    bool sendRaw(std::string_view bytes)
    {
        return ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    /// Takes up to so many of the bytes that have come, as they are, without waiting; nullopt once the server has
    /// closed the connection and they are all taken.
    std::optional<std::size_t> takeRaw(std::size_t most)
    {
        std::string bytes(most, '\0');
        const ssize_t taken = ::recv(socket.get(), bytes.data(), most, MSG_DONTWAIT);
        if (taken == 0 || (taken < 0 && errno != EAGAIN))
            return std::nullopt;
        return taken < 0 ? 0 : static_cast<std::size_t>(taken);
    }

    /// A query as the client program frames it, and its reply's error text; nullopt when no reply came.
    std::optional<CDbwire> query(const std::string& sql)
    {
        std::string request, reason;
        CDbwire reply;
        if (!send(framedQuery(sql)))
            return std::nullopt;
        const auto payload = nextReply();
        if (!payload || !Deserialize(reply, *payload, reason, true, true))
            return std::nullopt;
        return reply;
    }

    /// The payload of the next reply; nullopt when the connection closed first.
    std::optional<std::string> nextReply()
    {
        const auto length = nextLength();
        if (!length)
            return std::nullopt;
        std::string payload(*length, '\0');
        return receive(payload) ? std::optional{payload} : std::nullopt;
    }

    /// Reads the header of the next reply alone.
    std::optional<std::size_t> nextLength()
    {
        std::string head(12, '\0');
        if (!receive(head))
            return std::nullopt;
        std::uint32_t length = 0;
        std::memcpy(&length, head.data() + 8, sizeof length);
        return boost::endian::big_to_native(length);
    }

    static std::string framedQuery(const std::string& sql) { return framed(CSQL{sql}, sqlMode::query); }

    template <class Request>
    static std::string framed(const Request& message, sqlMode mode)
    {
        std::string request, reason;
        EXPECT_TRUE(Serialize(message, request, reason, true, true)) << reason;
        setMode(request, mode);
        return header(1, static_cast<std::uint32_t>(request.size())) + request;
    }

    /// Takes so many bytes of what the server sends; false once it has closed the connection.
    bool take(std::size_t count)
    {
        std::string bytes(count, '\0');
        return receive(bytes);
    }

    int descriptor() const { return socket.get(); }

    /// Takes what has come of the server's messages, past the secure layer, without waiting; nullopt once the server
    /// has closed the connection.
    std::optional<std::string> takeWaiting()
    {
        const int flags = ::fcntl(socket.get(), F_GETFL);
        ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK);
        std::optional<std::string> taken{std::in_place};
        for (char buffer[16 * 1024];;) {
            const int count = SSL_read(ssl.get(), buffer, sizeof buffer);
            if (count > 0) {
                taken->append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            if (SSL_get_error(ssl.get(), count) != SSL_ERROR_WANT_READ)
                taken.reset();
            break;
        }
        ::fcntl(socket.get(), F_SETFL, flags);
        return taken;
    }

    /// Without reading anything. False when the time is up first.
    bool closedWithin(std::chrono::milliseconds time)
    {
        pollfd state{.fd = socket.get(), .events = POLLRDHUP};
        return ::poll(&state, 1, static_cast<int>(time.count())) > 0;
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

/// The most that the process has had resident, from /proc/PID/status.
/// Of the process and those that it runs, such as a server's database engine.
double peakMegabytes(pid_t process)
{
    double peak = 0;
    std::ifstream status{"/proc/" + std::to_string(process) + "/status"};
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            peak = std::stod(line.substr(6)) / 1024;
    for (const pid_t child : childrenOf(process))
        peak += peakMegabytes(child);
    return peak;
}

std::string hexOf(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex(2 * bytes.size(), '\0');
    char* digit = hex.data();
    for (const unsigned char byte : bytes) {
        *digit++ = digits[byte >> 4];
        *digit++ = digits[byte & 15];
    }
    return hex;
}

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
    /// For the cases that judge what the engine refuses or cannot hold, not how long it takes: a statement limit that
    /// its checks and the bounds of its memory reach first, however slowly it goes over texts of hundreds of megabytes.
    static constexpr std::chrono::seconds untimedLimit{60};
    const LocalServer::Options untimed{.dbFile = file, .statementTimeLimit = untimedLimit};
};

} // namespace

TEST_F(HostileClient, ExtensionFunctionsAndVirtualTablesAreRefusedAndTheServerLives)
{
    const ServerProcess server{options};
    Peer peer{server.clientSettings()};
    EXPECT_THAT(errorOf(peer, "SELECT rtreenode(2, NULL)"), HasSubstr("ot authorized"));
    EXPECT_THAT(errorOf(peer, "CREATE VIRTUAL TABLE ft USING fts3(a)"), HasSubstr("ot authorized"));
    EXPECT_EQ(errorOf(peer, "INSERT INTO ft_segdir VALUES (0, 0, 0, 0, 0, x'ff')"), "No such table: ft_segdir");
    EXPECT_EQ(errorOf(peer, "SELECT * FROM ft WHERE ft MATCH 'a'"), "No such table: ft");

    // What the client's own statements use still works.
    EXPECT_EQ(peer.query({"SELECT upper(substr('xab', 2)) || count(*) || date('2024-03-07', '+1 day') || "
                          "ifnull(NULL, replace('a-b', '-', char(32))) || max(CAST('7' AS integer)) AS v"})
                  .rows,
              (Rows{{{"v", "AB12024-03-08a b7"}}}));
    EXPECT_TRUE(answers(server.clientSettings()));
}

TEST_F(HostileClient, TheSchemaTakesTablesAsTheClientMakesThemAndNothingThatWouldRunLater)
{
    const ServerProcess server{untimed};
    Peer peer{server.clientSettings()};
    const auto values = [](int rows, const std::string& joint = ",") {
        std::string list = "VALUES (1)";
        for (int row = 1; row < rows; ++row)
            list += joint + "(1)";
        return list;
    };
    for (const char* sql :
         {"CREATE TABLE t(a text, b text)", "INSERT INTO t VALUES ('1', '2')", "CREATE TABLE d(x text)"})
        ASSERT_TRUE(peer.query({sql}).success) << sql;
    const std::string refused[] = {
        // a refused function carried in the schema, and every other clause that the file would evaluate later
        "CREATE TABLE k(y text, x text DEFAULT (rtreenode(2, NULL)))",
        "CREATE TABLE k(x text DEFAULT 'a')",
        "CREATE TABLE k(x text CHECK (x > 0))",
        "CREATE TABLE k(x text COLLATE nocase)",
        "CREATE TABLE k(x)",
        "CREATE TABLE k(x integer primary key)",
        "CREATE TABLE k(x text UNIQUE)",
        "CREATE TABLE k(x text) WITHOUT ROWID",
        "CREATE TABLE k(x text, PRIMARY KEY (x))",
        "CREATE TABLE k(x text REFERENCES t(a))",
        "CREATE TABLE k AS SELECT 1 AS x",
        "CREATE TEMP TABLE k(x text)",
        "CREATE TABLE main.k(x text)",
        "CREATE \vTABLE blobs(key text CHECK (key > 0))", // the engine goes on over a vertical tab within blanks
        "; CREATE TABLE blobs(key text CHECK (key > 0))", // and over an empty statement
        "ALTER TABLE t ADD COLUMN c CHECK (rtreenode(2, NULL))",
        "ALTER TABLE t RENAME TO u",
        "CREATE TRIGGER boom AFTER INSERT ON t BEGIN SELECT rtreenode(2, NULL); END",
        "CREATE TEMP TRIGGER boom AFTER INSERT ON t BEGIN SELECT 1; END",
        "CREATE VIEW v AS SELECT 1",
        "CREATE TEMP VIEW v AS SELECT 1",
        "CREATE INDEX ta ON t(a)",
        "CREATE INDEX ta ON t(upper(a))",
        "REINDEX",
        "VACUUM",
        // the engine's own statistics
        "ANALYZE",
        "ANALYZE t",
        // a long VALUES list where the engine compiles it as a chain of selects
        "WITH x(a) AS (" + values(501) + ") SELECT count(*) FROM x",
        "WITH x(a) AS (" + values(200000) + ") SELECT count(*) FROM x",
        // rows long enough that the compiler's bound lets its copy go deeper than a thread's stack
        "WITH x(a) AS (" + values(150000, ", \v" + std::string(200, ' ')) + ") SELECT count(*) FROM x",
        "SELECT count(*) FROM (" + values(501) + ")",
        "SELECT 2 UNION ALL " + values(501),
        "SELECT 1 WHERE 1 IN (" + values(501) + ")",
        // a second statement, which the server would not run
        "SELECT 1; DROP TABLE t",
        "CREATE TABLE k(x text); DROP TABLE t",
    };
    for (const auto& sql : refused) // VACUUM is refused as it runs: it attaches a file of its own
        EXPECT_THAT(errorOf(peer, sql), testing::AnyOf(HasSubstr("ot authorized"), HasSubstr("Authorization denied")))
            << sql.substr(0, 100);
    EXPECT_EQ(peer.query({"SELECT group_concat(type || ' ' || name) AS objects FROM sqlite_master"}).rows,
              (Rows{{{"objects", "table TrelnaDBVersion,index sqlite_autoindex_TrelnaDBVersion_1,table School04,index "
                                 "sqlite_autoindex_School04_1,table t,table d"}}}));

    // What the client sends: its tables and the blob store's, multi-row inserts, numbered rows, cases and lists.
    const std::string taken[] = {
        "CREATE TABLE Term03(TermID text primary key not null, TermYear text not null, Marks real, Other1 text);",
        "CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)",
        "CREATE TABLE Kept (Mark text);",
        "INSERT INTO Kept " + values(20000),
        "INSERT INTO Term03 SELECT 'T1', '2026', '1.5', (SELECT coalesce(max(CAST(TermID AS integer)), 0) + 1 "
        "FROM Term03 WHERE TermYear = '2026') WHERE NOT EXISTS (SELECT 1 FROM Term03 WHERE TermID = 'T1')",
        "INSERT OR IGNORE INTO Term03 VALUES ('T2','2026','2',''),('T3','2026','3','')",
        "UPDATE Term03 SET Other1 = CASE WHEN TermID = 'T2' THEN 'x' WHEN TermID = 'T3' THEN 'y' END "
        "WHERE TermID IN ('T2','T3');",
        "SELECT * from Term03 WHERE rowid = (SELECT rowid from Term03 ORDER BY CAST(TermID AS integer) DESC LIMIT 1) "
        "ORDER BY rowid",
        "SELECT (SELECT group_concat(replace(ifnull(Other1, ''), '|', ' ') || '|', '') from Term03) AS packed",
        "SELECT count(*) AS Number from Term03 WHERE TermYear >= '2025' AND TermYear < '2027'",
        "WITH x(a) AS (" + values(500) + ") SELECT count(*) FROM x",
        "DELETE FROM Term03 WHERE TermID = 'T3';",
        "DROP TABLE Kept;",
    };
    for (const auto& sql : taken) {
        const CDbwire reply = peer.query({sql});
        EXPECT_TRUE(reply.success) << sql.substr(0, 100) << ": " << reply.error;
    }
    EXPECT_EQ(peer.query({"SELECT a FROM t ORDER BY a"}).rows, (Rows{{{"a", "1"}}}));
    EXPECT_TRUE(answers(server.clientSettings()));
}

TEST_F(HostileClient, AFileThatAlreadyHoldsAPlantedSchemaAndBadStatisticsIsServedAndEachUseOfThemFails)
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
                               "CREATE TRIGGER boom AFTER INSERT ON t BEGIN SELECT rtreenode(2, NULL); END;\n"
                               "CREATE TABLE k(y, x DEFAULT (rtreenode(2, NULL)));\n"
                               "CREATE TABLE c(a); ALTER TABLE c ADD COLUMN b CHECK (rtreenode(2, NULL));\n"
                               "CREATE TABLE Receipts01(ReceiptID text primary key not null, Amount text);\n"
                               "CREATE TRIGGER paid AFTER INSERT ON Receipts01 BEGIN SELECT rtreenode(2, NULL); END;\n"
                               "CREATE TABLE q(id INTEGER PRIMARY KEY AUTOINCREMENT); INSERT INTO q VALUES (NULL);\n"
                               "CREATE TABLE s(a, b); CREATE INDEX sa ON s(a); INSERT INTO s VALUES (1, 2); ANALYZE;\n"
                               "INSERT INTO sqlite_stat1 VALUES ('s', NULL, '10 sz=1'), ('s', 'sa', '5 5 sz=0');\n"
                               "CREATE TABLE d(x); ANALYZE d;\n");
    outputOf("sqlcipher " + file.native() + " < " + script.native());

    for (int start = 0; start < 2; ++start) { // the second start finds what the first one left
        const ServerProcess server{options};
        Peer peer{server.clientSettings()};
        for (const char* sql :
             {"SELECT * FROM ft", "SELECT * FROM ft WHERE ft MATCH 'apple'", "INSERT INTO ft VALUES ('x')",
              "SELECT * FROM ft_segdir", "UPDATE FT_SEGDIR SET root = x'00'", "DELETE FROM ft_content", "DROP TABLE ft",
              "SELECT * FROM boomview", "INSERT INTO t VALUES (1)", "INSERT INTO Receipts01 VALUES ('R1', '5')",
              // nor can a client write the engine's own tables, now that the file has them
              "INSERT INTO sqlite_stat1 VALUES ('s', NULL, '10 sz=1')", "UPDATE sqlite_stat1 SET stat = '1'",
              "DELETE FROM sqlite_stat1", "DROP TABLE sqlite_stat1", "INSERT INTO sqlite_sequence VALUES ('q', 1)",
              "UPDATE sqlite_sequence SET seq = -1"})
            EXPECT_THAT(errorOf(peer, sql), testing::AnyOf(HasSubstr("ot authorized"), HasSubstr("is prohibited")))
                << sql;
        EXPECT_EQ(peer.query({"SELECT count(*) AS n FROM Receipts01"}).rows, (Rows{{{"n", "0"}}}));
        // The engine deletes what its statistics say of a table that it drops.
        for (const char* sql : {"CREATE TABLE gone(a text)", "DROP TABLE gone"})
            EXPECT_EQ(peer.query({sql}).error, "") << sql;
        // The DEFAULT and the CHECK that the tables' columns held were removed as the file opened.
        for (const char* sql : {"INSERT INTO k(y) VALUES (1)", "INSERT INTO c(a, b) VALUES (1, 1)"})
            EXPECT_TRUE(peer.query({sql}).success) << sql;
        EXPECT_EQ(peer.query({"SELECT (SELECT count(*) FROM k) || (SELECT count(*) FROM c) || (SELECT sql FROM "
                              "sqlite_master WHERE name = 'k') || (SELECT sql FROM sqlite_master WHERE name = 'c') "
                              "AS n"})
                      .rows,
                  (Rows{{{"n", std::to_string(start + 1) + std::to_string(start + 1) +
                                   "CREATE TABLE k(y, x)CREATE TABLE c(a, b)"}}}));
        // The statistics are gone, and the engine plans as without them.
        EXPECT_EQ(peer.query({"SELECT count(*) AS n FROM sqlite_stat1"}).rows, (Rows{{{"n", "0"}}}));
        EXPECT_EQ(peer.query({"SELECT a FROM s ORDER BY a"}).rows, (Rows{{{"a", "1"}}}));
        EXPECT_EQ(peer.query({"SELECT b FROM s WHERE a = 1"}).rows, (Rows{{{"b", "2"}}}));
        EXPECT_TRUE(answers(server.clientSettings()));
    }
}

TEST_F(HostileClient, AStatementStopsAtTheDefaultLimitWritingNothingAndTheOthersAreAnsweredWithinTheClientsWait)
{
    const ServerProcess server{options};
    Peer{server.clientSettings()}.query({"CREATE TABLE t(x text)"});
    const auto timed = [settings = server.clientSettings()](std::string sql) {
        return std::async(std::launch::async, [=] {
            const auto start = std::chrono::steady_clock::now();
            std::string error = Peer{settings}.query({sql}).error;
            return std::pair{error, std::chrono::steady_clock::now() - start};
        });
    };
    const std::string statements[] = {
        "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) INSERT INTO t SELECT x FROM r",
        "INSERT INTO t SELECT printf('%.*c', 100000000, 'a') GLOB '*' || printf('%.*c', 40000, 'a') || 'b'",
    };
    const pid_t engine = soleEngineOf(server.id());
    for (const auto& sql : statements) {
        const std::size_t begun = requestsBegun(engine);
        auto running = timed(sql);
        ASSERT_TRUE(eventually([&] { return requestsBegun(engine) > begun; })); // the other comes while it runs
        auto other = timed("SELECT 1");
        EXPECT_LT(other.get().second, 20s); // the client program's wait for a reply
        const auto [error, took] = running.get();
        EXPECT_EQ(error, "The statement ran longer than 10 seconds and was stopped");
        EXPECT_LT(took, 10s + ownTime) << std::chrono::duration<double>(took).count() << " s"; // the default limit
        // by the watch, not by the kill of its engine, which would say the same
        EXPECT_EQ(childrenOf(server.id()), std::vector{engine}) << sql.substr(0, 60);
    }
    EXPECT_EQ(Peer{server.clientSettings()}.query({"SELECT count(*) AS n FROM t"}).rows, (Rows{{{"n", "0"}}}));
    EXPECT_EQ(Peer{server.clientSettings()}.query({"SELECT printf('%.*c', 300, 'a') GLOB '*a*a*a*a*ab' AS m"}).rows,
              (Rows{{{"m", "0"}}}));
}

TEST_F(HostileClient, AStatementTakesNoMoreMemoryForItsChecksAndItsCompilerThanItsTextNeeds)
{
    const ServerProcess server{untimed};
    Peer peer{server.clientSettings()};
    // A compressed request as long as a message holds, of tokens that the check once kept every one of.
    EXPECT_EQ(errorOf(peer, "SELECT " + std::string(250'000'000, '(')),
              "Not authorized: parentheses nest more than 100 deep");
    // A compiler that copies the query's parts without end, followed by a comment that once widened what it might
    // take.
    std::string doubled = "WITH a0(x) AS (SELECT 1)";
    for (int level = 1; level <= 40; ++level)
        doubled += ", a" + std::to_string(level) + "(x) AS (SELECT x FROM a" + std::to_string(level - 1) +
                   " UNION SELECT x FROM a" + std::to_string(level - 1) + ")";
    for (const char* end : {";", ""})
        EXPECT_EQ(
            errorOf(peer, doubled + " SELECT count(*) FROM a40" + end + " /*" + std::string(200'000'000, ' ') + "*/"),
            "The statement is too complex to compile") // by what its compiler takes, not by the clock
            << end;
    if (memoryIsOurs()) {
        EXPECT_LT(peakMegabytes(server.id()), 1536);
    }
    EXPECT_TRUE(answers(server.clientSettings()));
}

TEST_F(HostileClient, TheEngineAnswersWhatItsMemoryCannotHoldAndGoesOnServing)
{
    const ServerProcess server{untimed};
    Peer peer{server.clientSettings()};
    peer.query({"CREATE TABLE t(x text)"});
    const auto engine = [&] { return childrenOf(server.id()).at(0); };
    const pid_t first = engine();

    // 240 MB of a character that the file stores as five bytes, measured before it is stored: the engine holds the
    // message and its text, and nothing made of them.
    std::string thousand;
    for (int character = 0; character < 1000; ++character)
        thousand += "ж";
    std::string wide = "SELECT '";
    for (int count = 0; count < 120'000; ++count)
        wide += thousand;
    EXPECT_EQ(errorOf(peer, wide + "'"), "The result is too large");
    wide = {};
    EXPECT_EQ(engine(), first);
    if (memoryIsOurs()) {
        EXPECT_LT(peakMegabytes(first), 600);
    }

    // An allocation that fails all the same, in the midst of a list: its transaction is undone. The room is what
    // the engine holds and enough for its engine's copy of a value and one of its own, not a second.
    if (memoryIsOurs()) {
        ASSERT_TRUE(peer.query({"INSERT INTO t SELECT printf('%.*c', 100000000, 'a')"}).success);
        rlimit before{};
        ASSERT_EQ(prlimit(first, RLIMIT_AS, nullptr, &before), 0);
        std::ifstream status{"/proc/" + std::to_string(first) + "/status"};
        double held = 0;
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmSize:"))
                held = std::stod(line.substr(7)) * 1024;
        const rlimit tight{static_cast<rlim_t>(held) + 250 * 1024 * 1024, before.rlim_max};
        ASSERT_EQ(prlimit(first, RLIMIT_AS, &tight, nullptr), 0);
        const CDbwire cut = peer.runList({{"INSERT INTO t VALUES ('b')", "SELECT x FROM t WHERE length(x) > 1"}});
        prlimit(first, RLIMIT_AS, &before, nullptr);
        EXPECT_EQ(cut.error, "The result is too large");
        EXPECT_EQ(peer.runList({{"INSERT INTO t VALUES ('c')", "SELECT count(*) AS n FROM t WHERE x = 'b'"}}).rows,
                  (Rows{{{"n", "0"}}}));
        EXPECT_EQ(engine(), first);
    }
    EXPECT_TRUE(answers(server.clientSettings()));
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
    // Half-sent messages stay until the budget refuses them, however long they stall.
    const ServerProcess server{{.dbFile = file,
                                .statementTimeLimit = untimedLimit,
                                .network = {.message_pause = 10min, .message_time = 10min}}};
    {
        // Each runs until its rows fill what a reply may hold, a quarter of a gigabyte, one after another in the
        // engine. A sanitizer makes each row slowly, and there three, which still share the budget, keep the last
        // within the client's wait.
        const int atOnce = sanitized() ? 3 : 8;
        std::vector<std::future<std::string>> queries;
        for (int count = 0; count < atOnce; ++count)
            queries.push_back(std::async(std::launch::async, [settings = server.clientSettings()] {
                return Peer{settings}
                    .query({"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                            "SELECT printf('%1000d', i) FROM n"})
                    .error;
            }));
        for (auto& query : queries) // or refused as another's rows fill the reply budget
            EXPECT_THAT(query.get(), testing::AnyOf("The result is too large", CDatabase::noRoomText));
    }
    if (memoryIsOurs()) {
        EXPECT_LT(residentMegabytesWithChildren(server.id()), mostMegabytesAtRest);
    }

    // Each has said something first, so that the wait for a first message does not end it.
    std::list<TlsClient> halfSent;
    const std::string half(128 * 1024 * 1024, 'x');
    for (int count = 0; count < 12; ++count) {
        TlsClient& client = halfSent.emplace_back(server.clientSettings().port);
        ASSERT_TRUE(client.handshake());
        ASSERT_TRUE(client.query("SELECT 1"));
        client.send(header(2, 256 * 1024 * 1024) + half);
    }
    if (memoryIsOurs()) {
        EXPECT_LT(residentMegabytesWithChildren(server.id()), 512 + mostMegabytesAtRest);
    }
    halfSent.clear();
    if (memoryIsOurs()) {
        EXPECT_TRUE(eventually([&] { return residentMegabytesWithChildren(server.id()) < mostMegabytesAtRest; }));
    }
    EXPECT_TRUE(answers(server.clientSettings()));
}

TEST_F(HostileClient, TheLargestFileIsTheLargestWhoseRequestIsAlwaysWithinTheLongestThatTheServerTakes)
{
    EXPECT_EQ(longestRequest, libtov::tovnet::tcp::server::server_params{}.receive_budget / 4 +
                                  libtov::tovnet::MessageBudget::uncountedBytes);
    const ServerProcess server{options};
    // A longer one is read without being kept, and answered that the server is busy.
    for (const auto& [length, taken] : {std::pair{longestRequest, true}, {longestRequest + 1, false}}) {
        TlsClient client{server.clientSettings().port};
        ASSERT_TRUE(client.handshake() && client.query("SELECT 1"));
        client.send(header(2, static_cast<std::uint32_t>(length)) + "2#" + std::string(length - 2, 'x'));
        const auto reply = client.nextReply();
        ASSERT_TRUE(reply) << length;
        CDbwire answer;
        std::string error;
        ASSERT_TRUE(Deserialize(answer, *reply, error, true, true)) << error;
        EXPECT_EQ(answer.error == serverBusyText, !taken) << length << ": " << answer.error;
    }

    // With a key as long as a file's name makes one.
    for (const auto& [megabytes, fits] : {std::pair{largestFileMegabytes, true}, {largestFileMegabytes + 1, false}}) {
        std::string text, error;
        ASSERT_TRUE(
            Serialize(CDbwire{.blobKey = std::string(1024, 'k'), .blobValue = randomBytes(megabytes * 1'000'000)}, text,
                      error, true, true))
            << error;
        setMode(text, sqlMode::putBlob);
        EXPECT_EQ(text.size() <= longestRequest, fits) << megabytes << " MB";
    }
}

TEST_F(HostileClient, FilesAsLargeAsSchoolsStoreComeBackWholeWithinTheClientsWaitWhileAnotherAddressIsServed)
{
    LocalServer server{options};
    ConnectionSettings settings = server.clientSettings();
    settings.sendReceiveTimeOut = 20; // as the client waits
    std::string reason;
    ASSERT_TRUE(connectToServer(settings, reason)) << reason;
    ASSERT_TRUE(executeStatement(reason, "CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)")) << reason;

    std::atomic<int> answered = 0;
    std::jthread other{[&, port = settings.port](std::stop_token stop) {
        TlsClient client{port, {}, "127.0.0.2"};
        ASSERT_TRUE(client.handshake());
        for (; !stop.stop_requested(); std::this_thread::sleep_for(50ms))
            if (client.query("SELECT 1").value_or(CDbwire{}).success)
                ++answered;
    }};
    for (const std::size_t megabytes : {45, 60, 90}) {
        const std::string key = "file$" + std::to_string(megabytes);
        const std::string file = randomBytes(megabytes * 1'000'000);
        const int before = answered;
        ASSERT_TRUE(putBlob(key, file, reason)) << megabytes << " MB: " << reason;
        std::string back;
        ASSERT_TRUE(getBlob(back, reason, key)) << megabytes << " MB: " << reason;
        EXPECT_TRUE(back == file) << megabytes << " MB";
        EXPECT_GT(answered, before) << "while " << megabytes << " MB went and came back";
    }

    // One that a statement stored, larger than a client may send.
    Rows rows;
    ASSERT_TRUE(executeSql(rows, reason, "INSERT INTO blobs VALUES ('made', randomblob(100000000))")) << reason;
    std::string made;
    ASSERT_TRUE(getBlob(made, reason, "made")) << reason;
    ASSERT_EQ(made.size(), 100'000'000U);
    // Its bytes are the file's, from the first to the last: slices spread over it, as the file holds them.
    constexpr std::size_t slice = 100'000;
    for (std::size_t at = 0; at < made.size(); at += (made.size() - slice) / 9) {
        const Rows stored = server.sql("SELECT hex(substr(value, " + std::to_string(at + 1) + ", " +
                                       std::to_string(slice) + ")) AS h FROM blobs WHERE key = 'made'");
        EXPECT_TRUE(stored.at(0).at("h") == hexOf(std::string_view{made}.substr(at, slice))) << at;
    }
    other.request_stop();
    other.join();
    disconnectFromServer();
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

TEST_F(HostileClient, OneAddressHoldingOrChurningConnectionsKeepsNoOtherAddressOut)
{
    LocalServer server{{.network = {.first_message_time = 1s}}};
    const int port = server.clientSettings().port;
    const auto refusals = [&] {
        const std::lock_guard lock{server.state().stateLock};
        return std::ranges::count_if(server.state().activityLog, [](const auto& entry) {
            return toNarrow(entry.event)
                       .find("refused: 127.0.0.1 has 32 connections, as many as one address may "
                             "have") != std::string::npos;
        });
    };

    // Connections that have spoken and stay, and connections that never speak, opened again as they are closed.
    std::list<TlsClient> held;
    for (int count = 0; count < 40; ++count) {
        TlsClient& client = held.emplace_back(port);
        if (!client.handshake() || !client.query("SELECT 1"))
            held.pop_back();
    }
    EXPECT_EQ(held.size(), 32U);
    std::list<FileDescriptor> silent;
    const auto until = std::chrono::steady_clock::now() + 3s;
    for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
        silent.clear();
        for (int count = 0; count < 100; ++count)
            silent.push_back(connectedSocket(port));
        TlsClient other{port, {}, round % 2 ? "127.0.0.2" : "127.0.0.3"};
        ASSERT_TRUE(other.handshake());
        EXPECT_TRUE(other.query("SELECT 1").value_or(CDbwire{}).success) << round;
    }
    EXPECT_EQ(refusals(), 1);
}

TEST_F(HostileClient, StalledAndTricklingUploadsAreDroppedAndLeaveRoomForOrdinaryMessages)
{
    const ServerProcess server{{.dbFile = file, .network = {.message_pause = 2s, .message_time = 5s}}};
    const int port = server.clientSettings().port;
    const auto spoken = [&](std::list<TlsClient>& clients, const char* from = "127.0.0.1") -> TlsClient& {
        TlsClient& client = clients.emplace_back(port, TlsClient::Offer{}, from);
        EXPECT_TRUE(client.handshake() && client.query("SELECT 1"));
        return client;
    };
    std::list<TlsClient> stalled;
    // Each address may hold a quarter of the budget, and these three together all that large messages may.
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        spoken(stalled, from).send(header(2, 256 * 1024 * 1024) + std::string(100 * 1024 * 1024, 'x'));
    // An ordinary message while they hold the budget: it is read whole and answered.
    std::list<TlsClient> others;
    TlsClient& ordinary = spoken(others);
    ASSERT_TRUE(ordinary.send(header(3, 10 * 1024 * 1024) + std::string(10 * 1024 * 1024, 'y')));
    EXPECT_TRUE(ordinary.nextReply());

    // One that trickles on, never pausing long, is dropped as its time is up.
    TlsClient& trickling = spoken(others);
    ASSERT_TRUE(trickling.send(header(4, 1024)));
    const auto start = std::chrono::steady_clock::now();
    while (trickling.send("z"))
        std::this_thread::sleep_for(500ms);
    EXPECT_GT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);

    // By then the stalled ones are gone, and with them their memory.
    for (TlsClient& client : stalled)
        EXPECT_FALSE(client.nextReply());
    if (memoryIsOurs()) {
        EXPECT_TRUE(eventually([&] { return residentMegabytesWithChildren(server.id()) < mostMegabytesAtRest; }));
    }
    EXPECT_TRUE(answers(server.clientSettings()));
}

TEST_F(HostileClient, RepliesNobodyReadsAreBoundedAndClosedWhileAnHonestClientWorks)
{
    const ServerProcess server{{.dbFile = file, .network = {.reply_pause = 5s}}};
    const int port = server.clientSettings().port;
    Peer honest{server.clientSettings()};
    ASSERT_TRUE(honest.query({"CREATE TABLE Pupils(PupilID text primary key not null, Name text)"}).success);
    ASSERT_TRUE(honest.query({"CREATE TABLE blobs(key text primary key, value blob)"}).success);

    // Each asks for 30 MB of text that hardly compresses, and never reads a byte of it; each address's share of the
    // budget holds a few such replies.
    std::list<TlsClient> deaf;
    for (int count = 0; count < 24; ++count) {
        TlsClient& client = deaf.emplace_back(port, TlsClient::Offer{}, count % 2 ? "127.0.0.2" : "127.0.0.3");
        ASSERT_TRUE(client.handshake());
        ASSERT_TRUE(client.send(TlsClient::framedQuery("SELECT hex(randomblob(15000000)) AS text")));
    }
    const std::string photo(3 * 1024 * 1024, '\x89');
    for (int round = 0; round < 20; ++round) {
        const std::string id = "ST-" + std::to_string(round);
        EXPECT_TRUE(honest.query({"INSERT INTO Pupils VALUES ('" + id + "', 'Ann')"}).success) << round;
        EXPECT_EQ(honest.query({"SELECT Name FROM Pupils WHERE PupilID = '" + id + "'"}).rows,
                  (Rows{{{"Name", "Ann"}}}));
        CDbwire upload{.blobKey = id, .blobValue = photo};
        std::string text, error;
        ASSERT_TRUE(Serialize(upload, text, error, true, true)) << error;
        setMode(text, sqlMode::putBlob);
        CDbwire stored;
        ASSERT_TRUE(Deserialize(stored, honest.send(text), error, true, true)) << error;
        EXPECT_TRUE(stored.success) << stored.error;
        std::this_thread::sleep_for(200ms);
    }
    if (memoryIsOurs()) {
        EXPECT_LT(peakMegabytes(server.id()), 1024);
        // Their connections are closed once their replies have stood untaken, and give their memory back.
        EXPECT_TRUE(eventually([&] { return residentMegabytesWithChildren(server.id()) < mostMegabytesAtRest; }));
    }
}

TEST_F(HostileClient, AWideRowIsRefusedBeforeTheServerHoldsMuchMoreThanAMessage)
{
    const ServerProcess server{options};
    std::string sql = "SELECT ";
    for (int column = 0; column < 12; ++column)
        sql += (column ? ", " : "") + std::string{"replace(hex(zeroblob(100000000)), '0', 'a') AS c"} +
               std::to_string(column);
    Peer peer{server.clientSettings()};
    EXPECT_EQ(errorOf(peer, sql), "The result is too large");
    if (memoryIsOurs()) {
        EXPECT_LT(peakMegabytes(server.id()), 1024);
    }
    EXPECT_TRUE(answers(server.clientSettings()));
}

TEST_F(HostileClient, ALongRowIsChargedBeforeTheServerReadsAByteOfItAndOneWithoutRoomIsNeverSent)
{
    // Making the texts takes the engine seconds, and a busy machine with a sanitizer many times that.
    const ServerProcess server{{.dbFile = file, .statementTimeLimit = 60s}};
    Peer peer{server.clientSettings()};
    constexpr std::size_t huge = 250'000'000, large = 150'000'000;
    for (const std::string& sql : {std::string{"CREATE TABLE t(k text, x text)"},
                                   std::string{"CREATE TABLE blobs(key text primary key, value blob)"},
                                   "INSERT INTO t SELECT 'huge', printf('%.*c', " + std::to_string(huge) + ", 'a')",
                                   "INSERT INTO t SELECT 'large', printf('%.*c', " + std::to_string(large) + ", 'a')",
                                   std::string{"INSERT INTO blobs VALUES ('held', randomblob(90000000))"}}) {
        const CDbwire reply = peer.query({sql});
        ASSERT_TRUE(reply.success) << sql.substr(0, 60) << ": " << reply.error;
    }
    const auto select = [&](const char* key) {
        return peer.query({"SELECT x FROM t WHERE k = '" + std::string{key} + "'"});
    };
    const double largeMegabytes = large / (1024.0 * 1024.0);

    // What no reply could ever hold, and what one may, which the server holds once.
    {
        const ResidentRise rise{server.id()};
        EXPECT_EQ(select("huge").error, CDatabase::tooLargeText);
        if (memoryIsOurs()) {
            EXPECT_LT(rise.megabytes(), 64);
        }
    }
    {
        const ResidentRise rise{server.id()};
        const CDbwire whole = select("large");
        ASSERT_EQ(whole.rows.size(), 1U) << whole.error;
        EXPECT_TRUE(whole.rows.front().at("x") == std::string(large, 'a'));
        if (memoryIsOurs()) {
            EXPECT_LT(rise.megabytes(), largeMegabytes + 64);
        }
    }
    // A stored byte beyond ASCII reads as two: the room asked is for what the row holds once read.
    const CDbwire accented = peer.query({"SELECT printf('%.*c', 1200000, 'é') AS x"});
    ASSERT_EQ(accented.rows.size(), 1U) << accented.error;
    EXPECT_EQ(accented.rows.front().at("x").size(), 2'400'000U);

    // While a reply of the same address that nobody reads holds most of its share, the row finds no room now: it waits,
    // unread, until that reply gives its room up for lying untaken past its first seconds, and then comes whole.
    TlsClient deaf{server.clientSettings().port};
    ASSERT_TRUE(deaf.handshake() && deaf.send(TlsClient::framed(CDbwire{.blobKey = "held"}, sqlMode::getBlob)));
    ASSERT_GT(deaf.nextLength().value_or(0), 90'000'000U);
    {
        const ResidentRise rise{server.id()};
        const CDbwire whole = select("large");
        ASSERT_EQ(whole.rows.size(), 1U) << whole.error;
        EXPECT_TRUE(whole.rows.front().at("x") == std::string(large, 'a'));
        if (memoryIsOurs()) {
            EXPECT_LT(rise.megabytes(), largeMegabytes + 64);
        }
    }
    EXPECT_TRUE(answers(server.clientSettings()));
}

TEST_F(HostileClient, ARowOfSeveralLargeValuesIsHeldOnceAsTheRoomThatItWasCharged)
{
    const ServerProcess server{{.dbFile = file, .statementTimeLimit = 60s}}; // as for the long row
    Peer peer{server.clientSettings()};
    constexpr std::size_t large = 60'000'000;
    for (const std::string& sql : {std::string{"CREATE TABLE t(a text, b text)"},
                                   "INSERT INTO t SELECT printf('%.*c', " + std::to_string(large) +
                                       ", 'a'), printf('%.*c', " + std::to_string(large) + ", 'b')"})
        ASSERT_TRUE(peer.query({sql}).success) << sql.substr(0, 60);

    // The row is charged for its two values; their text compresses to almost nothing, so the server holds little more.
    const ResidentRise rise{server.id()};
    const CDbwire whole = peer.query({"SELECT a, b FROM t"});
    ASSERT_EQ(whole.rows.size(), 1U) << whole.error;
    EXPECT_TRUE(whole.rows.front().at("a") == std::string(large, 'a'));
    EXPECT_TRUE(whole.rows.front().at("b") == std::string(large, 'b'));
    if (memoryIsOurs()) {
        EXPECT_LT(rise.megabytes(), 2 * large / (1024.0 * 1024.0) + 24);
    }
    EXPECT_TRUE(answers(server.clientSettings()));
}

TEST_F(HostileClient, AStreamReportOfTwoThousandIsMadeWhileConnectionsAreHeldAndRepliesLieUnread)
{
    const ServerProcess server{{.dbFile = file, .network = {.reply_pause = 20s}}};
    const int port = server.clientSettings().port;
    std::string reason;
    ASSERT_TRUE(connectToServer(server.clientSettings(), reason)) << reason;
    const SampleSchool school = fillSampleSchool({.students = 2000, .studentsPerClass = 400, .termsWithMarks = 1});

    // One address holds all the connections that it may, and others ask for replies that they never read.
    std::list<TlsClient> held, deaf;
    for (int count = 0; count < 40; ++count) {
        TlsClient& client = held.emplace_back(port, TlsClient::Offer{}, "127.0.0.4");
        if (client.handshake())
            client.query("SELECT 1");
    }
    for (int count = 0; count < 24; ++count) {
        TlsClient& client = deaf.emplace_back(port, TlsClient::Offer{}, count % 2 ? "127.0.0.2" : "127.0.0.3");
        ASSERT_TRUE(client.handshake());
        ASSERT_TRUE(client.send(TlsClient::framedQuery("SELECT hex(randomblob(15000000)) AS text")));
    }

    CTermReportEngine::streamResult stream;
    std::wstring error;
    ASSERT_TRUE(
        CTermReportEngine{false}.CollectStream(school.streams.front(), school.termIDs.front(), {}, stream, {}, error))
        << toNarrow(error);
    EXPECT_EQ(stream.studentCount, 2000);
    if (memoryIsOurs()) {
        EXPECT_LT(peakMegabytes(server.id()), 1024);
    }
    disconnectFromServer();
}

namespace {

constexpr auto statementTime = 1s;

constexpr int ethernetSegment = 1460;

/// Runs until the server stops it at its limit.
const std::string endless = "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT count(*) FROM r";

/// What the server has counted of a connection that asked for SELECT 1 and then sent the header of a message and so
/// many bytes of it, once it has read them. It counts a message's bytes as each buffer for them fills, the first of 64
/// KiB and each later one making room for twice what came before it: so at least half of them, once they fill the
/// first. Before that, the header tells that the message is under way.
std::uint64_t messageRead(std::size_t sent)
{
    constexpr std::size_t firstBuffer = 64 * 1024;
    return TlsClient::framedQuery("SELECT 1").size() + 12 + (sent < firstBuffer ? 0 : sent / 2);
}

CDbwire exchangeBlob(Peer& peer, sqlMode mode, const std::string& key, const std::string& value = {})
{
    return peer.exchangeBlob(mode, {.blobKey = key, .blobValue = value});
}

/// What one connection of an attacker does until the attack is over or the server closes the connection. It says
/// when its harm is done (a request sent, a message or a reply held) and how many bytes the server must have received
/// from the connection by then, which is the server's word that the harm is in place; nothing where the server cannot
/// tell.
struct Going {
    const std::atomic<bool>& over;
    std::function<void(std::optional<std::uint64_t> received)> harming;
};
using Act = std::function<void(TlsClient& client, const Going& going)>;

/// Sends so many statements that the server stops at its time limit, and another as each reply comes.
Act statements(int queued)
{
    return [queued](TlsClient& client, const Going& going) {
        for (int count = 0; count < queued; ++count)
            if (!client.send(TlsClient::framedQuery(endless)))
                return;
        // The server reads a connection's next request once it has answered the last: it can tell of the first.
        going.harming(TlsClient::framedQuery(endless).size());
        while (!going.over && client.nextReply() && client.send(TlsClient::framedQuery(endless))) {
        }
    };
}

/// Sends three quarters of a message of 4 MiB, and then a byte now and then, quicker than the server's patience.
Act trickledUpload()
{
    return [](TlsClient& client, const Going& going) {
        if (!client.query("SELECT 1") || !client.send(header(2, 4 << 20) + std::string(3 << 20, 'x')))
            return;
        going.harming(messageRead(3 << 20));
        while (!going.over && client.send("x"))
            std::this_thread::sleep_for(200ms);
    };
}

/// Asks for one of so many large values until it comes, and takes so many bytes of its reply each half second: none,
/// for a reply never read.
Act largeReply(std::size_t bytes, int values = 1)
{
    const auto asked = std::make_shared<std::atomic<int>>(0);
    return [bytes, values, asked](TlsClient& client, const Going& going) {
        const std::string request = TlsClient::framed(
            CDbwire{.blobKey = "large-" + std::to_string(asked->fetch_add(1) % values)}, sqlMode::getBlob);
        std::uint64_t sent = 0;
        for (std::optional<std::size_t> length; !length || *length < 64 * 1024;) { // not the refusals
            if (going.over || !client.send(request))
                return;
            sent += request.size();
            if (!(length = client.nextLength()) || (*length < 64 * 1024 && !client.take(*length)))
                return;
        }
        going.harming(sent);
        while (!going.over && (bytes == 0 ? !client.closedWithin(500ms) : client.take(bytes)))
            if (bytes > 0)
                std::this_thread::sleep_for(500ms);
    };
}

/// Speaks once and holds the connection; once that is closed, it gives up.
Act idleConnection()
{
    return [](TlsClient& client, const Going& going) {
        if (client.query("SELECT 1"))
            going.harming(TlsClient::framedQuery("SELECT 1").size());
        while (!going.over && !client.closedWithin(200ms)) {
        }
        while (!going.over)
            std::this_thread::sleep_for(50ms);
    };
}

/// Small budgets and limits, which the attacks fill as they would fill those of a real server.
const libtov::tovnet::tcp::server::server_params smallBudgets{
    .connection_limit = 64, .receive_budget = 64 << 20, .reply_budget = 48 << 20, .reply_time = 3s};

struct Attack {
    std::string name;
    int addresses;   ///< From 127.0.0.2 on, or from the first
    int connections; ///< Of each
    Act act;
    /// Whether the events of the activity log tell of it as they should, while it goes on.
    std::function<bool(const std::vector<std::string>& events)> told = [](const auto&) { return true; };
    libtov::tovnet::tcp::server::server_params network = smallBudgets;
    /// The sizes of the large values, "large-0" and on, that the file holds.
    std::vector<std::size_t> largeValues{1536 * 1024};
    int firstAddress = 2;  ///< The last byte of the first of them
    bool handshake = true; ///< Before the act
    /// How many of its connections come to do their harm: all of them, unless the server holds fewer at once.
    std::optional<int> harmful;
};

void PrintTo(const Attack& attack, std::ostream* stream)
{
    *stream << attack.name;
}

/// An attacker's connections, each on a thread of its own, opened again as the server closes them.
class Attacker {
public:
    Attacker(int port, const Attack& attack)
        : harmful{attack.harmful.value_or(attack.addresses * attack.connections)},
          threadsHarm(attack.addresses * attack.connections)
    {
        for (int address = 0; address < attack.addresses; ++address)
            for (int connection = 0; connection < attack.connections; ++connection)
                threads.emplace_back([this, port, &attack, index = address * attack.connections + connection,
                                      from = "127.0.0." + std::to_string(attack.firstAddress + address)] {
                    while (!over) {
                        TlsClient client{port, {.segmentSize = ethernetSegment}, from.c_str()};
                        const auto harm = [&](std::optional<std::uint64_t> received) {
                            harmDone(index, client, received);
                        };
                        if (opened(client) && (!attack.handshake || client.handshake())) {
                            attack.act(client, {over, harm});
                        } else {
                            std::this_thread::sleep_for(100ms);
                        }
                        closed(client);
                    }
                });
    }

    ~Attacker() { stop(); }

    /// Once as many of its connections as can have done their harm, as the server tells where it can: it lists the
    /// connection, with the bytes that it must have received by then.
    bool underWay(LocalServer& server)
    {
        return eventually([&] {
            std::vector<libtov::tovnet::tcp::server::client_info> clients;
            server.state().server->get_client_info(clients);
            const std::lock_guard lock{mutex};
            for (Harm& harm : threadsHarm)
                if (harm.told && std::ranges::any_of(clients, [&](const auto& client) {
                        return client.address == harm.told->address && client.traffic.in >= harm.told->received;
                    })) {
                    harm.told.reset();
                    harm.done = true;
                    ++harming;
                }
            return harming >= harmful;
        });
    }

    void stop()
    {
        {
            const std::lock_guard lock{mutex};
            over = true;
            for (const int socket : sockets) // which ends whatever waits on it
                ::shutdown(socket, SHUT_RDWR);
        }
        threads.clear();
    }

private:
    /// What the server must show of one of its threads' connections once it has done its harm.
    struct Told {
        std::string address;
        std::uint64_t received;
    };

    /// Of one of its threads, over the connections that it opens one after another.
    struct Harm {
        bool done = false;        ///< Once
        std::optional<Told> told; ///< Not yet seen
    };

    void harmDone(int index, const TlsClient& client, std::optional<std::uint64_t> received)
    {
        const std::lock_guard lock{mutex};
        Harm& harm = threadsHarm[index];
        if (harm.done)
            return;
        if (!received) { // the client's word alone
            harm.done = true;
            ++harming;
            return;
        }
        sockaddr_in own{};
        socklen_t size = sizeof own;
        ::getsockname(client.descriptor(), reinterpret_cast<sockaddr*>(&own), &size);
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &own.sin_addr, ip, sizeof ip);
        harm.told = Told{std::string{ip} + ":" + std::to_string(ntohs(own.sin_port)), *received};
    }

    bool opened(const TlsClient& client)
    {
        const std::lock_guard lock{mutex};
        sockets.insert(client.descriptor());
        return !over;
    }

    void closed(const TlsClient& client)
    {
        const std::lock_guard lock{mutex};
        sockets.erase(client.descriptor());
    }

    const int harmful;
    std::vector<Harm> threadsHarm;
    std::atomic<bool> over = false;
    int harming = 0; ///< Of its threads, those whose connections have done their harm once
    std::mutex mutex;
    std::set<int> sockets;
    std::vector<std::jthread> threads;
};

class OneAddressAttacks : public HostileClient, public testing::WithParamInterface<Attack> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            honest.query({"CREATE TABLE Pupils(PupilID text primary key not null, Name text, Surname text)"}).success);
        ASSERT_TRUE(honest
                        .query({"INSERT INTO Pupils WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < 1000) SELECT 'ST-' || i, 'Ann ' || i, 'Dvořák' FROM n"})
                        .success);
        ASSERT_TRUE(honest.query({"CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)"}).success);
        for (std::size_t value = 0; value < GetParam().largeValues.size(); ++value)
            server.sql("INSERT INTO blobs VALUES ('large-" + std::to_string(value) + "', randomblob(" +
                       std::to_string(GetParam().largeValues[value]) + "))");
    }

    /// Does what the honest client does, and says if it took longer than the attacker's one request and its own time.
    void timed(const std::string& what, const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        try {
            work();
        } catch (const std::runtime_error& failure) {
            ADD_FAILURE() << what << ": " << failure.what();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, statementTime + ownTime)
            << what << " took " << std::chrono::duration<double>(took).count() << " s";
    }

    std::vector<std::string> events()
    {
        const std::lock_guard lock{server.state().stateLock};
        std::vector<std::string> texts;
        for (const auto& entry : server.state().activityLog)
            texts.push_back(toNarrow(entry.event));
        return texts;
    }

    LocalServer server{{.statementTimeLimit = statementTime, .network = GetParam().network}};
    Peer honest{server.clientSettings()};
};

std::size_t countOf(const std::vector<std::string>& events, const std::string& part)
{
    return std::ranges::count_if(events, [&](const std::string& event) { return contains(event, part); });
}

INSTANTIATE_TEST_SUITE_P(
    , OneAddressAttacks,
    testing::Values(
        Attack{"EightConnectionsRunningStatementsBackToBack", 1, 8, statements(1)},
        Attack{"ThirtyTwoConnectionsRunningStatementsBackToBack", 1, 32, statements(1)},
        Attack{"ThirtyTwoConnectionsWithFourStatementsQueuedEach", 1, 32, statements(4)},
        // Each attack below does its harm on as many connections as the budgets hold at once; the rest wait.
        Attack{.name = "ThirtyTwoUploadsTrickledJustFastEnough",
               .addresses = 1,
               .connections = 32,
               .act = trickledUpload(),
               .harmful = 8},
        Attack{.name = "RepliesNeverRead", .addresses = 1, .connections = 32, .act = largeReply(0), .harmful = 5},
        // As a real server's budgets are: one of them holds a reply beyond the address's share.
        Attack{.name = "RepliesOfFilesOfUpTo96MbNeverRead",
               .addresses = 1,
               .connections = 32,
               .act = largeReply(0, 4),
               .told =
                   [](const auto& events) {
                       return countOf(events, "disconnected: The reply was not taken whole within 3 seconds") > 0;
                   },
               .network = {.connection_limit = 64, .reply_time = 3s},
               .largeValues = {24'000'000, 48'000'000, 72'000'000, 96'000'000},
               .harmful = 2},
        Attack{.name = "RepliesReadSlowly",
               .addresses = 1,
               .connections = 32,
               .act = largeReply(16 * 1024),
               .told =
                   [](const auto& events) {
                       return countOf(events, "disconnected: The reply was not taken whole within 3 seconds") > 0;
                   },
               .harmful = 5},
        // Their connections give way to each other's as they come, and then to the honest client's.
        Attack{.name = "FourAddressesHoldingAllTheConnectionsTheyMayIdle",
               .addresses = 4,
               .connections = 32,
               .act = idleConnection(),
               .told =
                   [](const auto& events) {
                       return countOf(events, ", which has the most of the 64 that the server takes, give way to "
                                              "other addresses, as to 127.0.0.") > 0 &&
                              std::ranges::all_of(std::array{"2,", "3,", "4,", "5,"}, [&](const char* address) {
                                  return countOf(events, std::string{"The idle connections of 127.0.0."} + address) <=
                                         1;
                              });
                   },
               .harmful = 63}), // all but the honest client's one of the 64 that the server takes
    [](const auto& info) { return info.param.name; });

} // namespace

TEST_P(OneAddressAttacks, LeaveAnHonestClientOfAnotherAddressServedWithinOneOfTheirRequestsAndASecond)
{
    const Attack& attack = GetParam();
    Attacker attacker{server.clientSettings().port, attack};
    ASSERT_TRUE(attacker.underWay(server));

    const std::string photo = outputOf("head -c 2000000 /dev/urandom");
    for (int round = 0; round < 2; ++round) {
        const std::string key = "photo-" + std::to_string(round);
        timed("A query on its open connection", [&] {
            EXPECT_EQ(honest.query({"SELECT count(*) AS n FROM Pupils"}).rows, (Rows{{{"n", "1000"}}}));
        });
        timed("A new connection", [&] { EXPECT_TRUE(Peer{server.clientSettings()}.query({"SELECT 1"}).success); });
        timed("A photo upload", [&] {
            const CDbwire stored = exchangeBlob(honest, sqlMode::putBlob, key, photo);
            EXPECT_TRUE(stored.success) << stored.error;
        });
        timed("A read of 1,000 rows", [&] { EXPECT_EQ(honest.query({"SELECT * FROM Pupils"}).rows.size(), 1000U); });
    }
    EXPECT_TRUE(eventually([&] { return attack.told(events()); }));
    attacker.stop();

    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(exchangeBlob(honest, sqlMode::getBlob, "photo-" + std::to_string(round)).blobValue, photo) << round;
}

namespace {

using Clock = std::chrono::steady_clock;

/// Some tens of milliseconds of the engine's time.
const std::string shortStatement =
    "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 200000) SELECT count(*) AS n FROM r";

/// A connection from the address that sends the statement and another as each reply comes, or so long after it, as
/// the client program does, on a thread of its own, and counts the replies.
class Repeater {
public:
    /// A reply with the error `ran` counts as one that ran too: a statement stopped at the limit used its turns whole.
    Repeater(int port, const std::string& from, const std::string& sql, Clock::duration pause = {},
             const std::string& ran = {})
        : thread{[this, port, from, sql, pause, ran](const std::stop_token& stop) {
              TlsClient client{port, {}, from.c_str()};
              if (!client.handshake()) {
                  setLast("no handshake");
                  return;
              }
              while (!stop.stop_requested()) {
                  const CDbwire reply = client.query(sql).value_or(CDbwire{.error = "no reply"});
                  setLast(reply.success ? "" : reply.error);
                  if (!reply.success && (ran.empty() || reply.error != ran))
                      return;
                  ++answered;
                  std::this_thread::sleep_for(pause);
              }
          }}
    {
    }

    std::atomic<int> answered = 0;

    /// The error of the last reply, if it had one.
    std::string last() const
    {
        const std::scoped_lock lock{mutex};
        return lastError;
    }

private:
    void setLast(const std::string& error)
    {
        const std::scoped_lock lock{mutex};
        lastError = error;
    }

    mutable std::mutex mutex;
    std::string lastError;
    std::jthread thread;
};

/// Makes the address known to the turns by a request of its own, on a connection that closes again: its next statement
/// runs whole from its first turn, not a newcomer's slice of it.
bool madeKnown(int port, const char* ip)
{
    TlsClient client{port, {}, ip};
    return client.handshake() && client.query("SELECT 1");
}

/// Whether the server has received so many bytes from each of so many connections of the address, and from no more.
bool received(LocalServer& server, const std::string& ip, std::uint64_t bytes, std::size_t connections)
{
    std::vector<libtov::tovnet::tcp::server::client_info> clients;
    server.state().server->get_client_info(clients);
    return std::ranges::count_if(clients, [&](const auto& client) {
               return client.address.starts_with(ip + ":") && client.traffic.in == bytes;
           }) == static_cast<std::ptrdiff_t>(connections);
}

/// How long the messages and replies of the address's open connections have waited for room, in all.
Clock::duration roomWaited(LocalServer& server, const std::string& ip)
{
    std::vector<libtov::tovnet::tcp::server::client_info> clients;
    server.state().server->get_client_info(clients);
    Clock::duration waited{};
    for (const auto& client : clients)
        if (client.address.starts_with(ip + ":"))
            waited += client.room_waited;
    return waited;
}

/// The client program's first request, which tells its version: answered on a handler, without the engine.
std::string versionExchange()
{
    std::string request, reason;
    EXPECT_TRUE(Serialize(CUpdate{"1.2.2.0"}, request, reason, false, false)) << reason;
    setMode(request, sqlMode::update);
    return header(1, static_cast<std::uint32_t>(request.size())) + request;
}

/// How many connections of the address the server has ended, by its log.
std::size_t ended(LocalServer& server, const std::string& ip)
{
    const std::lock_guard lock{server.state().stateLock};
    return std::ranges::count_if(server.state().activityLog, [&](const auto& entry) {
        const std::string event = toNarrow(entry.event);
        return event.starts_with(ip + ":") && contains(event, " disconnected: ");
    });
}

} // namespace

TEST_F(HostileClient, TheQueuedStatementsOfAClientThatHasHungUpAreNotRun)
{
    LocalServer server{{.statementTimeLimit = statementTime}};
    const int port = server.clientSettings().port;
    Peer other{server.clientSettings()};
    ASSERT_TRUE(other.query({"CREATE TABLE t(x text)"}).success);

    // Another address holds the engine meanwhile, so that they wait: some for the engine, the others for a handler. It
    // is known, so that its statement runs whole from its first turn.
    TlsClient holder{port, {}, "127.0.0.3"};
    ASSERT_TRUE(madeKnown(port, "127.0.0.3") && holder.handshake() && holder.send(TlsClient::framedQuery(endless)));
    ASSERT_TRUE(eventually([&] { return received(server, "127.0.0.3", TlsClient::framedQuery(endless).size(), 1); }));
    const std::string insert = TlsClient::framedQuery("INSERT INTO t VALUES ('written')");
    {
        std::list<TlsClient> leaving;
        for (int count = 0; count < libtov::tovnet::tcp::server::max_handlers; ++count) {
            TlsClient& client = leaving.emplace_back(port, TlsClient::Offer{}, "127.0.0.2");
            ASSERT_TRUE(client.handshake());
            ASSERT_TRUE(client.send(insert));
        }
        ASSERT_TRUE(eventually(
            [&] { return received(server, "127.0.0.2", insert.size(), libtov::tovnet::tcp::server::max_handlers); }));
    }
    EXPECT_TRUE(holder.nextReply());
    // A request of the same address takes its turn after the address's earlier ones, had they stayed.
    TlsClient after{port, {}, "127.0.0.2"};
    ASSERT_TRUE(after.handshake());
    EXPECT_EQ(after.query("SELECT count(*) AS n FROM t").value_or(CDbwire{}).rows, (Rows{{{"n", "0"}}}));
}

TEST_F(HostileClient, ConnectionsWhoseClientsHungUpWhileTheirRequestsWaitedCountTowardNoLimitAndEndAtOnce)
{
    // Long enough that what waits for the statement shows beside what does not.
    constexpr auto limit = 5s;
    struct Case {
        const char* name;
        int connectionLimit;
        int hangingUp; ///< Connections of one address whose requests wait
        bool newcomer; ///< From that address, once they have hung up
    };
    const Case cases[] = {
        {"as many as one address may have", 500, 32, true},
        {"on a full server", 4, 3, true},
        {"with no newcomer", 500, 8, false},
    };
    for (const auto& [name, connectionLimit, hangingUp, newcomer] : cases) {
        LocalServer server{{.statementTimeLimit = limit, .network = {.connection_limit = connectionLimit}}};
        const int port = server.clientSettings().port;
        // Another address, known, holds the engine meanwhile, and their requests wait for it, or for a handler.
        TlsClient holder{port, {}, "127.0.0.3"};
        ASSERT_TRUE(madeKnown(port, "127.0.0.3") && holder.handshake() && holder.send(TlsClient::framedQuery(endless)))
            << name;
        ASSERT_TRUE(eventually([&] {
            return received(server, "127.0.0.3", TlsClient::framedQuery(endless).size(), 1);
        })) << name;
        const std::string request = TlsClient::framedQuery("SELECT 1");
        {
            std::list<TlsClient> leaving;
            for (int count = 0; count < hangingUp; ++count) {
                TlsClient& client = leaving.emplace_back(port, TlsClient::Offer{}, "127.0.0.2");
                ASSERT_TRUE(client.handshake() && client.send(request)) << name;
            }
            ASSERT_TRUE(eventually([&] { return received(server, "127.0.0.2", request.size(), hangingUp); })) << name;
        }
        const auto hungUp = Clock::now();
        std::optional<TlsClient> next; // open to the end
        if (newcomer) {
            const auto connecting = Clock::now();
            next.emplace(port, TlsClient::Offer{}, "127.0.0.2");
            EXPECT_TRUE(next->handshake() && next->send(versionExchange()) && next->nextReply()) << name;
            const auto took = Clock::now() - connecting;
            EXPECT_LT(took, ownTime) << name << ": " << std::chrono::duration<double>(took).count();
        }
        // Their connections end soon, not once the engine is free and the turns reach their requests.
        EXPECT_TRUE(eventually([&] { return ended(server, "127.0.0.2") == static_cast<std::size_t>(hangingUp); }))
            << name;
        const auto took = Clock::now() - hungUp;
        EXPECT_LT(took, ownTime) << name << ": " << std::chrono::duration<double>(took).count();
        EXPECT_TRUE(holder.nextReply()) << name;
    }
}

TEST_F(HostileClient, AnAddressWithThreeRequestsAtOnceWaitsForOneStatementOfAnotherThatRunsThemBackToBack)
{
    LocalServer server{{.statementTimeLimit = statementTime}};
    // Two windows of one machine, and a third that connects anew each time.
    Peer first{server.clientSettings()}, second{server.clientSettings()};
    ASSERT_TRUE(first.query({"CREATE TABLE Pupils(PupilID text primary key not null, Name text)"}).success);
    const Attack attack{"", 1, 8, statements(1)};
    Attacker attacker{server.clientSettings().port, attack};
    ASSERT_TRUE(attacker.underWay(server));

    for (int round = 0; round < 3; ++round) {
        const auto timed = [](std::function<bool()> work) {
            return std::async(std::launch::async, [work] {
                const auto start = Clock::now();
                const bool succeeded = work();
                return std::pair{succeeded, Clock::now() - start};
            });
        };
        const std::string id = "ST-" + std::to_string(round);
        std::future<std::pair<bool, Clock::duration>> requests[]{
            timed([&] { return first.query({"SELECT count(*) AS n FROM Pupils"}).success; }),
            timed([&] { return second.query({"INSERT INTO Pupils VALUES ('" + id + "', 'Ann')"}).success; }),
            timed([&] { return Peer{server.clientSettings()}.query({"SELECT 1"}).success; }),
        };
        for (auto& request : requests) {
            const auto [succeeded, took] = request.get();
            EXPECT_TRUE(succeeded) << round;
            EXPECT_LT(took, statementTime + ownTime) << round << ": " << std::chrono::duration<double>(took).count();
        }
    }
}

TEST_F(HostileClient, TwoAddressesOfEqualWorkShareTheEngineAlike)
{
    LocalServer server{{.statementTimeLimit = statementTime}};
    std::list<Repeater> of[2];
    for (int connection = 0; connection < 4; ++connection)
        for (int address = 0; address < 2; ++address)
            of[address].emplace_back(server.clientSettings().port, "127.0.0." + std::to_string(2 + address),
                                     shortStatement);
    const auto answered = [&](int address) {
        return std::accumulate(of[address].begin(), of[address].end(), 0,
                               [](int sum, const Repeater& repeater) { return sum + repeater.answered; });
    };
    EXPECT_TRUE(eventually([&] { return answered(0) + answered(1) >= 120; }));
    // What each was given of the engine's time, as its turns charged it: a count of answers would also judge how long
    // the same statement takes the engine from one moment to the next on a busy machine.
    const TurnOrder& order = *server.state().database->turnOrder();
    const double one = std::chrono::duration<double>(order.used("127.0.0.2")).count();
    const double other = std::chrono::duration<double>(order.used("127.0.0.3")).count();
    EXPECT_LT(std::abs(one - other), 0.2 * std::max(one, other)) << one << " s and " << other << " s";
}

TEST_F(HostileClient, ACostlyAddressAmongManyLightOnesHasItsShareOfTheEngine)
{
    // Long enough that a wait of the limit would show beside the statement's own run to it.
    constexpr auto limit = 3s;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    // More of them than there are handlers, each a client program that asks again half a second after each reply.
    // Together they want a tenth of the engine, so that each is light even on a busy machine: where they want all of
    // it, the costly one has only its equal share, and waits for each of them to have used as much as it does.
    const std::string lightStatement =
        "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 20000) "
        "SELECT count(*) AS n FROM r";
    std::list<Repeater> light;
    for (int address = 0; address < libtov::tovnet::tcp::server::max_handlers; ++address)
        light.emplace_back(port, "127.0.0." + std::to_string(3 + address), lightStatement, 500ms);
    ASSERT_TRUE(
        eventually([&] { return std::ranges::all_of(light, [](const Repeater& one) { return one.answered > 2; }); }));

    TlsClient costly{port, {}, "127.0.0.2"};
    ASSERT_TRUE(costly.handshake());
    // The watch stops each, not the kill of its engine.
    const int engine = server.state().database->engineProcessId();
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        EXPECT_EQ(costly.query(endless).value_or(CDbwire{}).error, CDatabase::timedOutText(limit)) << round;
        EXPECT_EQ(server.state().database->engineProcessId(), engine) << round;
        // Its share: it waits for at most as much of the others' time as its own statement takes, and runs.
        const auto took = Clock::now() - start;
        EXPECT_LT(took, 2 * limit + ownTime) << round << ": " << std::chrono::duration<double>(took).count();
    }
}

namespace {

/// Counts to so many, which takes the engine a time in proportion.
std::string counting(long rows)
{
    return "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < " + std::to_string(rows) +
           ") SELECT count(*) AS n FROM r";
}

double secondsOf(Clock::duration time)
{
    return std::chrono::duration<double>(time).count();
}

/// What the engine's turns of the addresses cost, each as the server's turn order charged it as it ended: it looks at
/// what each address has used every few milliseconds, and at each question, and each rise is a turn that has ended.
/// Two that end within one look of each other read as one, which errs on the long side.
class ChargedTurns {
public:
    ChargedTurns(const TurnOrder& order, std::vector<std::string> addresses) : order{order}
    {
        for (std::string& address : addresses) {
            const auto used = order.used(address);
            seen.emplace_back(std::move(address), used);
        }
        thread = std::jthread{[this](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                longest();
                std::this_thread::sleep_for(5ms);
            }
        }};
    }

    /// Of the turns that have ended since it began to look.
    Clock::duration longest()
    {
        const std::lock_guard lock{mutex};
        for (auto& [address, used] : seen) {
            const auto now = order.used(address);
            if (now > used)
                longest_ = std::max(longest_, now - used);
            used = now;
        }
        return longest_;
    }

private:
    const TurnOrder& order;
    std::mutex mutex;
    std::vector<std::pair<std::string, Clock::duration>> seen;
    Clock::duration longest_{};
    std::jthread thread; ///< The last, which ends first
};

} // namespace

TEST_F(HostileClient, AfterALongStatementAnAddressWaitsWhileAnotherUsesAsMuchOfTheEngineAndAboutOneStatementMore)
{
    LocalServer server; // at the default statement limit of 10 seconds
    const int port = server.clientSettings().port;
    TlsClient own{port};
    ASSERT_TRUE(own.handshake());
    // A statement that runs longer than the limit is stopped there, which is as long.
    const auto timed = [&](const std::string& sql) {
        const auto start = Clock::now();
        const auto reply = own.query(sql);
        const auto took = Clock::now() - start;
        EXPECT_TRUE(reply &&
                    (reply->success || reply->error == CDatabase::timedOutText(CDatabase::defaultStatementTimeLimit)))
            << (reply ? reply->error : "no reply");
        return took;
    };
    // Statements of about 1 and 9 seconds on this machine, as it is now.
    const auto rowsFor = [&](long rows, Clock::duration time) {
        return std::lround(rows / secondsOf(timed(counting(rows))) * secondsOf(time));
    };
    const long oneSecond = rowsFor(rowsFor(2'000'000, 1s), 1s);
    const auto second = timed(counting(oneSecond));
    const std::string nineSeconds = counting(std::lround(9 * oneSecond / secondsOf(second)));

    // Another address keeps two of its statements waiting, as two windows of a client program that work hard would.
    const TurnOrder& order = *server.state().database->turnOrder();
    const std::string ownAddress = "127.0.0.1", otherAddress = "127.0.0.2";
    ChargedTurns others{order, {otherAddress}};
    std::list<Repeater> other;
    for (int connection = 0; connection < 2; ++connection)
        other.emplace_back(port, otherAddress, counting(oneSecond));
    ASSERT_TRUE(
        eventually([&] { return std::ranges::all_of(other, [](const Repeater& one) { return one.answered > 1; }); }));

    // The long one waits for the statement under way, as its address is raised to where the other stands (turn rule
    // 3). The light one after it waits while the other address uses as much of the engine, and about one of its
    // statements more, for its next is guessed at no more than the other's are (rule 4): give or take one of the
    // other's statements at either end. So by what the turns charged, the long one's and the other's.
    const auto usedBefore = order.used(ownAddress), otherBefore = order.used(otherAddress);
    const auto nine = timed(nineSeconds);
    ASSERT_TRUE(eventually([&] { return order.used(ownAddress) > usedBefore; })); // as its turn is given back
    const auto charged = order.used(ownAddress) - usedBefore;
    const auto light = timed("SELECT 1 AS x");
    const auto otherUsed = order.used(otherAddress) - otherBefore;
    const auto statement = others.longest(); // of the other's
    const auto share = charged + statement;
    const auto figures = [&] {
        return "the long one took " + std::to_string(secondsOf(nine)) + " s, charged " +
               std::to_string(secondsOf(charged)) + " s; the light one " + std::to_string(secondsOf(light)) +
               " s; the other used " + std::to_string(secondsOf(otherUsed)) + " s meanwhile, in statements of up to " +
               std::to_string(secondsOf(statement)) + " s";
    };
    // At the low end, the light one stands by the other's last statement, and the other by the costliest of its last
    // few (rule 4): the light one goes once the other stands beyond it, which may be short of as much by as far as
    // that costliest ran beyond the last. On a busy machine one statement runs 0.8 s and the next 1.4 s, so that is
    // less than one of them, and no more.
    EXPECT_GT(otherUsed, charged - statement) << figures();
    EXPECT_LT(otherUsed, share + 2 * statement) << figures();
    // It waits for nothing but the other's turns, which go on from the end of the long one.
    EXPECT_LT(light, share + statement + ownTime) << figures();
}

TEST_F(HostileClient, AFullServerMakesRoomFromTheRequestsThatWaitOfTheBiggestAddressWithoutAnIdleConnection)
{
    constexpr auto limit = 3s;
    // With few, each waits for the engine; with more, most wait for a handler.
    for (const int waiting : {3, libtov::tovnet::tcp::server::max_handlers}) {
        LocalServer server{{.statementTimeLimit = limit, .network = {.connection_limit = 1 + waiting}}};
        const int port = server.clientSettings().port;
        server.sql("CREATE TABLE t(x text)");
        TlsClient holder{port, {}, "127.0.0.3"};
        ASSERT_TRUE(madeKnown(port, "127.0.0.3") && holder.handshake() && holder.send(TlsClient::framedQuery(endless)));
        ASSERT_TRUE(
            eventually([&] { return received(server, "127.0.0.3", TlsClient::framedQuery(endless).size(), 1); }));

        std::list<TlsClient> behind;
        const auto insert = [](int number) { return "INSERT INTO t VALUES ('" + std::to_string(number) + "')"; };
        for (int number = 0; number < waiting; ++number) {
            TlsClient& client = behind.emplace_back(port, TlsClient::Offer{}, "127.0.0.2");
            ASSERT_TRUE(client.handshake() && client.send(TlsClient::framedQuery(insert(number))));
        }
        ASSERT_TRUE(eventually(
            [&] { return received(server, "127.0.0.2", TlsClient::framedQuery(insert(0)).size(), waiting); }));

        // Two newcomers from an address with fewer: each is answered after the statement under way.
        std::future<Clock::duration> newcomers[2];
        for (auto& newcomer : newcomers)
            newcomer = std::async(std::launch::async, [&] {
                const auto start = Clock::now();
                EXPECT_TRUE(Peer{server.clientSettings()}.query({"SELECT 1"}).success);
                return Clock::now() - start;
            });
        for (auto& newcomer : newcomers)
            EXPECT_LT(newcomer.get(), limit + ownTime) << waiting;

        // Two of the waiting requests were answered that the server is busy, were not run, and their connections
        // closed; the others ran.
        std::set<std::string> ran;
        for (int number = 0; TlsClient & client : behind) {
            const auto reply = client.nextReply();
            ASSERT_TRUE(reply) << waiting;
            CDbwire answer;
            std::string error;
            ASSERT_TRUE(Deserialize(answer, *reply, error, true, true)) << error;
            if (answer.success) {
                ran.insert(std::to_string(number));
            } else {
                EXPECT_EQ(answer.error, serverBusyText);
                EXPECT_FALSE(client.nextReply());
            }
            ++number;
        }
        EXPECT_EQ(ran.size(), waiting - 2U);
        std::set<std::string> stored;
        for (const Row& row : server.sql("SELECT x FROM t"))
            stored.insert(row.at("x"));
        EXPECT_EQ(stored, ran);
        EXPECT_TRUE(holder.nextReply());
        const std::lock_guard lock{server.state().stateLock};
        EXPECT_EQ(std::ranges::count_if(server.state().activityLog,
                                        [](const auto& entry) {
                                            return toNarrow(entry.event)
                                                .starts_with("The waiting requests of 127.0.0.2, "
                                                             "which has the most");
                                        }),
                  1);
    }
}

TEST_F(HostileClient, AFullServerTakesRoomOnlyFromAConnectionWhoseMessageMovesBelowTheFloor)
{
    constexpr auto limit = 3s;
    LocalServer server{{.statementTimeLimit = limit, .network = {.connection_limit = 3, .message_pause = 60s}}};
    const int port = server.clientSettings().port;
    server.sql("CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
    server.sql("INSERT INTO blobs VALUES ('large', randomblob(1536 * 1024))");

    // One has the header of its request sent and half of the rest, one takes nothing of a large reply, and one runs a
    // statement.
    const std::string request = TlsClient::framedQuery("SELECT 1");
    TlsClient receiving{port, {}, "127.0.0.2"};
    ASSERT_TRUE(receiving.handshake() && receiving.send(request.substr(0, 12 + 4)));
    ASSERT_TRUE(eventually([&] { return received(server, "127.0.0.2", 12, 1); }));
    TlsClient sending{port, {.segmentSize = ethernetSegment}, "127.0.0.2"};
    ASSERT_TRUE(sending.handshake() && sending.send(TlsClient::framed(CDbwire{.blobKey = "large"}, sqlMode::getBlob)));
    const auto length = sending.nextLength();
    ASSERT_GT(length.value_or(0), 1U << 20);
    TlsClient running{port, {}, "127.0.0.2"};
    const int engine = server.state().database->engineProcessId();
    ASSERT_TRUE(running.handshake() && running.send(TlsClient::framedQuery(endless)));
    ASSERT_TRUE(eventually([&] { return received(server, "127.0.0.2", TlsClient::framedQuery(endless).size(), 1); }));

    TlsClient newcomer{port};
    EXPECT_FALSE(newcomer.handshake());
    const auto ran = running.nextReply();
    CDbwire reply;
    std::string error;
    ASSERT_TRUE(ran && Deserialize(reply, *ran, error, true, true)) << error;
    EXPECT_EQ(reply.error, CDatabase::timedOutText(limit));
    EXPECT_EQ(server.state().database->engineProcessId(), engine) << "the watch stops it, not the kill of its engine";
    EXPECT_TRUE(receiving.send(request.substr(12 + 4)) && receiving.nextReply());
    EXPECT_TRUE(sending.take(*length));
    {
        const std::lock_guard lock{server.state().stateLock};
        EXPECT_TRUE(std::ranges::any_of(server.state().activityLog, [](const auto& entry) {
            return contains(toNarrow(entry.event), "refused: the server has 3 connections, as many as it takes");
        }));
    }

    // A message that stands still, though not for the pause, gives way once its first seconds are over, even to a
    // newcomer of its own address, which has the most, and before the idle ones.
    ASSERT_TRUE(receiving.send(request.substr(0, 12 + 4)));
    const auto stopped = Clock::now();
    const auto admitted = [&] {
        TlsClient next{port, {}, "127.0.0.2"};
        return next.handshake() && next.query("SELECT 1").value_or(CDbwire{}).success;
    };
    ASSERT_TRUE(eventually(admitted));
    EXPECT_LT(Clock::now() - stopped, libtov::tovnet::Pace::floorGrace + ownTime + 1s);
    EXPECT_TRUE(receiving.closedWithin(1s));
    EXPECT_TRUE(sending.query("SELECT 1") && running.query("SELECT 1"));
}

TEST_F(HostileClient, AnUploadIsAnsweredWithoutItsValueAndAReadThatItsReplyCouldNotHoldReadsNothing)
{
    LocalServer server{{.network = {.reply_budget = 16 << 20}}}; // 4 MiB for an address, 12 for its one reply
    Peer peer{server.clientSettings()};
    ASSERT_TRUE(peer.query({"CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)"}).success);
    const std::string photo(100'000, 'p');
    EXPECT_EQ(exchangeBlob(peer, sqlMode::putBlob, "photo", photo), (CDbwire{.success = true, .blobKey = "photo"}));

    // While a reply of the same address that nobody reads holds much of its share, a read that would pass the share
    // waits for room, which that reply gives up once it lies untaken past its first seconds; an upload has no reply to
    // make room for.
    server.sql("INSERT INTO blobs VALUES ('held', randomblob(1024 * 1024))");
    TlsClient deaf{server.clientSettings().port, TlsClient::Offer{.segmentSize = ethernetSegment}};
    ASSERT_TRUE(deaf.handshake() && deaf.send(TlsClient::framed(CDbwire{.blobKey = "held"}, sqlMode::getBlob)));
    ASSERT_GT(deaf.nextLength().value_or(0), 1U << 20);
    const std::string scan = outputOf("head -c 2000000 /dev/urandom");
    EXPECT_TRUE(exchangeBlob(peer, sqlMode::putBlob, "scan", scan).success);
    EXPECT_EQ(exchangeBlob(peer, sqlMode::getBlob, "photo").blobValue, photo);
    EXPECT_TRUE(exchangeBlob(peer, sqlMode::getBlob, "scan").blobValue == scan);

    // Beyond what one reply may ever hold, the value is not even read.
    server.sql("INSERT INTO blobs VALUES ('large', zeroblob(100000000))");
    const double before = peakMegabytes(getpid());
    EXPECT_EQ(exchangeBlob(peer, sqlMode::getBlob, "large"), CDbwire{.error = CDatabase::tooLargeText});
    if (memoryIsOurs()) {
        EXPECT_LT(peakMegabytes(getpid()), before + 50);
    }
}

namespace {

/// Sends a SELECT, then the first bytes of a message of so many bytes, and then a byte every 5 seconds: fast enough
/// not to stall, far below the floor.
Act heldMessage(std::uint32_t length, std::size_t sent)
{
    return [length, sent](TlsClient& client, const Going& going) {
        if (!client.query("SELECT 1") || !client.send(header(2, length) + std::string(sent, 'x')))
            return;
        going.harming(messageRead(sent));
        while (!going.over && !client.closedWithin(5s) && client.send("x")) {
        }
    };
}

std::string storeRequest(const std::string& key, const std::string& value)
{
    return TlsClient::framed(CDbwire{.blobKey = key, .blobValue = value}, sqlMode::putBlob);
}

CDbwire replyOf(TlsClient& client)
{
    CDbwire reply;
    std::string error;
    const auto payload = client.nextReply();
    EXPECT_TRUE(payload && Deserialize(reply, *payload, error, true, true)) << error;
    return reply;
}

} // namespace

TEST_F(HostileClient, AFullServerServesASchoolBehindOneAddressWhileOthersHoldMessagesBelowTheFloor)
{
    LocalServer server{{.network = {.connection_limit = 48}}};
    const int port = server.clientSettings().port;
    const Attack attack{"", 2, 24, heldMessage(1 << 20, 100)};
    Attacker attacker{port, attack};
    ASSERT_TRUE(attacker.underWay(server));
    // Each has its request's header read, and waits for the rest.
    const std::size_t held = TlsClient::framedQuery("SELECT 1").size() + 12;
    for (const char* ip : {"127.0.0.2", "127.0.0.3"})
        ASSERT_TRUE(eventually([&] { return received(server, ip, held, 24); })) << ip;

    // Twelve machines behind one router, each asking once a second, and connecting again when it must.
    constexpr auto serving = 30s;
    const auto until = Clock::now() + serving;
    std::vector<std::future<Clock::duration>> school;
    for (int machine = 0; machine < 12; ++machine)
        school.push_back(std::async(std::launch::async, [&] {
            std::optional<Peer> peer;
            auto lastServed = Clock::now();
            Clock::duration longest{};
            while (Clock::now() < until) {
                try {
                    if (!peer)
                        peer.emplace(server.clientSettings());
                    if (peer->query({"SELECT 1 AS one"}).success)
                        lastServed = Clock::now();
                } catch (const std::runtime_error&) {
                    peer.reset();
                }
                longest = std::max(longest, Clock::now() - lastServed);
                std::this_thread::sleep_for(1s);
            }
            return longest;
        }));
    // Their messages count as slow after their first 10 seconds.
    for (auto& machine : school)
        EXPECT_LT(machine.get(), libtov::tovnet::Pace::floorGrace + 2 * ownTime + 1s);
    const std::lock_guard lock{server.state().stateLock};
    EXPECT_TRUE(std::ranges::any_of(
        server.state().activityLog,
        [](const auto& entry) { return toNarrow(entry.event).starts_with("The slow connections of 127.0.0."); }))
        << [&] {
               std::string all;
               for (const auto& entry : server.state().activityLog)
                   all += toNarrow(entry.event) + "\n";
               return all;
           }();
}

namespace {

/// Trelna's own wait for a reply, as its Connect to Server window sets it at first.
constexpr auto clientsWait = std::chrono::seconds{20};

/// The client gives up on a reply after that wait, as the client program does.
void waitsAsTheClientDoes(TlsClient& client)
{
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(clientsWait);
    const timeval timeout{.tv_sec = wait.count() / 1'000'000, .tv_usec = wait.count() % 1'000'000};
    ::setsockopt(client.descriptor(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

/// Machines behind one router: each asks once a second on a connection that it keeps, as the client program does, and
/// connects again when that closes. A request counts as refused when the server refuses its connection or closes it
/// without an answer, or when no answer comes within the client program's own wait. One that is answered late is not
/// refused, and counts in the time that the machine went unserved.
class School {
public:
    /// Between a machine's requests, from the start of one to the next.
    static constexpr auto pause = std::chrono::seconds{1};

    struct Figures {
        int asked = 0;
        int refused = 0;
        std::vector<Clock::time_point> refusals;      ///< When each request that was refused was asked
        Clock::duration longestUnserved{};            ///< From one answer to the next
        std::optional<Clock::time_point> firstServed; ///< When the first request that was answered was sent
    };

    School(int port, const std::string& ip, int machines) : figures(machines)
    {
        for (Figures& machine : figures)
            threads.emplace_back(
                [this, port, ip, &machine](const std::stop_token& stop) { attend(port, ip, machine, stop); });
    }

    ~School() { stop(); }

    /// Once every machine has had so many answers.
    bool atWork(int answers = 1) const
    {
        const std::lock_guard lock{mutex};
        return std::ranges::all_of(
            figures, [answers](const Figures& machine) { return machine.asked - machine.refused >= answers; });
    }

    /// As often as the machine that has asked the least.
    int asked() const
    {
        const std::lock_guard lock{mutex};
        return std::ranges::min(figures, {}, &Figures::asked).asked;
    }

    std::vector<Figures> stop()
    {
        for (auto& thread : threads)
            thread.request_stop();
        threads.clear();
        return figures;
    }

private:
    void attend(int port, const std::string& ip, Figures& machine, const std::stop_token& stop)
    {
        std::optional<TlsClient> client;
        auto lastServed = Clock::now();
        while (!stop.stop_requested()) {
            const auto asked = Clock::now();
            if (!client) {
                client.emplace(port, TlsClient::Offer{}, ip.c_str());
                waitsAsTheClientDoes(*client);
                if (!client->handshake())
                    client.reset();
            }
            const bool served = client && client->query("SELECT 1 AS one").value_or(CDbwire{}).success;
            const auto now = Clock::now();
            {
                const std::lock_guard lock{mutex};
                ++machine.asked;
                if (!served) {
                    ++machine.refused;
                    machine.refusals.push_back(asked);
                }
                machine.longestUnserved = std::max(machine.longestUnserved, now - lastServed);
                if (served && !machine.firstServed)
                    machine.firstServed = asked;
            }
            if (served) {
                lastServed = now;
            } else {
                client.reset();
            }
            std::this_thread::sleep_until(asked + pause);
        }
    }

    mutable std::mutex mutex;
    std::vector<Figures> figures;
    std::vector<std::jthread> threads;
};

} // namespace

TEST_F(HostileClient, AFullServerServesASchoolThatHasTheMostConnectionsWhileManyAddressesHoldMessagesBelowTheFloor)
{
    LocalServer server{{.network = {.connection_limit = 48}}};
    const int port = server.clientSettings().port;
    School school{port, "127.0.0.2", 12};
    ASSERT_TRUE(eventually([&] { return school.atWork(); }));

    // Sixteen addresses, each of which comes to hold fewer connections than the school, fill the rest of the server
    // and try for more, connecting again as their connections are closed. The first seconds of the attack have
    // messages in their grace, and the later ones connections that have just come back.
    const Attack attack{.name = "",
                        .addresses = 16,
                        .connections = 32,
                        .act = heldMessage(1 << 20, 100),
                        .firstAddress = 3,
                        .harmful = 48 - 12};
    const auto attacked = Clock::now();
    Attacker attacker{port, attack};
    // As the server tells: the attackers' messages hold as many places as the school left them. Each of them does a
    // handshake, asks once and sends the header of its message: the server has room for them as they come, and gives
    // each the first-message time for its handshake and its request, or closes it.
    ASSERT_TRUE(attacker.underWay(server));
    const auto held = Clock::now();
    const auto seconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };
    const auto firstMessage = libtov::tovnet::tcp::server::server_params{}.first_message_time;
    EXPECT_LT(held - attacked, firstMessage + ownTime) << seconds(held - attacked) << " s";
    std::this_thread::sleep_until(attacked + 30s);
    attacker.stop();

    // Until the attackers' messages are in place and have been under way a second, when give-way rule 5 first judges
    // them, nothing tells them from the school's idle connections but the counts, by which the school, which has the
    // most, gives way: a machine may lose a request in each second of that. For a moment after it, the attackers' own
    // new connections take the places of their slowest as soon as those have had their second, and a machine that
    // comes back then may find none, until every attacker's address has been marked slow. Never later. A machine asks
    // once a second, and each lost request costs it that second.
    const auto underWay = held + libtov::tovnet::Pace::floorTrial;
    const int mostRefused = 2 + static_cast<int>(std::ceil(seconds(underWay - attacked)));
    for (int index = 0; const School::Figures& machine : school.stop()) {
        std::string refusals;
        for (const auto asked : machine.refusals)
            refusals += " " + std::to_string(seconds(asked - attacked)) + " s";
        EXPECT_LE(machine.refused, mostRefused)
            << index << ": " << machine.refused << " of " << machine.asked << ", asked at" << refusals
            << " after the attack began; its messages held the server after " << seconds(held - attacked) << " s";
        EXPECT_LT(machine.longestUnserved, (mostRefused + 1) * School::pause + ownTime)
            << index << ": " << seconds(machine.longestUnserved) << " s; the attack's messages held the server after "
            << seconds(held - attacked) << " s";
        ++index;
    }
    const std::lock_guard lock{server.state().stateLock};
    EXPECT_TRUE(std::ranges::any_of(server.state().activityLog, [](const auto& entry) {
        return contains(toNarrow(entry.event), "refused: the server has 48 connections");
    })) << "the server was full";
}

namespace {

/// Says nothing until the server closes the connection, and has the attacker open the next 50 ms later: silent once
/// its handshake is done, or, without one, stalled in it after the header of a hello's record.
Act silence(bool inHandshake)
{
    return [inHandshake](TlsClient& client, const Going& going) {
        const std::string_view hello{"\x16\x03\x01\x02\x00", 5};
        if (inHandshake && ::send(client.descriptor(), hello.data(), hello.size(), MSG_NOSIGNAL) != 5)
            return;
        // The server counts no byte of a handshake: that the hello's header has come, only the client can tell.
        going.harming(inHandshake ? std::nullopt : std::optional<std::uint64_t>{0});
        while (!going.over && !client.closedWithin(200ms)) {
        }
        std::this_thread::sleep_for(50ms);
    };
}

} // namespace

TEST_F(HostileClient, AFullServerLetsANewcomerInPastConnectionsThatHaveNotSpoken)
{
    // Four addresses hold the server's 64 places, and a few more of theirs try for one all the time.
    const std::pair<std::string, Attack> cases[] = {
        {"stalled in the handshake",
         {.name = "", .addresses = 4, .connections = 17, .act = silence(true), .handshake = false}},
        {"silent after it", {.name = "", .addresses = 4, .connections = 17, .act = silence(false)}},
    };
    for (const auto& [name, attack] : cases) {
        SCOPED_TRACE(name);
        LocalServer server{{.network = attack.network}};
        // The honest client's machine is at work: the connection of one of its windows has been answered and has
        // asked again.
        Peer window{server.clientSettings()};
        ASSERT_TRUE(window.query({"SELECT 1"}).success && window.query({"SELECT 1"}).success);
        Attacker attacker{server.clientSettings().port, attack};
        ASSERT_TRUE(eventually([&] {
            const std::lock_guard lock{server.state().stateLock};
            return std::ranges::any_of(server.state().activityLog, [](const auto& entry) {
                return contains(toNarrow(entry.event), "refused: the server has 64 connections");
            });
        }));

        // A client program that starts, or connects again, every 2 seconds, from the moment that the server is full
        // and for longer than a connection may go without a request: the places of those closed for that are taken
        // at once by those opened again.
        for (int round = 0; round < 8; ++round) {
            const auto start = Clock::now();
            EXPECT_TRUE(answers(server.clientSettings())) << round;
            EXPECT_LT(Clock::now() - start, ownTime) << round;
            std::this_thread::sleep_until(start + 2s);
        }
    }
}

TEST_F(HostileClient, AFullServerLetsTheMachineOfASchoolWhoseConnectionGaveWayForSlownessBackAtItsNextTry)
{
    LocalServer server{{.network = {.connection_limit = 40}}};
    const int port = server.clientSettings().port;
    School school{port, "127.0.0.2", 12};
    ASSERT_TRUE(eventually([&] { return school.atWork(2); }));

    // One machine of the school sends a photo over a link far below the floor, while another address fills the rest
    // of the server with connections that have spoken and keeps trying for more. Its connection gives way between its
    // message's first second and its tenth (give-way rule 5), and its address is marked slow for 10 seconds.
    TlsClient slow{port, {}, "127.0.0.2"};
    ASSERT_TRUE(slow.handshake() && slow.query("SELECT 1"));
    const auto sent = Clock::now(); // and its message's first byte a moment later
    ASSERT_TRUE(slow.send(header(2, 1 << 20) + std::string(100, 'x')));
    const Attack filling{.name = "", .addresses = 1, .connections = 32, .act = idleConnection(), .firstAddress = 3};
    Attacker others{port, filling};
    ASSERT_TRUE(slow.closedWithin(
        std::chrono::duration_cast<std::chrono::milliseconds>(libtov::tovnet::Pace::floorGrace + ownTime)));
    const auto marked = Clock::now(); // or a moment before
    const auto seconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };
    EXPECT_LT(marked - sent, libtov::tovnet::Pace::floorGrace) << seconds(marked - sent) << " s";
    ASSERT_TRUE(eventually([&] {
        const std::lock_guard lock{server.state().stateLock};
        return std::ranges::any_of(server.state().activityLog, [](const auto& entry) {
            return toNarrow(entry.event).starts_with("The slow connections of 127.0.0.2,");
        });
    }));

    // The machine asks again each second, on a new connection, beyond the time that its address's slowness is held
    // against the connections that come as fast as its slow ones close (give-way rule 4, which each refusal would
    // renew). Its school is at work, so it passes that rule, and takes the place of one of the other address's idle
    // connections, as it does at each later try: no machine of the school is refused, and none waits longer than its
    // pause and its own time.
    School again{port, "127.0.0.2", 1};
    const auto longer = std::chrono::duration_cast<std::chrono::seconds>(libtov::tovnet::Pace::floorGrace).count() + 2;
    ASSERT_TRUE(eventually([&] { return again.asked() >= longer; }));
    const auto back = again.stop();
    ASSERT_TRUE(back[0].firstServed) << back[0].refused << " of " << back[0].asked << " refused";
    EXPECT_LT(*back[0].firstServed - marked, libtov::tovnet::Pace::floorGrace)
        << seconds(*back[0].firstServed - marked) << " s after its slow connection gave way";
    for (const auto& [who, machines] : {std::pair{"the machine that was slow", back}, {"the others", school.stop()}})
        for (int index = 0; const School::Figures& machine : machines) {
            EXPECT_EQ(machine.refused, 0)
                << who << ' ' << index << " of " << machine.asked << ", the last asked "
                << seconds((machine.refusals.empty() ? marked : machine.refusals.back()) - marked)
                << " s after its slow connection gave way";
            EXPECT_LT(machine.longestUnserved, School::pause + ownTime)
                << who << ' ' << index << ": " << seconds(machine.longestUnserved) << " s";
            ++index;
        }
    const std::lock_guard lock{server.state().stateLock};
    EXPECT_TRUE(std::ranges::any_of(server.state().activityLog, [](const auto& entry) {
        return contains(toNarrow(entry.event), "refused: the server has 40 connections");
    })) << "the server was full";
}

TEST_F(HostileClient, AnAddressStoresOrReadsItsPhotosWhileFourOthersHoldHalfSentMessagesOrUnreadReplies)
{
    struct Case {
        std::string name;
        Attack attack;
        sqlMode mode; ///< Of what the honest address does with its photo every 2 seconds
        std::size_t photoBytes;
        /// Until the server says so, the attack holds room that it does not yet have to give up for being slow. Once
        /// it has, a photo whose text is larger than the kept quarter waits for room while those past their first
        /// seconds give it up; otherwise the photo finds room at once.
        std::string slowGivenUp;
    };
    // As many unread replies as three quarters of the reply budget hold; the others wait for room.
    const Attack unreadReplies{
        .name = "", .addresses = 4, .connections = 24, .act = largeReply(0), .largeValues = {4'000'000}, .harmful = 74};
    const Case cases[] = {
        {"half-sent messages of ordinary size",
         {"", 4, 8, heldMessage(16 << 20, 8 << 20)},
         sqlMode::putBlob,
         5'000'000},
        {"unread replies of 4 MB files", unreadReplies, sqlMode::getBlob, 20'000'000,
         "disconnected: A reply was taken more slowly than 1 KB a second"},
        // Its reply, held with its text while that is made, is still of ordinary size: it finds room at once.
        {"unread replies of 4 MB files, none yet given up", unreadReplies, sqlMode::getBlob, 10'000'000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LocalServer server;
        server.sql("CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
        for (std::size_t value = 0; value < test.attack.largeValues.size(); ++value)
            server.sql("INSERT INTO blobs VALUES ('large-" + std::to_string(value) + "', randomblob(" +
                       std::to_string(test.attack.largeValues[value]) + "))");
        Peer honest{server.clientSettings()};
        const std::string photo = randomBytes(test.photoBytes);
        ASSERT_TRUE(exchangeBlob(honest, sqlMode::putBlob, "photo", photo).success);

        Attacker attacker{server.clientSettings().port, test.attack};
        ASSERT_TRUE(attacker.underWay(server));
        if (!test.slowGivenUp.empty()) {
            ASSERT_TRUE(eventually([&] {
                const std::lock_guard lock{server.state().stateLock};
                return std::ranges::any_of(server.state().activityLog, [&](const auto& entry) {
                    return contains(toNarrow(entry.event), test.slowGivenUp);
                });
            }));
        }
        // How long a photo takes to move is the machine's speed; how long it waits for room is the server's word.
        for (int round = 0; round < 8; ++round) {
            const auto start = Clock::now();
            const CDbwire reply = exchangeBlob(honest, test.mode, "photo", test.mode == sqlMode::putBlob ? photo : "");
            EXPECT_TRUE(reply.success) << round << ": " << reply.error;
            EXPECT_TRUE(test.mode == sqlMode::putBlob || reply.blobValue == photo) << round;
            const auto waited = roomWaited(server, "127.0.0.1");
            if (test.slowGivenUp.empty())
                EXPECT_EQ(waited, Clock::duration{}) << round;
            else
                EXPECT_LT(waited, 2s + ownTime) << round;
            std::this_thread::sleep_until(start + 2s);
        }
    }
}

TEST_F(HostileClient, AMessageAtTwiceTheFloorInPiecesASecondApartKeepsItsRoomWhileAPhotoWaitsForRoom)
{
    // As text, the message holds about 1.3 MB of the 4 MiB of room, and the slower one 2 MiB: a photo that would take
    // 2.7 more waits for the slower one to give up its room, and one that would take 3.8 for the message to end.
    const struct {
        const char* what;
        bool slower; ///< Whether a message below the floor holds room too
        std::size_t photoBytes;
    } cases[] = {
        {"the photo has room from the slower one", true, 2'000'000},
        {"the photo has room once the message has ended", false, 2'800'000},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        LocalServer server{{.network = {.receive_budget = 4 << 20, .address_receive_budget = 4 << 20}}};
        const int port = server.clientSettings().port;
        server.sql("CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
        const std::size_t spoken = TlsClient::framedQuery("SELECT 1").size();

        // A message of 1 MB, most of it sent at once and then 2 KB every second, out of step with its first 10 seconds
        // by half a second; as a client on a slow line sends its last pieces.
        constexpr std::size_t piece = 2000;
        constexpr int pieces = 13;
        const std::string message = storeRequest("message", randomBytes(1'000'000));
        const std::size_t atOnce = message.size() - pieces * piece;
        TlsClient sender{port, {}, "127.0.0.2"};
        ASSERT_TRUE(sender.handshake() && sender.query("SELECT 1") && sender.send(message.substr(0, atOnce)));
        const auto begun = Clock::now();
        auto sent = std::async(std::launch::async, [&] {
            for (int count = 0; count < pieces; ++count) {
                std::this_thread::sleep_until(begun + 500ms + count * 1s);
                if (!sender.send(message.substr(atOnce + count * piece, piece)))
                    return std::pair{CDbwire{.error = "closed before its piece " + std::to_string(count)},
                                     Clock::now()};
            }
            const CDbwire reply = replyOf(sender);
            return std::pair{reply, Clock::now()};
        });
        // Its message is under way once its header and first buffer have come.
        ASSERT_TRUE(eventually([&] {
            std::vector<libtov::tovnet::tcp::server::client_info> clients;
            server.state().server->get_client_info(clients);
            return std::ranges::any_of(clients, [&](const auto& client) {
                return client.address.starts_with("127.0.0.2:") && client.traffic.in > spoken + 12;
            });
        }));

        // A message of 2 MiB that begins just after it and then comes a byte every 5 seconds.
        std::optional<TlsClient> slower;
        std::future<void> trickled;
        if (test.slower) {
            slower.emplace(port, TlsClient::Offer{}, "127.0.0.3");
            ASSERT_TRUE(slower->handshake() && slower->query("SELECT 1") &&
                        slower->send(header(2, 2 << 20) + std::string(3 << 19, 'x')));
            trickled = std::async(std::launch::async, [&] {
                while (!slower->closedWithin(5s) && slower->send("x")) {
                }
            });
        }

        // The photo comes 5 seconds into the message and waits for room until after the message's first 10 seconds.
        std::this_thread::sleep_until(begun + 5s);
        TlsClient photo{port};
        ASSERT_TRUE(photo.handshake() && photo.send(storeRequest("photo", randomBytes(test.photoBytes))));
        const CDbwire stored = replyOf(photo);
        const auto photoStored = Clock::now();
        EXPECT_TRUE(stored.success) << stored.error;

        const auto [reply, messageStored] = sent.get();
        EXPECT_TRUE(reply.success) << reply.error;
        const std::string events = [&] {
            const std::lock_guard lock{server.state().stateLock};
            std::string all;
            for (const auto& entry : server.state().activityLog)
                all += toNarrow(entry.event) + "\n";
            return all;
        }();
        EXPECT_THAT(events, testing::Not(testing::ContainsRegex("127\\.0\\.0\\.2:[0-9]+ disconnected")));

        if (test.slower) {
            EXPECT_TRUE(slower->closedWithin(1s));
            EXPECT_THAT(events, testing::ContainsRegex("127\\.0\\.0\\.3:[0-9]+ disconnected: A message came more "
                                                       "slowly than 1 KB a second while others waited for room"));
            EXPECT_LT(photoStored, messageStored) << "it did not wait for the message";
        } else {
            EXPECT_GT(photoStored, messageStored) << "it waited for the message";
        }
    }
}

TEST_F(HostileClient, AReadWhoseReplyFindsNoRoomWaitsFifteenSecondsForItAndIsToldThatTheServerIsBusySendingOthers)
{
    // One address takes a file of 20 MB at 1 MB a second, which moves steadily above the floor: it keeps its room, a
    // reply that holds its value beside its text until it is sent. Another's file of as much finds too little of the
    // 64 MiB left, though it would fit alone.
    LocalServer server{{.network = {.reply_budget = 64 << 20}}};
    const int port = server.clientSettings().port;
    server.sql("CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
    for (const char* key : {"first", "second"})
        server.sql("INSERT INTO blobs VALUES ('" + std::string{key} + "', randomblob(20000000))");
    const auto read = [](const char* key) { return TlsClient::framed(CDbwire{.blobKey = key}, sqlMode::getBlob); };

    /// Takes its reply on a thread of its own until the test ends, however it ends.
    struct Holder {
        TlsClient client;
        std::atomic<bool> over = false;
        std::jthread taking;

        ~Holder()
        {
            over = true;
            ::shutdown(client.descriptor(), SHUT_RDWR); // which ends a take that waits
        }
    } holder{TlsClient{port, {.segmentSize = ethernetSegment, .receiveBuffer = 64 << 10}, "127.0.0.2"}};
    ASSERT_TRUE(holder.client.handshake() && holder.client.send(read("first")));
    const auto length = holder.client.nextLength();
    ASSERT_GT(length.value_or(0), 20'000'000u);
    holder.taking = std::jthread{[&holder] {
        while (!holder.over && holder.client.take(100'000))
            std::this_thread::sleep_for(100ms);
    }};

    TlsClient reader{port, {}, "127.0.0.3"};
    ASSERT_TRUE(reader.handshake());
    const auto start = Clock::now();
    ASSERT_TRUE(reader.send(read("second")));
    const CDbwire reply = replyOf(reader);
    const auto took = Clock::now() - start;
    EXPECT_EQ(reply.error, CDatabase::noRoomText);
    EXPECT_GT(took, 15s - 100ms);
    EXPECT_LT(took, 15s + ownTime) << secondsOf(took) << " s";
}

namespace {

/// A line of Ethernet's segments that holds little in flight, as a slow one does. Over loopback the system hands a
/// reader its bytes in pieces of up to 64 KB whatever the segment size, and frees the room of a piece only once all of
/// it is read: a reader that takes its bytes slowly into a large buffer lets nothing more in for as long as it takes to
/// read 64 KB, where over a slow line the sender sees its segments acknowledged as they cross.
constexpr TlsOffer slowLine{.segmentSize = ethernetSegment, .receiveBuffer = 4096};

/// The seed of a test's random traffic, which its failure tells: TRELNA_TEST_SEED runs that traffic again.
unsigned trafficSeed()
{
    if (const char* seed = std::getenv("TRELNA_TEST_SEED"))
        return static_cast<unsigned>(std::stoul(seed));
    return std::random_device{}();
}

std::string seedTrace(unsigned seed)
{
    return "random traffic of seed " + std::to_string(seed) + " (TRELNA_TEST_SEED=" + std::to_string(seed) +
           " runs it again)";
}

/// How a flow's client moves it on the wire: the bytes that it has put there or taken from there by each moment since
/// it began, and the time from one piece to the next, either of them by the time since it began.
struct Pacing {
    std::function<double(double seconds)> bytesBy;
    std::function<double(double seconds, std::mt19937& random)> gap;
};

std::function<double(double)> evenly(double bytesPerSecond)
{
    return [bytesPerSecond](double seconds) { return bytesPerSecond * seconds; };
}

std::function<double(double, std::mt19937&)> apart(double seconds)
{
    return [seconds](double, std::mt19937&) { return seconds; };
}

/// At random, up to a second apart.
double upToASecond(double, std::mt19937& random)
{
    return std::uniform_real_distribution<double>{0.05, 1}(random);
}

constexpr const char* answered = "answered";
constexpr const char* gaveWayForItsPace = "The slow connections of 127.0.0.2,";

/// A flow on a server that it fills, which a newcomer from another address tries to join every quarter of a second,
/// and how its end is told: by its reply, for a message answered, or by the server's log.
struct PacedFlow {
    std::string name;
    /// A message with a payload of so many bytes, framed and sealed as the client program writes it and then paced on
    /// the wire, after a first request; or none, for a reply of a 5 MB file taken from the wire as it is paced.
    std::size_t upload = 0;
    Pacing pacing;
    TlsOffer line = slowLine; ///< Of the client's connection
    std::string end = answered;
    /// Since it began, of a flow that ends by a time of its own. A message that gives way for its pace is judged by
    /// its pieces instead, and one answered is answered within the server's own time of its last piece.
    std::optional<std::pair<Clock::duration, Clock::duration>> within;
};

void PrintTo(const PacedFlow& flow, std::ostream* stream)
{
    *stream << flow.name;
}

/// A piece of a message that the test put on the wire, from just before it went to just after, and the bytes of the
/// message that had gone with it.
struct SentPiece {
    Clock::time_point began, sent;
    std::size_t bytes;
};

/// The system stamps a piece's arrival by its clock, which ticks every 4 milliseconds, from a moment after the test
/// began to send it to a moment before the test's record that it had gone.
constexpr auto stampedWithin = 5ms;

/// A piece as the server may have seen it: when it came, as a time since the message began, and the bytes of the
/// message by then.
struct SeenPiece {
    Clock::duration at;
    std::size_t bytes;
};

/// How give-way rule 2 reads a message's pieces at a moment: whether it is past its first 10 seconds, which piece
/// begins its window of the last 3, and whether the last piece stands for the silence since.
struct Reading {
    bool pastGrace;
    std::size_t first;
    bool lastAlone;
};

Reading readingOf(const std::vector<SeenPiece>& pieces, Clock::duration moving)
{
    using libtov::tovnet::Pace;
    if (moving <= Pace::floorGrace)
        return {false, 0, false};
    const SeenPiece& last = pieces.back();
    const auto end = std::max(last.at, moving - Pace::floorTrial);
    std::size_t first = 1;
    while (first + 1 < pieces.size() && pieces[first].at <= end - Pace::floorWindow)
        ++first;
    const SeenPiece& before = pieces[first - 1];
    return {true, first,
            &before == &last || (last.at <= end - Pace::floorWindow && end - last.at > 2 * (last.at - before.at))};
}

/// How far behind the floor the pieces stand by that reading: the time, up to the last piece or to a second before
/// now where the silence since is longer, beyond that of the floor's bytes that they have had.
Clock::duration behindByReading(const std::vector<SeenPiece>& pieces, Clock::duration moving, const Reading& reading)
{
    using libtov::tovnet::Pace;
    const auto floorTime = [](std::size_t bytes) {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(bytes) / Pace::floorBytesPerSecond));
    };
    const SeenPiece& last = pieces.back();
    const auto end = std::max(last.at, moving - Pace::floorTrial);
    if (!reading.pastGrace)
        return end - floorTime(last.bytes);
    if (reading.lastAlone)
        return end - last.at;
    const SeenPiece& before = pieces[std::min(reading.first, pieces.size() - 1) - 1];
    return end - before.at - floorTime(last.bytes - before.bytes);
}

/// How far behind the floor a message may have stood at `at` by give-way rule 2, judged from the pieces that the test
/// sent: the least and the most of what the server may have read then; the least is nothing while it may not be judged
/// yet, in its first second.
///
/// The server reads a sample that may be a roster's spacing old, so a piece stamped about then may have come or not
/// yet. Its first sample of the message, at its first piece or by `firstLook`, begins it: the pieces that had come by
/// then are one to it, at the time of the last of them. Each piece's stamp lies within its times, no later than the
/// next one's; the stamps that favour the flow and those that favour the server are both read, each by every reading
/// of the window that either allows.
struct Behind {
    std::optional<Clock::duration> least;
    Clock::duration most;
};

std::optional<Behind> behindTheFloor(const std::vector<SentPiece>& sent, Clock::time_point at,
                                     Clock::time_point firstLook)
{
    using libtov::tovnet::Pace;
    using libtov::tovnet::Peer;
    const auto early = [](const SentPiece& piece) { return piece.began - stampedWithin; };
    const auto late = [](const SentPiece& piece) { return piece.sent + stampedWithin; };
    const auto surely = static_cast<std::size_t>(
        std::ranges::count_if(sent, [&](const SentPiece& piece) { return late(piece) <= at - Peer::sampleSpacing; }));
    const auto perhaps = static_cast<std::size_t>(
        std::ranges::count_if(sent, [&](const SentPiece& piece) { return early(piece) <= at; }));
    std::optional<Behind> behind;
    const auto add = [&](std::optional<Clock::duration> value) {
        const auto most = value.value_or(Clock::duration::min());
        if (!behind)
            behind = Behind{value, most};
        if (!value || !behind->least)
            behind->least.reset();
        else
            behind->least = std::min(*behind->least, *value);
        behind->most = std::max(behind->most, most);
    };
    for (auto come = std::max<std::size_t>(surely, 1); come <= perhaps; ++come) {
        std::size_t lastLooked = 0;
        while (lastLooked + 1 < come && early(sent[lastLooked + 1]) <= firstLook)
            ++lastLooked;
        for (std::size_t origin = 0; origin <= lastLooked; ++origin)
            for (const bool originLate : {false, true}) {
                const auto from = originLate ? late(sent[origin]) : early(sent[origin]);
                const auto moving = at - from;
                if (moving < Pace::floorTrial) {
                    add(std::nullopt);
                    continue;
                }
                // In the flow's favour, the others late and the last early; in the server's, the other way.
                std::vector<std::vector<SeenPiece>> stampings;
                for (const bool toTheFlow : {true, false}) {
                    std::vector<SeenPiece> pieces(come - origin + 1, {Clock::duration::zero(), 0});
                    auto bound = moving;
                    for (std::size_t index = come; index-- > origin;) {
                        const bool last = index + 1 == come;
                        const auto stamp = last == toTheFlow ? early(sent[index]) : late(sent[index]);
                        bound = std::clamp(stamp - from, Clock::duration::zero(), bound);
                        pieces[index - origin + 1] = {bound, sent[index].bytes};
                    }
                    stampings.push_back(std::move(pieces));
                }
                std::vector<Reading> readings{readingOf(stampings[0], moving), readingOf(stampings[1], moving)};
                // By value: the readings move as more are added.
                const auto [fewest, most] = std::minmax({readings[0].first, readings[1].first});
                for (auto first = fewest + 1; first < most; ++first)
                    readings.push_back({true, first, false});
                if (readings[0].lastAlone != readings[1].lastAlone)
                    for (std::size_t index = 0, read = readings.size(); index < read; ++index)
                        readings.push_back(
                            {readings[index].pastGrace, readings[index].first, !readings[index].lastAlone});
                for (const auto& pieces : stampings)
                    for (const Reading& reading : readings)
                        add(behindByReading(pieces, moving, reading));
            }
    }
    return behind;
}

/// A newcomer's try: the server decided on it between the two times, having sampled the connections.
struct Newcomer {
    Clock::time_point began, ended;
    bool joined;
};

/// By when the server has looked at the message: by the sample of the first newcomer that came a roster's spacing
/// after its first piece, for one a moment sooner may have found a sample taken just before that piece.
Clock::time_point firstLookOf(const std::vector<SentPiece>& sent, const std::vector<Newcomer>& newcomers)
{
    const auto after = std::ranges::find_if(newcomers, [&](const Newcomer& newcomer) {
        return newcomer.began >= sent.front().sent + stampedWithin + libtov::tovnet::Peer::sampleSpacing;
    });
    return after != newcomers.end() ? after->ended : newcomers.back().ended;
}

/// Whether the message may have stood below the floor at some moment of a newcomer's try, as the server may have seen
/// it; or must have, at every moment.
bool belowAtSomeMoment(const std::vector<SentPiece>& sent, const Newcomer& newcomer, Clock::time_point firstLook)
{
    for (auto at = newcomer.began; at <= newcomer.ended + 1ms; at += 1ms)
        if (const auto behind = behindTheFloor(sent, std::min(at, newcomer.ended), firstLook);
            behind && behind->most > libtov::tovnet::Pace::floorTolerance)
            return true;
    return false;
}

bool belowThroughout(const std::vector<SentPiece>& sent, const Newcomer& newcomer, Clock::time_point firstLook)
{
    for (auto at = newcomer.began; at <= newcomer.ended + 1ms; at += 1ms)
        if (const auto behind = behindTheFloor(sent, std::min(at, newcomer.ended), firstLook);
            !behind || !behind->least || *behind->least <= libtov::tovnet::Pace::floorTolerance)
            return false;
    return true;
}

class FlowsOnAFullServer : public HostileClient, public testing::WithParamInterface<PacedFlow> {};

INSTANTIATE_TEST_SUITE_P(
    , FlowsOnAFullServer,
    testing::Values(
        PacedFlow{.name = "AReplyTakenAtTwoKilobytesASecondOverASlowLine",
                  .pacing = {evenly(2000), apart(0.25)},
                  .end = "disconnected: The reply was not taken whole within 60 seconds",
                  .within = std::pair{60s, 61s + ownTime}},
        // Over loopback's own segments, into the system's buffers: the server writes megabytes into its own
        // at once, and its reader's system lets the next piece in whenever it has read one of 64 KB.
        PacedFlow{.name = "AReplyTakenAtTwentyKilobytesASecondIntoLargeBuffers",
                  .pacing = {evenly(20'000), apart(0.25)},
                  .line = {},
                  .end = "disconnected: The reply was not taken whole within 60 seconds",
                  .within = std::pair{60s, 61s + ownTime}},
        PacedFlow{.name = "AnUploadAtTwoKilobytesASecond", .upload = 30'000, .pacing = {evenly(2000), apart(0.25)}},
        PacedFlow{.name = "AMessageAtTheFloorInPiecesUpToASecondApart",
                  .upload = 12'000,
                  .pacing = {evenly(1000), upToASecond}},
        PacedFlow{.name = "AMessageAtTheFloorInPiecesHalfASecondAndThenSixTenthsApart",
                  .upload = 12'000,
                  .pacing = {evenly(1000), [](double seconds, std::mt19937&) { return seconds < 5 ? 0.5 : 0.6; }}},
        PacedFlow{
            .name = "AMessageAtTheFloorInPiecesASecondApart", .upload = 12'000, .pacing = {evenly(1000), apart(1)}},
        PacedFlow{.name = "AMessageAtSevenTenthsOfTheFloor",
                  .upload = 18'000,
                  .pacing = {evenly(700), upToASecond},
                  .end = gaveWayForItsPace},
        // Judged by its last 3 seconds once its first 10 are over.
        PacedFlow{.name = "AMessageThatSendsMuchBeforeItsTenthSecondAndThenTrickles",
                  .upload = 150'000,
                  .pacing = {[](double seconds) {
                                 return seconds < 7 ? 1000 * seconds
                                                    : 7000 + 100'000 * std::min(seconds - 7, 3.0) / 3 +
                                                          20 * std::max(seconds - 10, 0.0);
                             },
                             [](double seconds, std::mt19937&) { return seconds < 10 ? 0.25 : 1; }},
                  .end = gaveWayForItsPace}),
    [](const auto& info) { return info.param.name; });

} // namespace

// The server judges what crosses the wire, not what the secure layer hands over whole nor what it writes into the
// system's buffers: a reply read at twice the floor keeps its place until its minute is over, and so does a message
// in the client program's seals of 16 KB, at the floor in pieces up to a second apart; one below it gives way to the
// first newcomer that comes once it is, and to none before.
TEST_P(FlowsOnAFullServer, KeepTheirPlacesByTheirPaceOnTheWire)
{
    const PacedFlow& flow = GetParam();
    const unsigned seed = trafficSeed();
    SCOPED_TRACE(seedTrace(seed));
    LocalServer server{{.network = {.connection_limit = 1}}};
    const int port = server.clientSettings().port;
    server.sql("CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
    server.sql("INSERT INTO blobs VALUES ('file', randomblob(5000000))");

    TlsClient client{port, flow.line, "127.0.0.2"};
    ASSERT_TRUE(client.handshake() && client.query("SELECT 1"));
    const TurnOrder& order = *server.state().database->turnOrder();
    const auto usedBefore = order.used("127.0.0.2");
    sockaddr_in own{};
    socklen_t size = sizeof own;
    ::getsockname(client.descriptor(), reinterpret_cast<sockaddr*>(&own), &size);
    const std::string disconnected = "127.0.0.2:" + std::to_string(ntohs(own.sin_port)) + " disconnected";
    const std::string wire =
        flow.upload > 0 ? client.sealedAsTheClientDoes(storeRequest("photo", randomBytes(flow.upload))) : "";
    if (flow.upload == 0) {
        ASSERT_TRUE(client.send(TlsClient::framed(CDbwire{.blobKey = "file"}, sqlMode::getBlob)));
    }

    // Each piece carries the bytes due by the moment that it goes, however late its sender woke, and the next is
    // planned from then: the flow is at its pace by the times that it achieved. Once its first bytes have moved it is
    // no longer idle, and the newcomers come.
    std::atomic<bool> over = false;
    std::atomic<bool> moves = false;
    std::atomic<Clock::rep> replied = 0; // since the clock's start
    std::vector<SentPiece> sent;         // the sender's until it has ended
    const auto begun = Clock::now();
    auto moving = std::async(std::launch::async, [&] {
        std::mt19937 random{seed};
        std::size_t moved = 0;
        const auto dueBy = [&](Clock::time_point at) {
            const auto bytes = static_cast<std::size_t>(flow.pacing.bytesBy(secondsOf(at - begun)));
            return std::min(std::max(bytes, moved), flow.upload > 0 ? wire.size() : SIZE_MAX) - moved;
        };
        for (auto next = begun; !over && (flow.upload == 0 || moved < wire.size());) {
            std::this_thread::sleep_until(next);
            auto now = Clock::now();
            // A piece held up on its way is topped up with what fell due meanwhile.
            auto held = Clock::duration::max();
            for (auto due = dueBy(now); due > 0 && held >= 1ms && !over; due = dueBy(now)) {
                if (flow.upload > 0) {
                    if (!client.sendRaw(std::string_view{wire}.substr(moved, due)))
                        return;
                    moved += due;
                    sent.push_back({now, Clock::now(), moved});
                } else if (const auto taken = client.takeRaw(due); !taken) {
                    return;
                } else if (moved += *taken; *taken < due) {
                    break; // the rest has not come yet
                }
                held = Clock::now() - now;
                now += held;
            }
            moves = moved > 0;
            next = now + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(flow.pacing.gap(secondsOf(now - begun), random)));
            // The last piece of a message goes as its bytes fall due: one that carried less than its gap's would be
            // below the pace by the rule, at the moment that it came, and the server may judge the flow then.
            if (flow.upload > 0 && moved < wire.size() && dueBy(next) == wire.size() - moved) {
                auto early = now;
                while (next - early > 1ms)
                    if (const auto middle = early + (next - early) / 2; dueBy(middle) == wire.size() - moved)
                        next = middle;
                    else
                        early = middle;
            }
        }
        if (flow.upload > 0 && !over && replyOf(client).success)
            replied = Clock::now().time_since_epoch().count();
    });
    // The place is the flow's until it gives way: nobody else is left to make room.
    std::vector<Newcomer> newcomers; // their thread's until it has ended
    std::jthread newcoming{[&](const std::stop_token& stop) {
        while (!moves && !stop.stop_requested())
            std::this_thread::sleep_for(10ms);
        for (auto next = Clock::now(); !stop.stop_requested(); std::this_thread::sleep_until(next += 250ms)) {
            const auto began = Clock::now();
            TlsClient newcomer{port, {}, "127.0.0.3"};
            const bool joined = newcomer.handshake();
            newcomers.push_back({began, Clock::now(), joined});
        }
    }};

    std::string end;
    const bool ends = eventually([&] {
        if (replied != 0) {
            end = answered;
            return true;
        }
        const std::lock_guard lock{server.state().stateLock};
        for (const auto& entry : server.state().activityLog)
            if (const std::string event = toNarrow(entry.event);
                contains(event, disconnected) || (event.starts_with("The ") && contains(event, " of 127.0.0.2,"))) {
                end = event;
                return true;
            }
        return false;
    });
    const auto ended = (replied != 0 ? Clock::time_point{Clock::duration{replied.load()}} : Clock::now()) - begun;
    over = true;
    newcoming = {};
    ::shutdown(client.descriptor(), SHUT_RDWR);
    moving.get();
    ASSERT_TRUE(ends) << "the flow neither ended nor gave way";

    // The server decided on each newcomer within its try.
    const auto seconds = [&](Clock::time_point at) { return std::to_string(secondsOf(at - begun)) + " s"; };
    const auto told = [&](const Newcomer& newcomer) {
        return "the newcomer that tried from " + seconds(newcomer.began) + " to " + seconds(newcomer.ended);
    };
    // What a red run needs to be read: each piece, from when it began to go, with the bytes sent by then.
    const auto piecesTold = [&] {
        std::string told = "; its pieces went at";
        for (const SentPiece& piece : sent)
            told += " " + std::to_string(secondsOf(piece.began - begun)).substr(0, 6) + " s (" +
                    std::to_string(piece.bytes) + ")";
        return told;
    };
    const auto joined = std::ranges::find(newcomers, true, &Newcomer::joined);
    EXPECT_THAT(end, HasSubstr(flow.end))
        << (joined != newcomers.end() ? "it gave way to " + told(*joined) : "") << piecesTold();
    if (flow.within) {
        EXPECT_GE(ended, flow.within->first) << secondsOf(ended) << " s";
        EXPECT_LE(ended, flow.within->second) << secondsOf(ended) << " s";
    }
    if (replied != 0) {
        // Once its last piece had gone, it waited for nothing but its own time in the engine, as the turns charged it.
        ASSERT_TRUE(eventually([&] { return order.used("127.0.0.2") > usedBefore; }));
        const auto inTheEngine = order.used("127.0.0.2") - usedBefore;
        const auto answeredAfter = Clock::time_point{Clock::duration{replied.load()}} - sent.back().sent;
        EXPECT_LT(answeredAfter, inTheEngine + ownTime)
            << "answered " << secondsOf(answeredAfter) << " s after its last piece, having had "
            << secondsOf(inTheEngine) << " s of the engine";
    }
    EXPECT_GT(std::ranges::count(newcomers, false, &Newcomer::joined), 0) << "the server was full";
    if (flow.upload == 0)
        return;

    // A message is judged by the pieces that the test sent, up to the newcomer that took its place.
    const auto firstLook = firstLookOf(sent, newcomers);
    if (flow.end == gaveWayForItsPace) {
        ASSERT_NE(joined, newcomers.end());
        EXPECT_TRUE(belowAtSomeMoment(sent, *joined, firstLook))
            << "it gave way at the floor to " << told(*joined) << ", its first piece having gone at "
            << seconds(sent.front().began) << piecesTold();
        for (auto newcomer = newcomers.begin(); newcomer != joined; ++newcomer) {
            EXPECT_FALSE(belowThroughout(sent, *newcomer, firstLook))
                << "it kept its place below the floor as " << told(*newcomer) << " came, behind it by "
                << secondsOf(behindTheFloor(sent, newcomer->began, firstLook)->least.value_or(Clock::duration{}))
                << " s at least" << piecesTold();
        }
    } else {
        // So is the test's own flow, which must have been at the floor as each newcomer tried: where its sender woke
        // too late for that, this says so, and the server is not to blame.
        for (const Newcomer& newcomer : newcomers) {
            if (newcomer.ended >= sent.back().began)
                break;
            EXPECT_FALSE(belowAtSomeMoment(sent, newcomer, firstLook))
                << "the test's sender fell behind the floor as " << told(newcomer) << " came" << piecesTold();
        }
    }
}

TEST_F(HostileClient, FiveAddressesStoringAndThenReadingLargeFilesAtOnceAreAllServedWithinTheClientsWait)
{
    // Together the files are more than the budgets give large messages and replies, so that some wait for room. A
    // sanitizer takes several times as long over each byte that it copies, so there the files and the budgets are a
    // quarter as large: as many wait, each for a quarter of the bytes.
    constexpr std::size_t scale = sanitized() ? 4 : 1;
    constexpr std::size_t fileBytes = 90'000'000 / scale;
    const libtov::tovnet::tcp::server::server_params defaults;
    LocalServer server{{.dbFile = file,
                        .network = {.receive_budget = defaults.receive_budget / scale,
                                    .reply_budget = defaults.reply_budget / scale}}};
    server.sql("CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
    std::list<TlsClient> clients;
    std::vector<std::string> files;
    for (int address = 0; address < 5; ++address) {
        TlsClient& client = clients.emplace_back(server.clientSettings().port, TlsClient::Offer{},
                                                 ("127.0.0." + std::to_string(2 + address)).c_str());
        ASSERT_TRUE(client.handshake() && client.query("SELECT 1"));
        files.push_back(randomBytes(fileBytes));
    }
    // Each address sends its request at once, and all five are answered within the time that a client waits. Each
    // client has made its request before, as it would on its own machine.
    const auto allAtOnce = [&](const std::function<std::string(int address)>& request) {
        std::vector<std::string> requests;
        for (int address = 0; address < 5; ++address)
            requests.push_back(request(address));
        const auto start = Clock::now();
        std::vector<std::future<CDbwire>> exchanges;
        for (int address = 0; TlsClient & client : clients)
            exchanges.push_back(std::async(std::launch::async, [&client, text = std::move(requests[address++])] {
                EXPECT_TRUE(client.send(text));
                return replyOf(client);
            }));
        std::vector<CDbwire> replies;
        for (auto& exchange : exchanges)
            replies.push_back(exchange.get());
        const auto took = Clock::now() - start;
        EXPECT_LT(took, 20s + ownTime) << std::chrono::duration<double>(took).count() << " s";
        return replies;
    };
    const auto key = [](int address) { return "file-" + std::to_string(address); };

    for (const CDbwire& reply : allAtOnce([&](int address) { return storeRequest(key(address), files[address]); }))
        EXPECT_TRUE(reply.success) << reply.error;
    EXPECT_EQ(server.sql("SELECT count(*) AS n, sum(length(value)) AS bytes FROM blobs"),
              (Rows{{{"n", "5"}, {"bytes", std::to_string(5 * fileBytes)}}}));

    const auto read =
        allAtOnce([&](int address) { return TlsClient::framed(CDbwire{.blobKey = key(address)}, sqlMode::getBlob); });
    for (int address = 0; address < 5; ++address) {
        EXPECT_TRUE(read[address].success) << address << ": " << read[address].error;
        EXPECT_TRUE(read[address].blobValue == files[address]) << address;
    }
}

namespace {

constexpr auto crowdLimit = 3s;

/// Costly addresses that want the engine all the time, and how the honest client's address used it before.
struct Crowd {
    std::string name;
    int addresses;   ///< From 127.0.0.2 on
    int connections; ///< Of each
    /// For so long before, the honest client's address had the engine to itself, as a set-up or a report would.
    std::chrono::seconds usedAlone = 5s;
    /// So many statements of the crowd have been answered before the honest client begins.
    int answeredFirst = 2;
    libtov::tovnet::tcp::server::server_params network = {.connection_limit = 600};
    /// Its last statement then ran to the limit.
    bool lastRanToTheLimit = false;
};

void PrintTo(const Crowd& crowd, std::ostream* stream)
{
    *stream << crowd.name;
}

/// How many connections of the address the server has had a request from.
std::size_t requestsReceived(LocalServer& server, const std::string& ip)
{
    std::vector<libtov::tovnet::tcp::server::client_info> clients;
    server.state().server->get_client_info(clients);
    return std::ranges::count_if(clients, [&](const auto& client) {
        return client.address.starts_with(ip + ":") && client.traffic.in >= TlsClient::framedQuery(endless).size();
    });
}

class CostlyCrowds : public HostileClient, public testing::WithParamInterface<Crowd> {};

INSTANTIATE_TEST_SUITE_P(
    , CostlyCrowds,
    testing::Values(Crowd{"OneAddressWithEightConnections", 1, 8}, Crowd{"OneAddressWithThirtyTwoConnections", 1, 32},
                    Crowd{"TwoAddressesWithFourConnectionsEach", 2, 4},
                    // They have just come, and the honest client has a few seconds of use.
                    Crowd{"OneAddressNewerThanOneThatUsedTheEngineAloneBefore", 1, 8, 8s, 0},
                    Crowd{"TwentyFourNewAddresses", 24, 1, 5s, 0},
                    // As costly as they are: the honest client's last statement ran to the limit, as theirs do.
                    Crowd{.name = "TwentyFourNewAddressesAfterAStatementOfTheLimit",
                          .addresses = 24,
                          .connections = 1,
                          .answeredFirst = 0,
                          .lastRanToTheLimit = true},
                    // The server is full, and the honest client's new connections make room.
                    Crowd{"SixteenFullAddresses", 16, 32, 5s, 2, {.connection_limit = 16 * 32 + 1}}),
    [](const auto& info) { return info.param.name; });

} // namespace

TEST_P(CostlyCrowds, KeepAnHonestClientWaitingAtMostForOneStatementOfTheirs)
{
    const Crowd& crowd = GetParam();
    LocalServer server{{.statementTimeLimit = crowdLimit, .network = crowd.network}};
    Peer honest{server.clientSettings()};
    for (const auto until = Clock::now() + crowd.usedAlone; Clock::now() < until;)
        ASSERT_TRUE(honest.query({shortStatement}).success);
    if (crowd.lastRanToTheLimit) {
        ASSERT_EQ(honest.query({endless}).error, CDatabase::timedOutText(crowdLimit));
    }

    const auto answered = std::make_shared<std::atomic<int>>(0);
    const Attack attack{.name = crowd.name,
                        .addresses = crowd.addresses,
                        .connections = crowd.connections,
                        .act = [answered](TlsClient& client, const Going& going) {
                            if (!client.send(TlsClient::framedQuery(endless)))
                                return;
                            going.harming(TlsClient::framedQuery(endless).size());
                            while (!going.over && client.nextReply() && ++*answered &&
                                   client.send(TlsClient::framedQuery(endless))) {
                            }
                        }};
    Attacker attacker{server.clientSettings().port, attack};
    for (int address = 0; address < crowd.addresses; ++address) {
        const std::string ip = "127.0.0." + std::to_string(2 + address);
        ASSERT_TRUE(eventually([&] { return requestsReceived(server, ip) == std::size_t(crowd.connections); })) << ip;
    }
    ASSERT_TRUE(eventually([&] { return *answered >= crowd.answeredFirst; }));

    // The statement under way. One as costly as they are stands behind the slice of each new address too, and before
    // their runs in full.
    const auto bound = crowdLimit + ownTime + (crowd.lastRanToTheLimit ? crowd.addresses * TurnOrder::firstSlice : 0ms);
    // As the client program does: the next request half a second after the last reply, and now and then a new
    // connection.
    for (int round = 0; round < 6; ++round) {
        std::this_thread::sleep_for(round == 0 ? 300ms : 500ms);
        const auto start = Clock::now();
        const bool kept = round % 2 == 0;
        const CDbwire reply =
            kept ? honest.query({"SELECT 1 AS x"}) : Peer{server.clientSettings()}.query({"SELECT 1 AS x"});
        const auto took = Clock::now() - start;
        EXPECT_EQ(reply.rows, (Rows{{{"x", "1"}}})) << round << ": " << reply.error;
        EXPECT_LT(took, bound) << round << (kept ? " on its connection: " : " on a new one: ")
                               << std::chrono::duration<double>(took).count();
    }
}

namespace {

/// The flows of an honest client at one address, as the client program's, each on a thread of its own once started: a
/// SELECT on a connection that it keeps every half second, another on a new connection every 2 seconds, and on a third
/// connection a photo's upload and a read of 1,000 rows every 4 seconds. Each request is timed from its sending to its
/// reply.
class HonestFlows {
public:
    struct Figures {
        int served = 0;
        int failed = 0;
        Clock::duration longest{};
    };

    /// Makes what they read, on the connections that they keep.
    explicit HonestFlows(LocalServer& server) : server{server}
    {
        EXPECT_TRUE(
            kept.query({"CREATE TABLE Pupils(PupilID text primary key not null, Name text, Surname text)"}).success);
        EXPECT_TRUE(kept.query({"INSERT INTO Pupils WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < 1000) SELECT 'ST-' || i, 'Ann ' || i, 'Dvořák' FROM n"})
                        .success);
        EXPECT_TRUE(heavy.query({"CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)"}).success);
    }

    ~HonestFlows() { stop(); }

    void start()
    {
        flow(500ms, [this] { timed("kept", [&] { return kept.query({"SELECT 1 AS one"}).success; }); });
        flow(2s, [this] { timed("new", [&] { return Peer{server.clientSettings()}.query({"SELECT 1"}).success; }); });
        flow(4s, [this] {
            timed("upload", [&] {
                return heavy.exchangeBlob(sqlMode::putBlob, {.blobKey = "photo", .blobValue = photo}).success;
            });
            timed("read", [&] { return heavy.query({"SELECT * FROM Pupils"}).rows.size() == 1000; });
        });
    }

    /// Once each has been served so many times.
    bool served(int times) const
    {
        const std::lock_guard lock{mutex};
        return figures.size() == 4 &&
               std::ranges::all_of(figures, [&](const auto& entry) { return entry.second.served >= times; });
    }

    std::map<std::string, Figures> stop()
    {
        for (auto& thread : threads)
            thread.request_stop();
        threads.clear();
        return figures;
    }

private:
    void flow(Clock::duration pause, std::function<void()> requests)
    {
        threads.emplace_back([this, pause, requests](const std::stop_token& stop) {
            std::mutex pacing;
            std::unique_lock lock{pacing};
            while (!stop.stop_requested()) {
                requests();
                std::condition_variable_any{}.wait_for(lock, stop, pause, [] { return false; });
            }
        });
    }

    void timed(const std::string& name, const std::function<bool()>& request)
    {
        const auto start = Clock::now();
        bool served = false;
        try {
            served = request();
        } catch (const std::runtime_error&) { // refused, or gone
        }
        const auto took = Clock::now() - start;
        const std::lock_guard lock{mutex};
        Figures& flow = figures[name];
        ++(served ? flow.served : flow.failed);
        flow.longest = std::max(flow.longest, took);
    }

    LocalServer& server;
    Peer kept{server.clientSettings()};
    Peer heavy{server.clientSettings()};
    const std::string photo = outputOf("head -c 2000000 /dev/urandom");
    mutable std::mutex mutex;
    std::map<std::string, Figures> figures;
    std::vector<std::jthread> threads;
};

/// Holds each connection of an attack back, once its first request has been answered, until every one's has.
class AllAtOnce {
public:
    explicit AllAtOnce(int connections) : remaining{connections} {}

    /// False when the attack is over first. One that comes again, its connection closed, goes on at once.
    bool arrive(const std::atomic<bool>& over)
    {
        std::unique_lock lock{mutex};
        if (remaining > 0 && --remaining == 0)
            everyone.notify_all();
        while (remaining > 0 && !over)
            everyone.wait_for(lock, 100ms); // and looks at whether the attack is over
        return !over;
    }

private:
    std::mutex mutex;
    std::condition_variable everyone;
    int remaining;
};

/// Each connection first asks for next to nothing, as light as an honest client's requests, and once all have, keeps a
/// statement of the limit waiting.
Attack askedLittleFirst(int addresses, int connections)
{
    const auto warmedUp = std::make_shared<AllAtOnce>(addresses * connections);
    return {.name = "",
            .addresses = addresses,
            .connections = connections,
            .act = [warmedUp](TlsClient& client, const Going& going) {
                if (!client.query("SELECT 1") || !warmedUp->arrive(going.over) ||
                    !client.send(TlsClient::framedQuery(endless)))
                    return;
                going.harming(TlsClient::framedQuery("SELECT 1").size() + TlsClient::framedQuery(endless).size());
                while (!going.over && client.nextReply() && client.send(TlsClient::framedQuery(endless))) {
                }
            }};
}

} // namespace

TEST_F(HostileClient, SixteenFullAddressesThatAskedLittleFirstKeepEachFlowOfAnHonestClientWaitingForAboutOneStatement)
{
    constexpr int addresses = 16, connections = 32;
    // The honest client's two connections that it keeps, and a new one of its makes room.
    LocalServer server{
        {.statementTimeLimit = statementTime, .network = {.connection_limit = addresses * connections + 2}}};
    HonestFlows honest{server};

    // Many statements of each address waiting at once, which no client program sends.
    const Attack attack = askedLittleFirst(addresses, connections);
    Attacker attacker{server.clientSettings().port, attack};
    for (int address = 0; address < addresses; ++address) {
        const std::string ip = "127.0.0." + std::to_string(2 + address);
        ASSERT_TRUE(eventually([&] { return requestsReceived(server, ip) == std::size_t(connections); })) << ip;
    }

    honest.start();
    EXPECT_TRUE(eventually([&] { return honest.served(5); }));
    for (const auto& [flow, figures] : honest.stop()) {
        EXPECT_EQ(figures.failed, 0) << flow;
        // The statement under way, and the client's own requests.
        EXPECT_LT(figures.longest, statementTime + 2 * ownTime)
            << flow << ": " << std::chrono::duration<double>(figures.longest).count() << " s";
    }
}

TEST_F(HostileClient, AddressesOfFourConnectionsThatAskedLittleFirstKeepALightClientWaitingForOneStatementOfEach)
{
    constexpr int connections = 4;
    // Sixteen of short statements; and two at the default limit, which may keep it waiting for as long as the client
    // program waits for a reply.
    const std::pair<int, std::chrono::seconds> cases[]{{16, statementTime}, {2, 10s}};
    for (const auto& [addresses, limit] : cases) {
        LocalServer server{{.statementTimeLimit = limit}};
        // A client that the turns know: it has been answered.
        TlsClient light{server.clientSettings().port};
        ASSERT_TRUE(light.handshake() && light.query("SELECT 1"));

        // No more waiting at once than a client program sends, so that each address's next is counted at what its
        // last one cost.
        const Attack attack = askedLittleFirst(addresses, connections);
        Attacker attacker{server.clientSettings().port, attack};
        for (int address = 0; address < addresses; ++address) {
            const std::string ip = "127.0.0." + std::to_string(2 + address);
            ASSERT_TRUE(eventually([&] { return requestsReceived(server, ip) == std::size_t(connections); })) << ip;
        }

        // Its equal share: one statement of each address, which all looked as light as it, and then its turn. A
        // second statement of each would be twice as long.
        const auto start = Clock::now();
        const auto reply = light.query("SELECT 1 AS x");
        const auto took = Clock::now() - start;
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->rows, (Rows{{{"x", "1"}}})) << reply->error;
        EXPECT_LT(took, addresses * limit + 2 * ownTime)
            << addresses << ": " << std::chrono::duration<double>(took).count() << " s";
    }
}

namespace {

/// A reply, and how long after its request's sending it came.
struct TimedReply {
    CDbwire reply;
    Clock::duration took;
};

/// Sends a statement from a new connection of the address, and reads its reply on a thread of its own as it comes,
/// timed from the sending: whatever else the test does meanwhile. It gives up after the client program's wait.
std::future<TimedReply> timedQuery(int port, const std::string& address, const std::string& sql)
{
    auto client = std::make_shared<TlsClient>(port, TlsClient::Offer{}, address.c_str());
    waitsAsTheClientDoes(*client);
    if (!client->handshake()) {
        std::promise<TimedReply> failed;
        failed.set_value({.reply = {.error = "The handshake failed"}, .took = {}});
        return failed.get_future();
    }
    const auto sentAt = Clock::now();
    const bool sent = client->send(TlsClient::framedQuery(sql));
    return std::async(std::launch::async, [client, sentAt, sent] {
        CDbwire reply = sent ? replyOf(*client) : CDbwire{.error = "The request was not sent"};
        return TimedReply{std::move(reply), Clock::now() - sentAt};
    });
}

/// Each was told that the database is being opened, at the latest two seconds past the limit from its sending.
void expectToldBeingOpened(std::vector<std::future<TimedReply>>& replies, Clock::duration limit)
{
    for (int index = 0; auto& coming : replies) {
        const auto [reply, took] = coming.get();
        EXPECT_EQ(reply.error, CDatabase::beingOpenedText) << index;
        EXPECT_LT(took, limit + 2s + ownTime) << index << ": " << std::chrono::duration<double>(took).count();
        ++index;
    }
}

} // namespace

TEST_F(HostileClient, RequestsThatWaitWhileANewEngineOpensAreAnsweredWithinTheirLimitAndTwoSecondsOfComing)
{
    constexpr auto limit = 1s;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    const auto engine = [&] { return server.state().database->engineProcessId(); };
    TlsClient costly{port, {}, "127.0.0.2"};
    ASSERT_TRUE(madeKnown(port, "127.0.0.2") && costly.handshake() && costly.send(TlsClient::framedQuery(endless)));
    ASSERT_TRUE(eventually([&] { return received(server, "127.0.0.2", TlsClient::framedQuery(endless).size(), 1); }));
    // Its watch cannot stop it now: the engine is killed a second past the limit.
    const int first = engine();
    std::optional<Frozen> frozen{std::in_place, first};

    // Each reply is read as it comes, and timed from its request's sending, while the test freezes engines.
    std::vector<std::future<TimedReply>> waiting;
    for (int address = 3; address < 6; ++address)
        waiting.push_back(timedQuery(port, "127.0.0." + std::to_string(address), "SELECT 1"));
    // The next engine says nothing as it opens the file, and neither does the one after it.
    std::set<int> seen{first};
    std::list<Frozen> silent;
    for (int engines = 0; engines < 2; ++engines) {
        ASSERT_TRUE(eventually([&] { return engine() != 0 && !seen.contains(engine()); }));
        seen.insert(engine());
        silent.emplace_back(engine());
        frozen.reset();
    }

    EXPECT_TRUE(costly.nextReply());
    expectToldBeingOpened(waiting, limit);
}

TEST_F(HostileClient, RequestsThatComeWhileTwoKilledEnginesHaveNotEndedAreEachToldAtTheirOwnLimitAndTwoSeconds)
{
    constexpr auto limit = 1s;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    Peer peer{server.clientSettings()};
    const auto engine = [&] { return server.state().database->engineProcessId(); };
    std::optional<ChildProcess::EndsHeld> held{std::in_place};
    // Two engines killed while idle, as the system holds them: the first is kept beside the next, which takes its
    // place once it is killed too, and no engine runs.
    for (int round = 0; round < 2; ++round) {
        const int killed = engine();
        ASSERT_TRUE(signalOwn(killed, SIGKILL)) << round << ": " << killed;
        ASSERT_TRUE(eventually([&] { return hasEnded(killed); })) << round;
        peer.query({"SELECT 1"});
    }
    ASSERT_EQ(engine(), 0);

    // None waits for another's time: each is told at its own, as its reply comes.
    std::vector<std::future<TimedReply>> waiting;
    for (int address = 2; address < 5; ++address)
        waiting.push_back(timedQuery(port, "127.0.0." + std::to_string(address), "SELECT 1"));
    expectToldBeingOpened(waiting, limit);
    // Once they end, an engine is started again.
    held.reset();
    EXPECT_EQ(peer.query({"SELECT 1"}).error, "");
}

namespace {

/// Known addresses that keep the engine busy, each connection asking again as each reply comes or a little after.
struct BusyAddresses {
    std::string name;
    int addresses;   ///< From 127.0.0.2 on
    int connections; ///< Of each
    Clock::duration statement;
    /// Between a reply and the next request, from 20 to 100 ms, as a person reads and clicks; none otherwise.
    bool pausing = false;
};

void PrintTo(const BusyAddresses& busy, std::ostream* stream)
{
    *stream << busy.name;
}

/// A count of so many steps, as a select list's start: "count(*) FROM r" ends it.
std::string countingTo(long long steps)
{
    return "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < " + std::to_string(steps) +
           ") SELECT ";
}

/// How many steps of a count take the engine about so long, as one that takes it a while alone on this machine tells.
long long stepsFor(TlsClient& client, Clock::duration time)
{
    // Known first, so that the count runs whole: a new address's would be stopped at its slice and run again.
    EXPECT_TRUE(client.query("SELECT 1"));
    constexpr long long measured = 2'000'000;
    const auto start = Clock::now();
    EXPECT_TRUE(client.query(countingTo(measured) + "count(*) AS n FROM r").value_or(CDbwire{}).success);
    return static_cast<long long>(measured * std::chrono::duration<double>(time) /
                                  std::chrono::duration<double>(Clock::now() - start));
}

/// A count that takes the engine about so long.
std::string statementOf(TlsClient& client, Clock::duration time)
{
    return countingTo(stepsFor(client, time)) + "count(*) AS n FROM r";
}

/// What a connection sends, by the number of its request from its first on.
using Statements = std::function<std::string(int request)>;

/// Each connection first asks for next to nothing, as a client program does as it signs in, and once every one has,
/// sends the statements one after another.
Attack busyKnown(const BusyAddresses& busy, const Statements& statements)
{
    const auto signedIn = std::make_shared<AllAtOnce>(busy.addresses * busy.connections);
    const auto connections = std::make_shared<std::atomic<int>>(0);
    return {.name = busy.name,
            .addresses = busy.addresses,
            .connections = busy.connections,
            .act = [signedIn, connections, statements, busy](TlsClient& client, const Going& going) {
                const int index = connections->fetch_add(1);
                const auto pause = busy.pausing ? 20ms + 80ms * (index % 9) / 8 : 0ms;
                const std::string first = statements(0);
                if (!client.query("SELECT 1") || !signedIn->arrive(going.over) ||
                    !client.send(TlsClient::framedQuery(first)))
                    return;
                going.harming(TlsClient::framedQuery("SELECT 1").size() + TlsClient::framedQuery(first).size());
                for (int sent = 1; !going.over && client.nextReply(); ++sent) {
                    std::this_thread::sleep_for(pause);
                    if (!client.send(TlsClient::framedQuery(statements(sent))))
                        return;
                }
            }};
}

/// The same statement again and again.
Statements again(const std::string& statement)
{
    return [statement](int) { return statement; };
}

/// Known addresses from 127.0.0.2 on that keep the statements going as busyKnown has them, and what the turns have
/// charged them since.
class BusyBeside {
public:
    BusyBeside(LocalServer& server, const BusyAddresses& busy, const std::string& statement)
        : BusyBeside{server, busy, again(statement)}
    {
    }

    BusyBeside(LocalServer& server, const BusyAddresses& busy, const Statements& statements)
        : ips{[&] {
              std::vector<std::string> ips;
              for (int address = 0; address < busy.addresses; ++address)
                  ips.push_back("127.0.0." + std::to_string(2 + address));
              return ips;
          }()},
          turns{*server.state().database->turnOrder(), ips}, attack{busyKnown(busy, statements)},
          attacker{server.clientSettings().port, attack}
    {
    }

    /// Once every connection is at work, and each address has used the database for a while.
    bool underWay(LocalServer& server)
    {
        const TurnOrder& order = *server.state().database->turnOrder();
        return attacker.underWay(server) && std::ranges::all_of(ips, [&](const std::string& ip) {
                   return eventually([&] { return order.used(ip) > 500ms; });
               });
    }

    const std::vector<std::string> ips;
    ChargedTurns turns;

private:
    const Attack attack;
    Attacker attacker;
};

class NewcomersBesideBusyAddresses : public HostileClient, public testing::WithParamInterface<BusyAddresses> {};

INSTANTIATE_TEST_SUITE_P(
    , NewcomersBesideBusyAddresses,
    testing::Values(BusyAddresses{"TwoOfTwoConnectionsAtASecond", 2, 2, 1s},
                    BusyAddresses{"TwoOfTwoConnectionsAtFiftyMilliseconds", 2, 2, 50ms},
                    BusyAddresses{"TwoOfTwoConnectionsPausingAtFiftyMilliseconds", 2, 2, 50ms, true},
                    BusyAddresses{"SixteenOfTwoConnectionsAtASecond", 16, 2, 1s},
                    BusyAddresses{"SixteenOfTwoConnectionsAtFiftyMilliseconds", 16, 2, 50ms},
                    BusyAddresses{"SixteenOfOneConnectionPausingAtFiftyMilliseconds", 16, 1, 50ms, true},
                    BusyAddresses{"SixteenOfOneConnectionPausingAtASecond", 16, 1, 1s, true}),
    [](const auto& info) { return info.param.name; });

} // namespace

TEST_P(NewcomersBesideBusyAddresses, AreAnsweredWithinWhatAKnownLightClientWaitsAndOneStatementLimit)
{
    const BusyAddresses& busy = GetParam();
    // The default limit, below the client program's wait.
    constexpr auto limit = CDatabase::defaultStatementTimeLimit;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    TlsClient light{port};
    ASSERT_TRUE(light.handshake());
    const std::string statement = statementOf(light, busy.statement);
    // Light by the request that it sends again, as the client program's are: one new to its address would be guessed
    // at a slice, as a newcomer's is, and wait for that much of each address whose statements are shorter.
    ASSERT_TRUE(light.query("SELECT 1 AS x"));

    const TurnOrder& order = *server.state().database->turnOrder();
    std::vector<std::string> busyAddresses;
    for (int address = 0; address < busy.addresses; ++address)
        busyAddresses.push_back("127.0.0." + std::to_string(2 + address));
    ChargedTurns busyTurns{order, busyAddresses};
    const Attack attack = busyKnown(busy, again(statement));
    Attacker attacker{port, attack};
    ASSERT_TRUE(attacker.underWay(server));
    // Each has had a statement of its work run, and is guessed at what its next costs: before that, the light client
    // would wait for one statement of each, as for any address whose last statement was as light as its own.
    for (const std::string& ip : busyAddresses) {
        EXPECT_TRUE(order.known(ip)) << ip;
        ASSERT_TRUE(eventually([&] { return order.used(ip) > busy.statement / 2; })) << ip;
    }

    // The light client waits for the statement under way; a newcomer for at most one statement limit more. Their
    // statement is one that took about so long once, and takes longer while the machine is busy: the bounds go by the
    // longest that the turns charged.
    for (int round = 0; round < 2; ++round) {
        const auto start = Clock::now();
        const auto reply = light.query("SELECT 1 AS x");
        const auto took = Clock::now() - start;
        const auto lightBound = busyTurns.longest() + ownTime;
        ASSERT_TRUE(reply) << round;
        EXPECT_EQ(reply->rows, (Rows{{{"x", "1"}}})) << round << ": " << reply->error;
        EXPECT_LT(took, lightBound) << round
                                    << ", the known light client: " << std::chrono::duration<double>(took).count()
                                    << " s, beside statements of up to " << secondsOf(busyTurns.longest()) << " s";

        const std::string newcomer = "127.0.0." + std::to_string(100 + round);
        ASSERT_FALSE(order.known(newcomer));
        const auto [answer, waited] = timedQuery(port, newcomer, "SELECT 1 AS x").get();
        EXPECT_EQ(answer.rows, (Rows{{{"x", "1"}}})) << round << ": " << answer.error;
        EXPECT_LT(waited, busyTurns.longest() + ownTime + limit)
            << round << ", the newcomer: " << std::chrono::duration<double>(waited).count()
            << " s, beside statements of up to " << secondsOf(busyTurns.longest()) << " s";
    }
}

namespace {

/// A reply read as it comes, as a client's.
CDbwire replyOf(TlsClient& client, const std::string& request)
{
    CDbwire reply;
    std::string error;
    if (!client.send(request))
        return {.error = "not sent"};
    const auto payload = client.nextReply();
    if (!payload || !Deserialize(reply, *payload, error, true, true))
        return {.error = "no reply"};
    return reply;
}

} // namespace

TEST_F(HostileClient, ANewcomersRequestStoppedAtItsSliceHasChangedNothingAndItsRunInFullStoresItOnce)
{
    // At a limit that the largest file's write keeps well within on a busy machine too: one that runs to the limit is
    // stopped there and stores nothing, as any request.
    LocalServer server{{.statementTimeLimit = 1min}};
    const int port = server.clientSettings().port;
    server.sql("CREATE TABLE payments(id INTEGER PRIMARY KEY, amount INTEGER)");
    server.sql("CREATE TABLE receipts(payment INTEGER, steps INTEGER)");
    server.sql("CREATE TABLE counts(steps INTEGER)");
    server.sql("CREATE TABLE tallies(id INTEGER PRIMARY KEY)");
    server.sql("CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
    TlsClient known{port};
    ASSERT_TRUE(known.handshake());
    // Well past a slice, and well within the limit, on this machine as it is now.
    const long long count = stepsFor(known, 1s);
    const std::string steps = std::to_string(count), slowCount = countingTo(count);
    // Rows enough to take well past a slice to write, the last of which is there already.
    const std::string rows = std::to_string(count / 2);
    server.sql("INSERT INTO tallies VALUES (" + rows + ")");
    // It replaces one as large, whose pages it writes over, which takes the engine far longer than a slice.
    std::string file = randomBytes(largestFileMegabytes * 1'000'000);
    ASSERT_TRUE(
        replyOf(known, TlsClient::framed(CDbwire{.blobKey = "photo", .blobValue = file}, sqlMode::putBlob)).success);
    file.replace(0, 4, "\x12\x34\x56\x78");

    struct Case {
        std::string name;
        std::string request;
        std::string stored; ///< What the file holds, by the owner's count
        Rows once;
        std::string failure = {}; ///< Of its run in full
    };
    const Case cases[]{
        {"A payment with its receipt, whose last statement runs past the slice",
         TlsClient::framed(CSQLList{.statements = {"INSERT INTO payments(amount) VALUES (100)",
                                                   "INSERT INTO receipts " + slowCount +
                                                       "(SELECT max(id) FROM payments), count(*) FROM r"}},
                           sqlMode::transaction),
         "SELECT (SELECT count(*) FROM payments) AS payments, (SELECT count(*) FROM receipts) AS receipts",
         {{{"payments", "1"}, {"receipts", "1"}}}},
        {"A single slow INSERT",
         TlsClient::framedQuery("INSERT INTO counts " + slowCount + "count(*) FROM r"),
         "SELECT count(*) AS n, max(steps) AS steps FROM counts",
         {{{"n", "1"}, {"steps", steps}}}},
        {"The write of the largest file over another",
         TlsClient::framed(CDbwire{.blobKey = "photo", .blobValue = file}, sqlMode::putBlob),
         "SELECT count(*) AS n, length(value) AS bytes, hex(substr(value, 1, 4)) AS head FROM blobs",
         {{{"n", "1"}, {"bytes", std::to_string(file.size())}, {"head", "12345678"}}}},
        // Stopped at its slice, it is undone whole; its run in full fails at its last row, and keeps those before.
        {"An INSERT OR FAIL whose last row is there already",
         TlsClient::framedQuery("INSERT OR FAIL INTO tallies " + countingTo(count / 2) + "x FROM r"),
         "SELECT count(*) AS n FROM tallies",
         {{{"n", rows}}},
         "UNIQUE constraint failed: tallies.id"},
    };
    for (int address = 0; const Case& test : cases) {
        const std::string from = "127.0.0." + std::to_string(20 + address++);
        const TurnOrder& order = *server.state().database->turnOrder();
        ASSERT_FALSE(order.known(from)) << test.name;
        const pid_t engine = server.state().database->engineProcessId();
        const std::size_t begun = requestsBegun(engine);
        TlsClient newcomer{port, {}, from.c_str()};
        ASSERT_TRUE(newcomer.handshake()) << test.name;
        const CDbwire reply = replyOf(newcomer, test.request);
        EXPECT_EQ(reply.success, test.failure.empty()) << test.name << ": " << reply.error;
        EXPECT_EQ(reply.error, test.failure) << test.name;
        // It ran twice, stopped at its slice and in full: by the engine's watch, on the same engine, or where the
        // engine is so slow that its watch did not stop it within a second, as under a sanitizer, with its engine.
        if (const pid_t next = server.state().database->engineProcessId(); next == engine || !sanitized()) {
            EXPECT_EQ(next, engine) << test.name;
            EXPECT_EQ(requestsBegun(engine), begun + 2) << test.name;
        } else {
            EXPECT_EQ(requestsBegun(engine), begun + 1) << test.name;
            EXPECT_EQ(requestsBegun(next), 1U) << test.name;
        }
        EXPECT_GE(order.used(from), TurnOrder::firstSlice) << test.name;
        EXPECT_EQ(server.sql(test.stored), test.once) << test.name;
        // Its reply alone: the next that comes is that of the next request.
        EXPECT_EQ(replyOf(newcomer, TlsClient::framedQuery("SELECT 1 AS x")).rows, (Rows{{{"x", "1"}}})) << test.name;
    }
}

TEST_F(HostileClient, ANewcomersFirstRequestThatTheWatchCannotStopIsAnsweredWithinTheLimitItsSliceASecondAndTwoMore)
{
    // The default limit, below the client program's wait.
    constexpr auto limit = CDatabase::defaultStatementTimeLimit;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    const TurnOrder& order = *server.state().database->turnOrder();
    TlsClient measuring{port, {}, "127.0.0.3"};
    ASSERT_TRUE(measuring.handshake());
    // Most of the limit: run whole in its slice and again in full, it would take far longer than the bound. On a
    // machine so busy that it outruns the limit, it is stopped there, and the bound holds all the same.
    ASSERT_TRUE(measuring.query("SELECT 1"));
    const Unstoppable made = unstoppableFor(17 * limit / 20, [&](const std::string& sql) {
        const auto start = Clock::now();
        EXPECT_TRUE(measuring.query(sql).value_or(CDbwire{}).success);
        return std::chrono::duration<double>(Clock::now() - start).count();
    });
    const std::string& statement = made.statement;
    server.sql("CREATE TABLE results(" + made.tableColumns() + ")");
    TlsClient light{port, {}, "127.0.0.2"};
    ASSERT_TRUE(light.handshake() && light.query("SELECT 1 AS x"));

    // Its slice, the second beyond it, the new engine's start within the time that a request may wait for it, and
    // its run in full within the limit: the rule's worst case for whatever waits meanwhile too.
    const auto bound = limit + TurnOrder::firstSlice + EngineProcess::grace + EngineProcess::longestBeyondLimit;
    const struct {
        std::string name;
        std::string request;
        std::string stored; ///< By the owner's count, for a write
    } cases[]{
        {"A SELECT", statement, ""},
        {"An INSERT into a known address's table", "INSERT INTO results " + statement,
         "SELECT count(*) AS n FROM results"},
    };
    for (int address = 20; const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string newcomer = "127.0.0." + std::to_string(address++);
        ASSERT_FALSE(order.known(newcomer));
        const pid_t engine = server.state().database->engineProcessId();
        const std::size_t begun = requestsBegun(engine);
        auto first = timedQuery(port, newcomer, test.request);
        ASSERT_TRUE(eventually([&] { return requestsBegun(engine) > begun; })); // its slice is under way

        // Meanwhile a second connection of its address asks, and the known light client again and again.
        auto second = timedQuery(port, newcomer, "SELECT 1 AS x");
        std::atomic<bool> answered = false;
        auto lightWaits = std::async(std::launch::async, [&] {
            std::vector<std::pair<Clock::duration, bool>> waits;
            while (!answered) {
                const auto start = Clock::now();
                const auto reply = light.query("SELECT 1 AS x");
                waits.emplace_back(Clock::now() - start, reply && reply->rows == Rows{{{"x", "1"}}});
            }
            return waits;
        });

        const auto [reply, took] = first.get();
        answered = true;
        // Ended at its slice and run in full, once. On a machine so busy that the run in full outran the limit, it
        // was stopped there and wrote nothing.
        EXPECT_TRUE(reply.success || reply.error == CDatabase::timedOutText(limit)) << reply.error;
        EXPECT_LT(took, bound + ownTime) << secondsOf(took) << " s";
        // Its slice alone ran on that engine: it was ended with it, rather than stopped by the engine's watch.
        EXPECT_EQ(requestsBegun(engine), begun + 1);
        EXPECT_NE(server.state().database->engineProcessId(), engine);
        EXPECT_GE(order.used(newcomer), TurnOrder::firstSlice + EngineProcess::grace);
        if (!test.stored.empty()) {
            EXPECT_EQ(server.sql(test.stored), (Rows{{{"n", reply.success ? "1" : "0"}}}));
        }
        const auto [afterIt, waited] = second.get();
        EXPECT_EQ(afterIt.rows, (Rows{{{"x", "1"}}})) << afterIt.error;
        EXPECT_LT(waited, bound + ownTime) << "its address's second connection: " << secondsOf(waited) << " s";
        for (const auto& [wait, right] : lightWaits.get()) {
            EXPECT_TRUE(right);
            EXPECT_LT(wait, bound + ownTime) << "the known light client: " << secondsOf(wait) << " s";
        }
    }
}

TEST_F(HostileClient, ANewcomersFirstFileThatTheWatchCannotStopAndThatEndsWithinTheSecondPastItsSliceIsKeptAsItRan)
{
    LocalServer server{{.statementTimeLimit = CDatabase::defaultStatementTimeLimit}};
    const int port = server.clientSettings().port;
    const TurnOrder& order = *server.state().database->turnOrder();
    server.sql("CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
    // A new file is written by one step of the engine, which its watch cannot stop. Each is stored once, whatever
    // became of it; one that was answered within its slice and the second after it, from the request sent to its
    // reply read, ended within them, and was kept as it ran: once, on the engine that it began on.
    int keptPastItsSlice = 0;
    for (int address = 20; const int megabytes : {5, 10, 20, 30, 45, 60}) {
        const std::string newcomer = "127.0.0." + std::to_string(address++);
        SCOPED_TRACE(newcomer + ", " + std::to_string(megabytes) + " MB");
        ASSERT_FALSE(order.known(newcomer));
        const pid_t engine = server.state().database->engineProcessId();
        const std::size_t begun = requestsBegun(engine);
        TlsClient client{port, {}, newcomer.c_str()};
        ASSERT_TRUE(client.handshake());
        const std::string file = randomBytes(megabytes * 1'000'000);
        const auto sent = Clock::now();
        const CDbwire reply =
            replyOf(client, TlsClient::framed(CDbwire{.blobKey = newcomer, .blobValue = file}, sqlMode::putBlob));
        const auto took = Clock::now() - sent;
        EXPECT_TRUE(reply.success) << reply.error;
        EXPECT_EQ(server.sql("SELECT count(*) AS n, length(value) AS bytes FROM blobs WHERE key = '" + newcomer + "'"),
                  (Rows{{{"n", "1"}, {"bytes", std::to_string(file.size())}}}));
        const bool ranOnce = server.state().database->engineProcessId() == engine && requestsBegun(engine) == begun + 1;
        if (took < TurnOrder::firstSlice + EngineProcess::grace) {
            EXPECT_TRUE(ranOnce) << secondsOf(took) << " s";
        }
        if (ranOnce && order.used(newcomer) > TurnOrder::firstSlice)
            ++keptPastItsSlice;
    }
    EXPECT_GT(keptPastItsSlice, 0);
}

namespace {

/// New addresses that come at once, beside two known addresses that keep statements of a second going.
struct NewcomerCrowd {
    std::string name;
    int addresses;   ///< From 127.0.0.30 on
    int connections; ///< Of each
    /// What each request of theirs takes the engine, alone; none: `SELECT 1` and a read of a few rows in turn.
    Clock::duration statement;
    /// In a row on each connection, as a client program signs in; none: again and again, and a newcomer from another
    /// address asks for `SELECT 1` some seconds later.
    int requests = 0;
};

void PrintTo(const NewcomerCrowd& crowd, std::ostream* stream)
{
    *stream << crowd.name;
}

/// What the busy known addresses run, and how many there are.
constexpr auto busyStatement = 1s;
constexpr int busyAddresses = 2;

/// The longest reply among requests timed on threads of their own, and those that failed.
struct Waits {
    std::mutex mutex;
    Clock::duration longest{};
    std::vector<std::string> failures;

    void took(Clock::duration wait, const CDbwire& reply, const std::string& what)
    {
        const std::lock_guard lock{mutex};
        longest = std::max(longest, wait);
        if (!reply.success)
            failures.push_back(what + ": " + reply.error);
    }
};

/// A new address's connection that sends its requests in a row, each as the last one's reply comes, timed from the
/// sending to the reply.
void signIn(int port, const std::string& from, const std::vector<std::string>& requests, std::latch& together,
            Waits& waits)
{
    TlsClient client{port, {}, from.c_str()};
    const bool shaken = client.handshake();
    together.arrive_and_wait();
    if (!shaken)
        return waits.took({}, {.error = "The handshake failed"}, from);
    for (int index = 0; const std::string& request : requests) {
        const auto start = Clock::now();
        const CDbwire reply = replyOf(client, TlsClient::framedQuery(request));
        waits.took(Clock::now() - start, reply, from + " #" + std::to_string(index++));
    }
}

class NewcomersInACrowd : public HostileClient, public testing::WithParamInterface<NewcomerCrowd> {};

INSTANTIATE_TEST_SUITE_P(, NewcomersInACrowd,
                         testing::Values(NewcomerCrowd{"TwentyFourOfASecondOnOneConnection", 24, 1, 1s},
                                         NewcomerCrowd{"TwentyFourOfASecondOnTwoConnections", 24, 2, 1s},
                                         NewcomerCrowd{"AMorningOfSignInsOfATenthOfASecond", 30, 1, 100ms, 6},
                                         NewcomerCrowd{"AMorningOfLightSignIns", 30, 1, {}, 6}),
                         [](const auto& info) { return info.param.name; });

} // namespace

TEST_P(NewcomersInACrowd, AreAnsweredWithinTheStatementUnderWayAndOneShortTurnOfEachAddressThatWantsTheDatabase)
{
    const NewcomerCrowd& crowd = GetParam();
    constexpr auto limit = CDatabase::defaultStatementTimeLimit;
    constexpr auto slice = TurnOrder::firstSlice;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    server.sql("CREATE TABLE Pupils(PupilID text primary key not null, Name text)");
    server.sql("INSERT INTO Pupils VALUES ('ST-1', 'Ann'), ('ST-2', 'Ben'), ('ST-3', 'Cyril')");
    // The statements are measured from an address of their own: one that has used more than the others waits while
    // they use as much (turn rule 11), and the light client is to have used next to nothing.
    TlsClient measuring{port, {}, "127.0.0.250"};
    ASSERT_TRUE(measuring.handshake());
    const std::string busy = statementOf(measuring, busyStatement);
    const std::string theirs = crowd.statement > 0s ? statementOf(measuring, crowd.statement) : "SELECT 1 AS x";
    // Known, and as light as the client program's requests.
    TlsClient light{port};
    ASSERT_TRUE(light.handshake() && light.query("SELECT 1"));

    const Attack known = busyKnown({"", busyAddresses, 1, busyStatement}, again(busy));
    Attacker busyAttacker{port, known};
    ASSERT_TRUE(busyAttacker.underWay(server));
    const TurnOrder& order = *server.state().database->turnOrder();
    std::vector<std::string> busyIps, crowdIps;
    for (int address = 0; address < busyAddresses; ++address)
        busyIps.push_back("127.0.0." + std::to_string(2 + address));
    for (int address = 0; address < crowd.addresses; ++address)
        crowdIps.push_back("127.0.0." + std::to_string(30 + address));
    // Their statements took about so long once, and take longer while the machine is busy: the bounds go by the
    // longest that the turns charged.
    ChargedTurns busyTurns{order, busyIps};
    std::vector<std::string> all = busyIps;
    all.insert(all.end(), crowdIps.begin(), crowdIps.end());
    ChargedTurns allTurns{order, all};
    ChargedTurns crowdTurns{order, crowdIps};
    for (const std::string& ip : busyIps)
        ASSERT_TRUE(eventually([&] { return order.used(ip) > busyStatement / 2; })) << ip;

    // What the rule lets a light known client wait: the statement under way and at most one more, and where the
    // newcomers are light too, a turn of each of them, which has used no more than it.
    const auto timedLight = [&](const std::string& when, Clock::duration beyond = {}) {
        const auto start = Clock::now();
        const auto reply = light.query("SELECT 1 AS x");
        const auto took = Clock::now() - start;
        EXPECT_TRUE(reply && reply->success) << when;
        EXPECT_LT(took, 2 * allTurns.longest() + beyond + ownTime)
            << when << ", the known light client: " << secondsOf(took) << " s, beside statements of up to "
            << secondsOf(allTurns.longest()) << " s";
    };

    if (crowd.requests == 0) {
        const Attack costly{.name = crowd.name,
                            .addresses = crowd.addresses,
                            .connections = crowd.connections,
                            .act =
                                [theirs](TlsClient& client, const Going& going) {
                                    if (!client.send(TlsClient::framedQuery(theirs)))
                                        return;
                                    going.harming(TlsClient::framedQuery(theirs).size());
                                    while (!going.over && client.nextReply() &&
                                           client.send(TlsClient::framedQuery(theirs))) {
                                    }
                                },
                            .network = {.connection_limit = 600},
                            .firstAddress = 30};
        Attacker attacker{port, costly};
        ASSERT_TRUE(attacker.underWay(server));
        // And a newcomer: that and a slice of each new address that it may come after, which the rule keeps within
        // the client program's wait.
        ASSERT_LT(busyStatement + crowd.addresses * slice, clientsWait);
        // As a school meets them: 3 s after the crowd came, and then as each newcomer has been answered.
        std::this_thread::sleep_for(3s);
        for (int round = 0; round < 3; ++round) {
            const std::string newcomer = "127.0.0." + std::to_string(100 + round);
            ASSERT_FALSE(order.known(newcomer));
            const auto [answer, waited] = timedQuery(port, newcomer, "SELECT 1 AS x").get();
            EXPECT_EQ(answer.rows, (Rows{{{"x", "1"}}})) << round << ": " << answer.error;
            EXPECT_LT(waited, allTurns.longest() + crowd.addresses * slice + ownTime)
                << round << ", the newcomer: " << secondsOf(waited) << " s, beside statements of up to "
                << secondsOf(allTurns.longest()) << " s";
            timedLight("round " + std::to_string(round));
        }
        return;
    }

    // A sign-in: its requests in a row, from what the client program asks as it starts to its first reads.
    std::vector<std::string> requests;
    for (int index = 0; index < crowd.requests; ++index)
        requests.push_back(crowd.statement > 0s ? theirs : index % 2 == 0 ? "SELECT 1 AS x" : "SELECT * FROM Pupils");
    Waits waits;
    std::latch together{crowd.addresses};
    std::vector<std::jthread> newcomers;
    for (int address = 0; address < crowd.addresses; ++address)
        newcomers.emplace_back(
            [&, from = "127.0.0." + std::to_string(30 + address)] { signIn(port, from, requests, together, waits); });
    const auto morning = std::async(std::launch::async, [&] { newcomers.clear(); });
    for (int round = 0; morning.wait_for(300ms) != std::future_status::ready; ++round)
        timedLight("during the morning, " + std::to_string(round), crowd.addresses * crowdTurns.longest());
    EXPECT_THAT(waits.failures, testing::IsEmpty());

    // A newcomer in a morning: the statement under way, one statement of each busy address and two of each other
    // newcomer, each known once its first has run. Each of theirs takes at most the longest turn that the engine
    // charged them here, and each busy one's the longest statement charged.
    const auto newcomersWait = [&](Clock::duration busyCost, Clock::duration each) {
        return busyCost + busyAddresses * busyCost + (2 * (crowd.addresses - 1) + 1) * each;
    };
    const auto each = crowdTurns.longest();
    EXPECT_LT(waits.longest, newcomersWait(busyTurns.longest(), each) + ownTime)
        << "the newcomers' longest: " << secondsOf(waits.longest) << " s, their requests up to " << secondsOf(each)
        << " s each";
    // For the statements sent, that is within the client program's wait.
    EXPECT_LT(newcomersWait(busyStatement, crowd.statement), clientsWait);
}

namespace {

/// Known addresses that keep statements of a second going back to back, beside which new addresses' first requests
/// need more than their slice.
struct BusyBesideCostlyFirsts {
    std::string name;
    int addresses;   ///< From 127.0.0.2 on
    int connections; ///< Of each
};

void PrintTo(const BusyBesideCostlyFirsts& busy, std::ostream* stream)
{
    *stream << busy.name;
}

class CostlyFirstRequests : public HostileClient, public testing::WithParamInterface<BusyBesideCostlyFirsts> {};

INSTANTIATE_TEST_SUITE_P(, CostlyFirstRequests,
                         testing::Values(BusyBesideCostlyFirsts{"BesideTwoBusyAddressesOfOneConnection", 2, 1},
                                         BusyBesideCostlyFirsts{"BesideTwoBusyAddressesOfTwoConnections", 2, 2},
                                         BusyBesideCostlyFirsts{"BesideThreeBusyAddressesOfOneConnection", 3, 1},
                                         BusyBesideCostlyFirsts{"BesideThreeBusyAddressesOfTwoConnections", 3, 2},
                                         BusyBesideCostlyFirsts{"BesideFourBusyAddressesOfOneConnection", 4, 1},
                                         BusyBesideCostlyFirsts{"BesideFourBusyAddressesOfTwoConnections", 4, 2}),
                         [](const auto& info) { return info.param.name; });

/// What the turns charged a new address's first request that was stopped at its slice, once both its turns have ended.
struct ChargedFirst {
    Clock::duration slice;
    Clock::duration run; ///< In full
};

ChargedFirst chargedFirst(const TurnOrder& order, const std::string& address, Clock::duration inFullBefore)
{
    // Charged as its turn is given back, which may come just after its reply.
    EXPECT_TRUE(eventually([&] { return order.usedInFull() > inFullBefore; })) << address;
    const auto run = order.usedInFull() - inFullBefore;
    return {order.used(address) - run, run};
}

} // namespace

TEST_P(CostlyFirstRequests, AreAnsweredWithinTheStatementUnderWayTheirSliceOneStatementOfEachAddressAndTheirOwnRun)
{
    const BusyBesideCostlyFirsts& busy = GetParam();
    constexpr auto limit = CDatabase::defaultStatementTimeLimit;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    TlsClient measuring{port, {}, "127.0.0.250"};
    ASSERT_TRUE(measuring.handshake());
    constexpr Clock::duration busyTime = 1s;
    const std::string busyStatement = statementOf(measuring, busyTime);
    const struct {
        const char* name;
        Clock::duration time;
        long long steps;
    } firsts[]{{"a first request of 0.5 s", 500ms, stepsFor(measuring, 500ms)},
               {"a first request of 2 s", 2s, stepsFor(measuring, 2s)}};
    // The statement under way, the slice, one statement of each busy address, or as much as the last run in full where
    // that took longer, and its own run.
    const auto rule = [&](Clock::duration statement, Clock::duration slice, Clock::duration lastRun,
                          Clock::duration run) {
        return statement + slice + busy.addresses * std::max(statement, lastRun) + run;
    };

    const TurnOrder& order = *server.state().database->turnOrder();
    BusyBeside busyOnes{server, {"", busy.addresses, busy.connections, 1s}, busyStatement};
    ASSERT_TRUE(busyOnes.underWay(server));

    // Each from a new address, once the last has been answered. The runs in full of all new addresses stand as one
    // address, each here guessed at a slice, for none waits as another ends: it goes once each busy address that stands
    // no further on has had a statement, or, where the last run took longer than their statements, has used about as
    // much.
    Clock::duration lastRun = TurnOrder::firstSlice, lastSent = TurnOrder::firstSlice;
    int round = 0;
    for (const auto& first : firsts) {
        std::string newcomer;
        Clock::duration inFullBefore, waited;
        // A count measured on a machine busier than it is now may run within its slice, which is not this case: then
        // it is sent again, twice as long, from another new address.
        for (long long steps = first.steps;; steps *= 2) {
            newcomer = "127.0.0." + std::to_string(100 + round++);
            ASSERT_FALSE(order.known(newcomer));
            inFullBefore = order.usedInFull();
            const auto [answer, took] = timedQuery(port, newcomer, countingTo(steps) + "count(*) AS n FROM r").get();
            EXPECT_TRUE(answer.success) << first.name << ": " << answer.error;
            waited = took;
            ASSERT_TRUE(eventually([&] { return order.used(newcomer) > 0s; })) << newcomer;
            if (order.used(newcomer) >= TurnOrder::firstSlice || order.usedInFull() > inFullBefore)
                break;
            ASSERT_LT(steps, 4 * first.steps) << first.name << " kept running within its slice";
        }
        const auto [slice, run] = chargedFirst(order, newcomer, inFullBefore);
        const auto statement = busyOnes.turns.longest();
        EXPECT_LT(waited, rule(statement, slice, lastRun, run) + ownTime)
            << first.name << ": " << secondsOf(waited) << " s, its slice " << secondsOf(slice) << " s and its run "
            << secondsOf(run) << " s, beside statements of up to " << secondsOf(statement) << " s";
        // For the statements sent, what the rule gives the server keeps within the statement limit, half the client
        // program's wait.
        const auto sent = rule(busyTime, TurnOrder::firstSlice, lastSent, first.time);
        EXPECT_LT(sent, limit) << first.name << ": " << secondsOf(sent) << " s";
        lastRun = run;
        lastSent = first.time;
    }
}

namespace {

class AfterALongStatement : public HostileClient, public testing::WithParamInterface<BusyAddresses> {};

INSTANTIATE_TEST_SUITE_P(, AfterALongStatement,
                         testing::Values(BusyAddresses{"BesideOneBusyAddressOfOneConnection", 1, 1, 1s},
                                         BusyAddresses{"BesideOneBusyAddressOfTwoConnections", 1, 2, 1s},
                                         BusyAddresses{"BesideTwoBusyAddressesOfOneConnection", 2, 1, 1s},
                                         BusyAddresses{"BesideTwoBusyAddressesOfTwoConnections", 2, 2, 1s},
                                         BusyAddresses{"BesideThreeBusyAddressesOfOneConnection", 3, 1, 1s},
                                         BusyAddresses{"BesideThreeBusyAddressesOfTwoConnections", 3, 2, 1s}),
                         [](const auto& info) { return info.param.name; });

/// A request as the client program sends it, and how it went from its first sending: with no reply within its wait,
/// the client hangs up, connects again from the same address and sends it again, so many times at most.
struct AskedAgain {
    CDbwire reply;
    Clock::duration took;
    int tries = 0;
};

AskedAgain askedAsTheClientDoes(std::optional<TlsClient>& client, int port, const std::string& ip,
                                const std::string& sql, int most)
{
    const auto start = Clock::now();
    for (int tries = 1;; ++tries) {
        waitsAsTheClientDoes(*client);
        CDbwire reply = replyOf(*client, TlsClient::framedQuery(sql));
        if (reply.error != "no reply" || tries == most)
            return {std::move(reply), Clock::now() - start, tries};
        client.emplace(port, TlsClient::Offer{}, ip.c_str());
        if (!client->handshake())
            return {{.error = "The handshake failed"}, Clock::now() - start, tries};
    }
}

} // namespace

TEST_P(AfterALongStatement, TheNextRequestWaitsWhileEachBusyAddressUsesAsMuchAndAboutOneStatementMore)
{
    const BusyAddresses& busy = GetParam();
    constexpr auto limit = CDatabase::defaultStatementTimeLimit;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    const std::string ip = "127.0.0.1";
    std::optional<TlsClient> client{std::in_place, port, TlsClient::Offer{}, ip.c_str()};
    ASSERT_TRUE(client->handshake());
    const std::string busyStatement = statementOf(*client, busy.statement);
    const std::string longStatement = statementOf(*client, 8s); // a long list, or a class's reports

    const TurnOrder& order = *server.state().database->turnOrder();
    BusyBeside busyOnes{server, busy, busyStatement};
    ASSERT_TRUE(busyOnes.underWay(server));
    const std::vector<std::string>& busyIps = busyOnes.ips;

    // The long one waits for the statement under way, its address raised to where the others stand (turn rule 3).
    const auto before = order.used(ip);
    const auto ran = client->query(longStatement);
    ASSERT_TRUE(ran && (ran->success || ran->error == CDatabase::timedOutText(limit))) << (ran ? ran->error : "");
    ASSERT_TRUE(eventually([&] { return order.used(ip) > before; })); // as its turn is given back
    const auto charged = order.used(ip) - before;
    std::vector<Clock::duration> busyBefore;
    for (const std::string& busyIp : busyIps)
        busyBefore.push_back(order.used(busyIp));

    const auto [reply, took, tries] = askedAsTheClientDoes(client, port, ip, "SELECT 1 AS x", 3);
    const auto statement = busyOnes.turns.longest();
    const auto figures = [&] {
        return std::to_string(secondsOf(took)) + " s in " + std::to_string(tries) + " tries, after one charged " +
               std::to_string(secondsOf(charged)) + " s, beside statements of up to " +
               std::to_string(secondsOf(statement)) + " s";
    };
    EXPECT_EQ(reply.rows, (Rows{{{"x", "1"}}})) << reply.error << ", " << figures();
    // The statement under way, then as much of each busy address as it used beyond them, and about one of their
    // statements more: its next request is guessed at no more than theirs, and one that did not run at nothing.
    const auto rule = statement + busy.addresses * charged + statement;
    EXPECT_LT(took, rule + ownTime) << figures();
    // Beside 1 and 2, that is within the client program's wait; beside 3, its client may give up once, and the next
    // try is answered within what is left.
    EXPECT_LE(tries, busy.addresses < 3 ? 1 : 2) << figures();
    // It does not go before its share: an address that keeps a request waiting used about as much meanwhile. One of a
    // single connection may want nothing for a moment between two, and is raised to where the client stands then.
    if (busy.connections > 1) {
        for (std::size_t address = 0; address < busyIps.size(); ++address) {
            EXPECT_GT(order.used(busyIps[address]) - busyBefore[address], charged - 2 * statement)
                << busyIps[address] << ", " << figures();
        }
    }
}

namespace {

/// Two long statements that want the database at once beside busy addresses, after which each client sends a light
/// request that it has sent before, as the client program's are.
struct LongOnesAtOnce {
    std::string name;
    int addresses;   ///< Busy, from 127.0.0.2 on
    int connections; ///< Of each
    /// The other long one is that of an address that keeps sending them; otherwise a second client's, sent at once.
    bool heavyAddress = false;
    /// Each client waits for its light request's reply for as long as it takes, as the client program's request does
    /// after the program has said that it timed out; otherwise it hangs up at its wait and asks again at once.
    bool waitsOn = false;
};

void PrintTo(const LongOnesAtOnce& test, std::ostream* stream)
{
    *stream << test.name;
}

class LongStatementsAtOnce : public HostileClient, public testing::WithParamInterface<LongOnesAtOnce> {};

INSTANTIATE_TEST_SUITE_P(
    , LongStatementsAtOnce,
    testing::Values(LongOnesAtOnce{"BesideOneBusyAddressOfOneConnection", 1, 1},
                    LongOnesAtOnce{"BesideOneBusyAddressOfTwoConnections", 1, 2},
                    LongOnesAtOnce{"BesideTwoBusyAddressesOfOneConnectionWaitingOn", 2, 1, false, true},
                    LongOnesAtOnce{"BesideTwoBusyAddressesOfTwoConnectionsWaitingOn", 2, 2, false, true},
                    LongOnesAtOnce{"BesideTwoBusyAddressesOfOneConnectionAskingAgain", 2, 1},
                    LongOnesAtOnce{"BesideTwoBusyAddressesOfTwoConnectionsAskingAgain", 2, 2},
                    LongOnesAtOnce{"BesideTwoBusyAddressesOfOneConnectionAndAHeavyOne", 2, 1, true},
                    LongOnesAtOnce{"BesideTwoBusyAddressesOfTwoConnectionsAndAHeavyOne", 2, 2, true}),
    [](const auto& info) { return info.param.name; });

} // namespace

TEST_P(LongStatementsAtOnce, EachLightRequestAfterThemWaitsForItsOwnLongOneOnceBesideTheOther)
{
    const LongOnesAtOnce& test = GetParam();
    constexpr auto limit = CDatabase::defaultStatementTimeLimit;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    // Measured from an address of its own, so that the long statement is new to the clients.
    TlsClient measuring{port, {}, "127.0.0.250"};
    ASSERT_TRUE(measuring.handshake());
    const std::string busyStatement = statementOf(measuring, 1s);
    const std::string longStatement = statementOf(measuring, 8s); // a long list, or a class's reports
    const std::string light = "SELECT 1 AS x";

    const TurnOrder& order = *server.state().database->turnOrder();
    BusyBeside busyOnes{server, {"", test.addresses, test.connections, 1s}, busyStatement};
    const std::string heavyIp = "127.0.0.200";
    ChargedTurns heavyTurns{order, {heavyIp}};
    ASSERT_TRUE(busyOnes.underWay(server));
    std::optional<Repeater> heavy;
    if (test.heavyAddress) {
        ASSERT_TRUE(madeKnown(port, heavyIp.c_str()));
        heavy.emplace(port, heavyIp, longStatement, 0s, CDatabase::timedOutText(limit));
        ASSERT_TRUE(eventually([&] { return heavy->answered > 0; })) << heavy->last();
    }

    // Each client is known by its light request, which it sends again after its long one.
    struct Client {
        std::string ip;
        std::optional<TlsClient> connection;
        Clock::duration before{};
        Clock::time_point longEnded;
        AskedAgain asked;
        Clock::duration charged{};
    };
    std::list<Client> clients;
    for (const char* ip : {"127.0.0.1", "127.0.0.201"}) {
        if (test.heavyAddress && clients.size() == 1)
            break;
        Client& client = clients.emplace_back(Client{ip});
        client.connection.emplace(port, TlsClient::Offer{}, ip);
        ASSERT_TRUE(client.connection->handshake());
        ASSERT_TRUE(client.connection->query(light));
    }
    std::latch together{static_cast<std::ptrdiff_t>(clients.size())};
    std::vector<std::future<void>> running;
    for (Client& client : clients)
        running.push_back(std::async(std::launch::async, [&] {
            client.before = order.used(client.ip);
            together.arrive_and_wait();
            const auto ran = client.connection->query(longStatement);
            client.longEnded = Clock::now();
            EXPECT_TRUE(ran && (ran->success || ran->error == CDatabase::timedOutText(limit)))
                << client.ip << ": " << (ran ? ran->error : "no reply");
            // As its turn is given back, whatever it cost: a count measured while the machine was busy runs faster
            // later, and its length is not the case's.
            const bool charged = eventually([&] { return order.used(client.ip) > client.before; });
            EXPECT_TRUE(charged) << client.ip << ": its long statement was charged nothing";
            if (!charged)
                return;
            client.charged = order.used(client.ip) - client.before;
            if (!test.waitsOn) {
                client.asked = askedAsTheClientDoes(client.connection, port, client.ip, light, 3);
                return;
            }
            const auto sent = Clock::now();
            client.asked.reply = client.connection->query(light).value_or(CDbwire{.error = "no reply"});
            client.asked.took = Clock::now() - sent;
            client.asked.tries = 1;
        }));
    for (auto& each : running)
        each.get();

    const auto statement = busyOnes.turns.longest();
    const auto lastEnded = std::ranges::max_element(clients, {}, &Client::longEnded)->longEnded;
    for (const Client& client : clients) {
        const auto& [reply, took, tries] = client.asked;
        // The other long one under way, then as much of each busy address as the client used beyond it, and one of
        // their statements more, and a statement at either end; beside an address that keeps sending long ones, one
        // more of those.
        const auto other = test.heavyAddress ? heavyTurns.longest()
                                             : (&client == &clients.front() ? clients.back() : clients.front()).charged;
        const auto rule = test.addresses * (client.charged + statement) + (test.heavyAddress ? 2 * other : other) +
                          (test.heavyAddress ? 2 : 3) * statement;
        const auto figures = std::to_string(secondsOf(took)) + " s in " + std::to_string(tries) +
                             " tries, after one charged " + std::to_string(secondsOf(client.charged)) +
                             " s beside another of " + std::to_string(secondsOf(other)) +
                             " s and statements of up to " + std::to_string(secondsOf(statement)) + " s";
        EXPECT_EQ(reply.rows, (Rows{{{"x", "1"}}})) << client.ip << ": " << reply.error << ", " << figures;
        EXPECT_LT(took, rule + ownTime) << client.ip << ": " << figures;
        EXPECT_LE(tries, 2) << client.ip << ": " << figures;
        // The client whose long one ended last is answered within the client program's wait.
        if (!test.heavyAddress && client.longEnded == lastEnded) {
            EXPECT_LT(took, clientsWait) << client.ip << ": " << figures;
            EXPECT_EQ(tries, 1) << client.ip << ": " << figures;
        }
    }
}

namespace {

class MixesOfAKnownCheapStatementAndNewCostlyOnes : public HostileClient,
                                                    public testing::WithParamInterface<BusyAddresses> {};

INSTANTIATE_TEST_SUITE_P(, MixesOfAKnownCheapStatementAndNewCostlyOnes,
                         testing::Values(BusyAddresses{"OfSevenAddresses", 7, 1, 1s},
                                         BusyAddresses{"OfSixteenAddresses", 16, 1, 1s}),
                         [](const auto& info) { return info.param.name; });

} // namespace

TEST_P(MixesOfAKnownCheapStatementAndNewCostlyOnes, KeepAKnownLightClientWaitingForAtMostTwoOfTheirStatements)
{
    const BusyAddresses& busy = GetParam();
    LocalServer server; // at the default statement limit of 10 seconds
    const int port = server.clientSettings().port;
    TlsClient measuring{port, {}, "127.0.0.250"};
    ASSERT_TRUE(measuring.handshake());
    const long long steps = stepsFor(measuring, busy.statement);
    // Known by the light request that it sends again, as the client program's are.
    const std::string light = "SELECT 1 AS x";
    TlsClient client{port};
    ASSERT_TRUE(client.handshake() && client.query(light));

    // Each address sends the cheap statement that it signed in with between costly ones whose text is new each time,
    // as the same short query between long ones that each read another column.
    BusyBeside mixing{server, busy, [steps](int request) {
                          return request % 2 == 1
                                     ? std::string{"SELECT 1"}
                                     : countingTo(steps) + "count(*) AS n" + std::to_string(request) + " FROM r";
                      }};
    ASSERT_TRUE(mixing.underWay(server));

    // The statement under way as it is sent, and one that began before it asked for its turn: each of theirs that is
    // new to its address is guessed at a slice at least, and goes after it, and each cheap one costs next to nothing.
    for (int round = 0; round < 10; ++round) {
        // As a person reads and clicks, each time at another point of their statements.
        std::this_thread::sleep_for(busy.statement * round / 10);
        const auto start = Clock::now();
        const auto reply = client.query(light);
        const auto took = Clock::now() - start;
        const auto statement = mixing.turns.longest();
        ASSERT_TRUE(reply) << round;
        EXPECT_EQ(reply->rows, (Rows{{{"x", "1"}}})) << round << ": " << reply->error;
        EXPECT_LT(took, 2 * statement + ownTime)
            << round << ": " << secondsOf(took) << " s, beside statements of up to " << secondsOf(statement) << " s";
    }
}

TEST_F(HostileClient, AClientThatUsedTheDatabaseAloneWaitsBesideNewAddressesForTheirSlicesAndAboutOneStatement)
{
    constexpr auto limit = CDatabase::defaultStatementTimeLimit;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    TlsClient client{port};
    waitsAsTheClientDoes(client);
    ASSERT_TRUE(client.handshake());
    const std::string statement = statementOf(client, 1s);
    // About the limit, while nobody else waits: that costs it nothing.
    const auto alone = client.query(statementOf(client, 9500ms));
    ASSERT_TRUE(alone && (alone->success || alone->error == CDatabase::timedOutText(limit)))
        << (alone ? alone->error : "");

    // Then 24 new addresses keep statements of a second going.
    constexpr int newcomers = 24;
    const TurnOrder& order = *server.state().database->turnOrder();
    std::vector<std::string> ips;
    for (int address = 0; address < newcomers; ++address)
        ips.push_back("127.0.0." + std::to_string(2 + address));
    for (const std::string& ip : ips)
        ASSERT_FALSE(order.known(ip)) << ip;
    ChargedTurns theirTurns{order, ips};
    const Attack crowd{.name = "new addresses",
                       .addresses = newcomers,
                       .connections = 1,
                       .act = [statement](TlsClient& newcomer, const Going& going) {
                           if (!newcomer.send(TlsClient::framedQuery(statement)))
                               return;
                           going.harming(TlsClient::framedQuery(statement).size());
                           while (!going.over && newcomer.nextReply() &&
                                  newcomer.send(TlsClient::framedQuery(statement))) {
                           }
                       }};
    Attacker attacker{port, crowd};
    ASSERT_TRUE(attacker.underWay(server));

    const auto start = Clock::now();
    const auto reply = client.query("SELECT 1 AS x");
    const auto took = Clock::now() - start;
    ASSERT_TRUE(reply) << "no reply within the client program's wait";
    EXPECT_EQ(reply->rows, (Rows{{{"x", "1"}}})) << reply->error;
    // The statement under way, the slice of each, and about one statement: the runs in full of the new addresses,
    // once one has run, are guessed at what it cost, and the client at no more.
    const auto theirs = theirTurns.longest();
    EXPECT_LT(took, theirs + newcomers * TurnOrder::firstSlice + theirs + ownTime)
        << secondsOf(took) << " s, beside statements of up to " << secondsOf(theirs) << " s";
}

TEST_F(HostileClient, ANewcomerWhoseClientHangsUpWhileItsRunInFullWaitsIsNextServedAsAKnownLightClient)
{
    constexpr auto limit = CDatabase::defaultStatementTimeLimit;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    TlsClient measuring{port, {}, "127.0.0.250"};
    ASSERT_TRUE(measuring.handshake());
    const std::string busyStatement = statementOf(measuring, 1s);
    const long long halfSecond = stepsFor(measuring, 500ms);
    const TurnOrder& order = *server.state().database->turnOrder();
    BusyBeside busyOnes{server, {"", 3, 1, 1s}, busyStatement};
    ASSERT_TRUE(busyOnes.underWay(server));

    // A new address's first request runs to the limit: the runs in full that come after it wait while the busy
    // addresses use about as much, far longer than the client program waits.
    const auto inFullBefore = order.usedInFull();
    EXPECT_EQ(timedQuery(port, "127.0.0.99", endless).get().reply.error, CDatabase::timedOutText(limit));
    ASSERT_TRUE(eventually([&] { return order.usedInFull() - inFullBefore > limit / 2; })); // from when it came

    // Its client hangs up early, or as the client program does once its wait is over.
    const struct {
        const char* name;
        std::optional<Clock::duration> hangsUpAfter; ///< Or at the client program's own wait
    } cases[]{{"hanging up 1.5 s after sending", 1500ms}, {"hanging up at the client program's wait", std::nullopt}};
    for (int round = 0; const auto& test : cases) {
        std::string newcomer;
        Clock::duration inFull;
        std::optional<TlsClient> client;
        Clock::time_point sentAt;
        // A count measured on a machine busier than it is now may run within its slice, which is not this case: then
        // it is sent again, twice as long, from another new address.
        for (long long steps = halfSecond;; steps *= 2) {
            newcomer = "127.0.0." + std::to_string(100 + round++);
            inFull = order.usedInFull();
            client.emplace(port, TlsClient::Offer{}, newcomer.c_str());
            waitsAsTheClientDoes(*client);
            ASSERT_TRUE(client->handshake()) << test.name;
            sentAt = Clock::now();
            ASSERT_TRUE(client->send(TlsClient::framedQuery(countingTo(steps) + "count(*) AS n FROM r"))) << test.name;
            // Charged its slice, its run in full waits.
            ASSERT_TRUE(eventually([&] { return order.used(newcomer) > 0s; })) << test.name;
            if (order.used(newcomer) >= TurnOrder::firstSlice)
                break;
            ASSERT_LT(steps, 4 * halfSecond) << test.name << ": it kept running within its slice";
        }
        if (test.hangsUpAfter) { // the client's own time, as the case says
            std::this_thread::sleep_until(sentAt + *test.hangsUpAfter);
        } else {
            EXPECT_FALSE(client->nextReply()) << test.name; // none within its wait
            EXPECT_GE(Clock::now() - sentAt, clientsWait) << test.name;
        }
        EXPECT_EQ(order.usedInFull(), inFull) << test.name;
        client.reset();
        // The server drops it, having run nothing more of it.
        ASSERT_TRUE(eventually([&] { return ended(server, newcomer) == 1; })) << test.name;
        const auto charged = order.used(newcomer);
        EXPECT_LT(charged, TurnOrder::firstSlice + ownTime) << test.name;
        EXPECT_EQ(order.usedInFull(), inFull) << test.name;

        // The address is known, light by its slice: its next request waits for the statement under way and at most
        // one more, for the runs in full that still stand far on.
        ASSERT_TRUE(order.known(newcomer)) << test.name;
        const auto [answer, waited] = timedQuery(port, newcomer, "SELECT 1 AS x").get();
        EXPECT_EQ(answer.rows, (Rows{{{"x", "1"}}})) << test.name << ": " << answer.error;
        EXPECT_LT(waited, 2 * busyOnes.turns.longest() + ownTime)
            << test.name << ": " << secondsOf(waited) << " s, beside statements of up to "
            << secondsOf(busyOnes.turns.longest()) << " s";
        EXPECT_EQ(order.usedInFull(), inFull) << test.name;
    }
}

TEST_F(HostileClient, ARunInFullThatWaitsForTheDatabaseToBeOpenedIsToldByTheTimeWhenItsRequestCame)
{
    constexpr auto limit = 3s;
    LocalServer server{{.statementTimeLimit = limit}};
    const int port = server.clientSettings().port;
    const auto engine = [&] { return server.state().database->engineProcessId(); };
    const TurnOrder& order = *server.state().database->turnOrder();
    TlsClient measuring{port, {}, "127.0.0.250"};
    ASSERT_TRUE(measuring.handshake());
    const long long second = stepsFor(measuring, 1s);
    const auto counting = [](long long steps) { return countingTo(steps) + "count(*) AS n FROM r"; };
    // Known, and guessed at a statement of a second: longer than a slice, and far shorter than a long run in full.
    const std::string knownIp = "127.0.0.2", earlierIp = "127.0.0.3", newcomerIp = "127.0.0.4";
    TlsClient known{port, {}, knownIp.c_str()};
    ASSERT_TRUE(known.handshake() && known.query("SELECT 1") && known.query(counting(second)));

    // A new address's long first request: its run in full stands the runs in full well above the others.
    const pid_t first = engine();
    const std::size_t begun = requestsBegun(first);
    auto earlier = timedQuery(port, earlierIp, counting(5 * second / 2));
    ASSERT_TRUE(eventually([&] { return requestsBegun(first) == begun + 2; })); // its slice, then its run in full
    ASSERT_GE(order.used(earlierIp), TurnOrder::firstSlice);
    // Meanwhile the known address asks, and then another new one, which waits for that run in full before its slice.
    // Once its slice has stopped it, the known address goes before its run in full.
    ASSERT_TRUE(known.send(TlsClient::framedQuery(counting(second))));
    auto newcomer = timedQuery(port, newcomerIp, counting(second));
    ASSERT_TRUE(eventually([&] { return requestsBegun(first) == begun + 4; }));
    ASSERT_GE(order.used(newcomerIp), TurnOrder::firstSlice);

    // The engine goes down under the known address's statement, and the next ones say nothing as they open the file.
    ASSERT_TRUE(signalOwn(first, SIGKILL));
    std::set<pid_t> seen{first};
    std::list<Frozen> silent;
    for (int engines = 0; engines < 2; ++engines) {
        ASSERT_TRUE(eventually([&] { return engine() != 0 && !seen.contains(engine()); }));
        seen.insert(engine());
        silent.emplace_back(engine());
    }

    // The run in full is told by the time when its request came, not when its slice ended: what it waited before its
    // slice, for the other's run in full, counts.
    const auto [reply, took] = newcomer.get();
    EXPECT_EQ(reply.error, CDatabase::beingOpenedText);
    EXPECT_LT(took, limit + 2s + ownTime) << secondsOf(took) << " s";
    earlier.get();
}

TEST_F(HostileClient, ANewAddressesRequestsAreStoredAndAnsweredInTheOrderInWhichTheyCame)
{
    LocalServer server;
    const int port = server.clientSettings().port;
    server.sql("CREATE TABLE entries(which TEXT, steps INTEGER)");
    TlsClient measuring{port, {}, "127.0.0.250"};
    ASSERT_TRUE(measuring.handshake());
    // The first runs well past its slice; the second is short, yet takes long enough for the replies to come apart.
    const long long second = stepsFor(measuring, 1s), tenth = second / 10;
    const auto insert = [](const char* which, long long steps) {
        return TlsClient::framedQuery("INSERT INTO entries " + countingTo(steps) + "'" + which + "', count(*) FROM r");
    };
    for (int round = 0; round < 3; ++round) {
        const std::string from = "127.0.0." + std::to_string(100 + round);
        const TurnOrder& order = *server.state().database->turnOrder();
        ASSERT_FALSE(order.known(from));
        server.sql("DELETE FROM entries");
        const pid_t engine = server.state().database->engineProcessId();
        const std::size_t begun = requestsBegun(engine);
        TlsClient first{port, {}, from.c_str()}, next{port, {}, from.c_str()};
        ASSERT_TRUE(first.handshake() && next.handshake());
        const auto firstRequest = insert("first", second), nextRequest = insert("next", tenth);
        ASSERT_TRUE(first.send(firstRequest));
        ASSERT_TRUE(eventually([&] { return requestsBegun(engine) > begun; }));
        ASSERT_TRUE(next.send(nextRequest));
        // It has come while the first runs its slice.
        ASSERT_TRUE(eventually([&] {
            std::vector<libtov::tovnet::tcp::server::client_info> clients;
            server.state().server->get_client_info(clients);
            std::uint64_t bytes = 0;
            for (const auto& client : clients)
                if (client.address.starts_with(from + ":"))
                    bytes += client.traffic.in;
            return bytes == firstRequest.size() + nextRequest.size();
        }));
        EXPECT_EQ(requestsBegun(engine), begun + 1) << round;
        std::atomic<int> answered = 0;
        const auto timedReply = [&](TlsClient& client) {
            return std::async(std::launch::async, [&] {
                const CDbwire reply = replyOf(client);
                return std::pair{reply, ++answered};
            });
        };
        auto firstReply = timedReply(first), nextReply = timedReply(next);
        const auto [firstAnswer, firstPlace] = firstReply.get();
        const auto [nextAnswer, nextPlace] = nextReply.get();
        EXPECT_TRUE(firstAnswer.success && nextAnswer.success) << firstAnswer.error << nextAnswer.error;
        EXPECT_EQ(firstPlace, 1) << round;
        EXPECT_EQ(nextPlace, 2) << round;
        EXPECT_EQ(server.sql("SELECT which FROM entries ORDER BY rowid"),
                  (Rows{{{"which", "first"}}, {{"which", "next"}}}))
            << round;
        EXPECT_EQ(requestsBegun(engine), begun + 3) << round; // the first stopped at its slice, and run in full
    }
}

namespace {

/// Fresh addresses that come a few at a time to a full server, each asking for a reply and then for next to nothing,
/// which waits for the database behind known addresses' statements, and reading nothing.
struct Churn {
    const char* name;
    int replyBytes;    ///< Random bytes, which the reply carries as hex text
    int receiveBuffer; ///< The churners' systems', set before they connect
};

void PrintTo(const Churn& churn, std::ostream* stream)
{
    *stream << churn.name;
}

/// The server's end of a connection on its port, as the system's table of TCP connections shows it.
struct ServerEnd {
    std::string client; ///< "ip:port"
    bool established = false;
    bool held = false;        ///< By a descriptor of the server's
    std::uint64_t toSend = 0; ///< Written and not yet acknowledged; the end of the connection counts as a byte
    std::uint64_t unread = 0; ///< Received, and not yet read by the server
};

std::vector<ServerEnd> serverEndsOn(int port)
{
    std::map<std::string, ServerEnd> ends; // one listed twice as the table changes counts once
    for (const TcpEnd& end : tcpEnds(port))
        ends.insert_or_assign(end.remote, ServerEnd{.client = end.remote,
                                                    .established = end.established,
                                                    .held = end.inode != 0,
                                                    .toSend = end.toSend,
                                                    .unread = end.unread});
    const auto values = std::views::values(ends);
    return {values.begin(), values.end()};
}

std::size_t openDescriptors(pid_t process)
{
    std::error_code error;
    const std::filesystem::directory_iterator entries{"/proc/" + std::to_string(process) + "/fd", error};
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

/// What the server holds on its port: connections, established, that it has descriptors for; and those together with
/// the ones that it has closed whose bytes the system still offers to their clients.
struct Held {
    std::size_t established = 0;
    std::size_t inAll = 0;
};

Held heldOn(const std::vector<ServerEnd>& ends)
{
    Held held;
    for (const ServerEnd& end : ends) {
        held.established += end.established && end.held;
        held.inAll += (end.established && end.held) || (!end.held && end.toSend > 1);
    }
    return held;
}

/// A known address that keeps a statement going on a connection of its own, asking again as each reply comes, and
/// that connects again, as the client program does, where its connection closes or its request gives way.
class KeepsTheDatabaseBusy {
public:
    KeepsTheDatabaseBusy(int port, std::string from, std::string statement)
        : thread{[this, port, from = std::move(from), statement = std::move(statement)](const std::stop_token& stop) {
              while (!stop.stop_requested()) {
                  TlsClient client{port, {}, from.c_str()};
                  const std::stop_callback ending{stop, [&] { ::shutdown(client.descriptor(), SHUT_RDWR); }};
                  if (!client.handshake() || !client.query("SELECT 1")) {
                      std::this_thread::sleep_for(100ms); // refused by a full server, as it may be
                      continue;
                  }
                  for (std::optional<CDbwire> reply; (reply = client.query(statement)) && reply->success;)
                      ++answered;
              }
          }}
    {
    }

    std::atomic<int> answered = 0;

private:
    std::jthread thread;
};

/// One of the churn's clients, which reads nothing once it has made its handshake, until the churn is over. It speaks
/// TLS 1.2, whose server sends nothing after the handshake: what comes later is a reply.
struct Churner {
    Churner(int port, const std::string& from, int receiveBuffer)
        : client{port, {.highestVersion = TLS1_2_VERSION, .receiveBuffer = receiveBuffer}, from.c_str()}
    {
        sockaddr_in own{};
        socklen_t size = sizeof own;
        ::getsockname(client.descriptor(), reinterpret_cast<sockaddr*>(&own), &size);
        address = from + ":" + std::to_string(ntohs(own.sin_port));
    }

    /// Refused, or let in.
    bool handshake() { return open = client.handshake(); }

    bool closed() { return !open || client.closedWithin(0ms); }

    /// A reply has begun to come, which it has not read.
    bool answered() const
    {
        int unread = 0;
        ::ioctl(client.descriptor(), SIOCINQ, &unread);
        return unread > 0;
    }

    /// The replies that have come whole by now, which it takes without waiting, once the churn is over.
    const std::vector<CDbwire>& replies()
    {
        if (const auto bytes = client.takeWaiting())
            received += *bytes;
        constexpr std::size_t headBytes = 12;
        while (received.size() >= headBytes) {
            std::uint32_t length = 0;
            std::memcpy(&length, received.data() + 8, sizeof length);
            const std::size_t whole = headBytes + boost::endian::big_to_native(length);
            if (received.size() < whole)
                break;
            std::string reason;
            EXPECT_TRUE(
                Deserialize(taken.emplace_back(), received.substr(headBytes, whole - headBytes), reason, true, true))
                << reason;
            received.erase(0, whole);
        }
        return taken;
    }

    /// The server has read all that it has sent, or has closed the connection.
    bool readWhole(const std::vector<ServerEnd>& ends)
    {
        if (closed())
            return true;
        int unacknowledged = 0;
        ::ioctl(client.descriptor(), SIOCOUTQ, &unacknowledged);
        const auto end = std::ranges::find(ends, address, &ServerEnd::client);
        return unacknowledged == 0 && end != ends.end() && end->unread == 0;
    }

    TlsClient client;
    std::string address;
    bool open = false;

private:
    std::string received;       ///< Of a reply that has not come whole
    std::vector<CDbwire> taken; ///< Those that have
};

class ChurnThroughTheServer : public HostileClient, public testing::WithParamInterface<Churn> {};

INSTANTIATE_TEST_SUITE_P(, ChurnThroughTheServer,
                         testing::Values(
                             // Their systems take a few KB of the reply, and the server's holds the rest, unsent.
                             Churn{"WindowsClosed", 64 << 10, 4096},
                             // Their systems take the whole reply, and then the busy answer.
                             Churn{"RepliesTaken", 64 << 10, 1 << 20}),
                         [](const auto& info) { return info.param.name; });

} // namespace

TEST_P(ChurnThroughTheServer, HoldsNoMoreSocketsDescriptorsOrMemoryThanTheLimitAndTheNewcomersThatItLetsIn)
{
    constexpr int limit = 8;
    constexpr int atOnce = 6;
    // The first four take the server's heap to what the churn needs of it; over the next four, whatever stayed of the
    // connections that gave way would show.
    constexpr int warmingUp = 4, rounds = 8;
    const ServerProcess server{{.dbFile = file, .network = {.connection_limit = limit}}};
    const int port = server.clientSettings().port;
    const pid_t process = server.id();

    // Two known addresses keep statements of 2 s going, one of them waiting while the other runs.
    std::string statement;
    {
        TlsClient measuring{port, {}, "127.0.0.250"};
        ASSERT_TRUE(measuring.handshake());
        statement = statementOf(measuring, 2s);
    }
    std::list<KeepsTheDatabaseBusy> busy;
    for (const char* from : {"127.0.0.2", "127.0.0.3"})
        busy.emplace_back(port, from, statement);
    ASSERT_TRUE(eventually(
        [&] { return std::ranges::all_of(busy, [](const KeepsTheDatabaseBusy& one) { return one.answered > 0; }); }));

    // A school's computer at work throughout, of an address of its own. As the client program does, it connects again
    // where its connection was closed between its requests to let a newcomer in, and as its user does, it asks again
    // where it was told that the server is busy: its request, the last to come, gives way to a busy address that comes
    // back (give-way rule 7), and that one's to it. That ends as the statement under way does, within the limit: then
    // its address, which has used next to nothing, goes before theirs (turn rule 2), and a request that runs keeps its
    // place. Refused, it connects again at the program's next check of its connection, a second later.
    std::optional<TlsClient> honest;
    constexpr auto reconnectInterval = 1s;
    const auto askHonestly = [&] {
        const auto start = Clock::now();
        int tries = 0;
        std::string last;
        while (Clock::now() - start < CDatabase::defaultStatementTimeLimit + reconnectInterval + ownTime) {
            ++tries;
            if (!honest && !honest.emplace(port).handshake()) {
                honest.reset();
                last = "no handshake";
                std::this_thread::sleep_for(reconnectInterval);
                continue;
            }
            const auto reply = honest->query("SELECT 1 AS one");
            if (reply && reply->rows == Rows{{{"one", "1"}}})
                return testing::AssertionSuccess();
            if (reply && reply->error != serverBusyText)
                return testing::AssertionFailure() << reply->error;
            last = reply ? reply->error : "closed";
            honest.reset();
        }
        return testing::AssertionFailure() << "not answered in " << tries << " tries, the last: " << last;
    };
    ASSERT_TRUE(askHonestly());
    // The database, its engine, the listener, the event loop: all but the connections' sockets.
    const std::size_t ownDescriptors = openDescriptors(process) - heldOn(serverEndsOn(port)).established;

    // What the server holds at its most, sampled throughout.
    std::mutex mostMutex;
    Held most;
    std::size_t mostDescriptors = 0;
    const auto sample = [&] {
        const Held held = heldOn(serverEndsOn(port));
        const std::size_t descriptors = openDescriptors(process);
        const std::lock_guard lock{mostMutex};
        most.established = std::max(most.established, held.established);
        most.inAll = std::max(most.inAll, held.inAll);
        mostDescriptors = std::max(mostDescriptors, descriptors);
    };
    std::jthread sampler{[&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            sample();
            std::this_thread::sleep_for(1ms);
        }
    }};

    const std::string asked =
        TlsClient::framedQuery("SELECT hex(randomblob(" + std::to_string(GetParam().replyBytes) + ")) AS text");
    const std::string waiting = TlsClient::framedQuery("SELECT 1");
    const auto allOf = [port](std::vector<Churner*>& churners, const auto& condition) {
        return eventually([&] {
            const auto ends = serverEndsOn(port);
            return std::ranges::all_of(churners, [&](Churner* churner) { return condition(*churner, ends); });
        });
    };
    std::list<Churner> churners; // whose clients never close their ends
    double warmMegabytes = 0;
    for (int round = 0; round < rounds; ++round) {
        // They connect at once. The server, full, makes room for each as it takes it up, or refuses it.
        std::vector<Churner*> fresh;
        for (int count = 0; count < atOnce; ++count) {
            const std::string from = "127.0.1." + std::to_string(1 + round * atOnce + count);
            fresh.push_back(&churners.emplace_back(port, from, GetParam().receiveBuffer));
        }
        for (Churner* churner : fresh)
            if (churner->handshake())
                churner->client.send(asked);
        // Their requests wait for the statement under way.
        ASSERT_TRUE(allOf(fresh, [](Churner& churner, const auto& ends) { return churner.readWhole(ends); })) << round;
        // It is answered as the churn goes on, as beside clients that take their replies.
        EXPECT_TRUE(askHonestly()) << round;
        // Once all their replies have begun, the next statement runs, and their requests for next to nothing wait for
        // it: the server reads one only once the reply before it is in the system's hands.
        ASSERT_TRUE(allOf(fresh, [](Churner& churner, const auto&) { return churner.closed() || churner.answered(); }))
            << round;
        for (Churner* churner : fresh)
            if (!churner->closed())
                churner->client.send(waiting);
        ASSERT_TRUE(allOf(fresh, [](Churner& churner, const auto& ends) { return churner.readWhole(ends); })) << round;
        if (round == warmingUp - 1)
            warmMegabytes = residentMegabytesWithChildren(process);
    }
    const double grownMegabytes = residentMegabytesWithChildren(process) - warmMegabytes;
    sampler.request_stop();
    sampler.join();
    sample();

    std::size_t stayed = 0;
    const auto figures = [&] {
        std::ostringstream text;
        text << "at most " << most.established << " connections, " << most.inAll << " held in all, " << mostDescriptors
             << " descriptors, " << ownDescriptors << " of them the server's own; " << grownMegabytes << " MiB grown; "
             << stayed << " of the earlier rounds' churners open, answered";
        return text.str();
    };
    // A churner whose connection gave way, or that the server ended, has closed, leaving nothing behind. Not each of
    // the earlier rounds' gives way, though: a later newcomer whose request has come gives way before one whose
    // request came earlier (give-way rule 7), as it does where the server takes a round's newcomers up more slowly
    // than they ask, and one whose reply is under way keeps its place (rule 8). Such a one's requests run, and it
    // waits for its next, as any connection may while no newcomer needs its place: the log names it nowhere, and both
    // its requests have been answered, neither busy.
    const auto endedByTheServer = [&](const Churner& churner) {
        const std::string ip = churner.address.substr(0, churner.address.find(':'));
        return std::ranges::any_of(server.log(), [&](const std::string& event) {
            return event.find(" of " + ip + ", which") != std::string::npos ||
                   event.starts_with(churner.address + " disconnected");
        });
    };
    for (Churner& churner : std::views::take(churners, (rounds - 1) * atOnce)) {
        EXPECT_TRUE(eventually([&] {
            if (churner.closed())
                return true;
            const auto& replies = churner.replies();
            return replies.size() == 2 && replies[0].success && replies[1].rows == Rows{{{"1", "1"}}} &&
                   !endedByTheServer(churner);
        })) << churner.address
            << ": " << figures();
        stayed += !churner.closed();
    }
    // A socket counts toward the limit until its end, and one that gives way ends at once: only the newcomers let in
    // while those ends come may be more, and one that comes back meanwhile, the honest client or a busy one.
    EXPECT_LE(most.established, static_cast<std::size_t>(limit + atOnce + 1)) << figures();
    // Nor does the system go on offering a client what it did not take once the server has closed the socket: one
    // just closed counts only until its client acknowledges its last bytes, which it does at once.
    EXPECT_LE(most.inAll, static_cast<std::size_t>(limit + atOnce + 1)) << figures();
    // Beside its own files and those sockets, the acceptor holds one as it takes it up, before it lets it in.
    EXPECT_LE(mostDescriptors, ownDescriptors + limit + atOnce + 1 + 1) << figures();
    // From round to round, as beside clients that take their replies: a connection that stayed would hold about
    // 100 KB, its secure layer and its buffers, and the twenty of four rounds would show.
    if (memoryIsOurs()) {
        EXPECT_LT(grownMegabytes, 1) << figures();
    }
}
