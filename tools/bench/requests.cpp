// What a request costs: against the bare network, with the size of its result, and in the server's memory.

#include "Trelna/core/executor.h"
#include "bare_echo.h"
#include "local_server/peer.h"
#include "local_server/server_process.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "processes/processes.h"

#include <csignal>
#include <list>
#include <thread>

namespace {

// A failed statement ends the measurement through require, so no timing is taken of an error.
Rows run(const std::string& sql)
{
    Rows rows;
    std::string error;
    require(executeSql(rows, error, sql), error);
    return rows;
}

// One run is weighed first, to give the echo a load of the same size. An echo carries its bytes
// there and back, hence the half: 300 bytes out and 700 in make an exchange of 500.
double requestAgainstEcho(const std::string& sql)
{
    const auto before = connectionTraffic();
    run(sql);
    const auto after = connectionTraffic();
    BareEcho echo{(after.in - before.in + after.out - before.out) / 2};
    return medianRatio(
        3001, [&] { run(sql); }, [&] { echo.exchange(); });
}

double serverMemoryUnderLoad(const ServerProcess& server, const std::string& sql)
{
    // A list leaves its elements where they are, so the references that the threads hold stay
    // good. It is declared before the threads, which are therefore stopped and joined before the
    // peers go.
    std::list<Peer> peers;
    // These and main's own connection make 101, within the limit of 128 that main sets.
    for (int count = 0; count < 100; ++count)
        peers.emplace_back(server.clientSettings());

    std::vector<std::jthread> clients;
    for (Peer& peer : peers)
        clients.emplace_back([&](std::stop_token stop) {
            while (!stop.stop_requested())
                require(peer.query({sql}).success, L"A query failed");
        });
    // The highest of 20 samples, 100 ms apart, taken over two seconds while the clients keep
    // asking.
    double most = 0;
    for (int sample = 0; sample < 20; ++sample) {
        std::this_thread::sleep_for(std::chrono::milliseconds{100});
        most = std::max(most, residentMegabytesWithChildren(server.id()));
    }
    return most;
}

/// After results that the server refused as too large, once it has had time to settle.
double serverMemoryAfterLargeResults(const ServerProcess& server)
{
    // Eight clients at once each ask for an endless table of rows 1000 characters wide, which can
    // end only by being refused.
    std::vector<std::jthread> clients;
    for (int count = 0; count < 8; ++count)
        clients.emplace_back([&] {
            const CDbwire reply = Peer{server.clientSettings()}.query(
                {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT printf('%1000d', i) FROM n"});
            require(reply.error == "The result is too large", L"A large result was not refused");
        });
    // Destroying the threads joins them, so the minute starts when the last client has had its
    // reply.
    clients.clear();
    std::this_thread::sleep_for(std::chrono::minutes{1});
    return residentMegabytesWithChildren(server.id());
}

/// From killing the server's database engine to the next answer, which a new engine gives.
double engineRestartMilliseconds(const ServerProcess& server)
{
    // The same peer asks in all nine runs, so its connection has to outlast the engines.
    Peer peer{server.clientSettings()};
    return 1000 * medianSeconds(9, [&] {
               // Looked up again in each run, because the engine of the run before has been
               // killed.
               const std::vector<pid_t> engines = enginesOf(server.id());
               require(engines.size() == 1, L"The server has no engine, or several");
               require(signalOwn(engines.front(), SIGKILL), L"The engine could not be killed");
               // The signal does not wait for the process to end. Asking earlier could reach the
               // old engine.
               while (!hasEnded(engines.front()))
                   std::this_thread::yield();
               const CDbwire reply = peer.query({"SELECT 1"});
               require(reply.success, L"No new engine answered: " + toWide(reply.error));
           });
}

} // namespace

int main()
{
    // Both fork, before any thread starts.
    const ServerProcess refusing{{}};
    // A hundred clients of one address, as they would be of a hundred machines.
    const ServerProcess server{{.network = {.address_connection_limit = 128}}};
    std::string error;
    require(connectToServer(server.clientSettings(), error), error);
    run("CREATE TABLE Pupils(PupilID text primary key not null, Name text, Surname text, Email text, DOB text)");
    // 20000 rows, so that the whole table is ten times the 2000 rows it is compared with below.
    run("WITH RECURSIVE Numbers(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM Numbers WHERE n < 20000) "
        "INSERT INTO Pupils SELECT 'ST-' || n, hex(randomblob(4)), 'Dvořák', n || '@school.example', '05-Mar-2012' "
        "FROM Numbers");

    // The lookup is by primary key and finds one row, which keeps the engine's share small.
    report("request_vs_echo", requestAgainstEcho("SELECT * from Pupils WHERE PupilID = 'ST-77'"));
    // Not divided by ten: a cost in step with the rows gives a ratio of about 10.
    report("bulk_read_growth",
           medianRatio(
               9, [] { run("SELECT * from Pupils"); }, [] { run("SELECT * from Pupils LIMIT 2000"); }));
    report("server_rss_mb", serverMemoryUnderLoad(server, "SELECT * from Pupils LIMIT 40"));
    report("engine_restart_ms", engineRestartMilliseconds(server));
    // Uses the other server, which has served nothing so far, so the load above does not count in
    // its memory.
    report("server_rss_after_large_mb", serverMemoryAfterLargeResults(refusing));
    disconnectFromServer();
}
