#include "TrelnaSvr/core/network_server.h"

#include "Dbwire/broadcast.h"
#include "TrelnaSvr/core/engine_memory.h"
#include "TrelnaSvr/core/request_handler.h"
#include "platform/system/dates.h"
#include "platform/system/failure.h"
#include "platform/system/keep_alive.h"
#include "platform/system/stop_signals.h"
#include "platform/system/text.h"
#include "platform/tovnet/host.h"
#include "platform/tovnet/multicast.h"

namespace tcp = libtov::tovnet::tcp;

namespace {

/// Before anything uses the engine.
[[maybe_unused]] const bool engineMemoryBounded = boundEngineMemory(engineMemoryBound);

/// Between the steps of the server's long waits, above all the engine's first open of the file, which the window waits
/// for: a signal to end ends them too, without waiting for the window to hear of it.
bool serverKeepAlive()
{
    return keepAlive() && !StopSignals::received();
}

/// The network layer waits for the requests under way, and a statement need never end by itself.
void stopServing(tcp::server& server, CServerState& state)
{
    if (server.running())
        state.database->abortLongStatements();
    server.stop();
}

/// Ties one of the network layer's servers to the state.
template <class Base>
class ServerOfState final : public Base {
public:
    explicit ServerOfState(CServerState& state) : state{state} {}
    ~ServerOfState() override { stopServing(*this, state); }

private:
    void log(const std::string& time, const std::string& event) override
    {
        const std::lock_guard lock{state.stateLock};
        state.activityLog.push_back({toWide(time), toWide(event)});
    }

    void onReceive(const std::string& address, std::string data, tcp::server::pending_reply reply) override
    {
        handleRequest(std::move(data), address, state, std::move(reply));
    }

    std::string onBusy(const std::string&, const std::string& data) override { return busyReply(data); }

    std::string onStopping(const std::string&, const std::string& data) override { return stoppingReply(data); }

    CServerState& state;
};

using CServerAsync = ServerOfState<tcp::server_async>;
using CServerAsyncSSL = ServerOfState<tcp::server_async_ssl>;

} // namespace

bool startServer(CServerState& state, bool useSsl, tcp::server::server_params params, std::string& error)
{
    stopServer(state);

    bool opened = false;
    auto database = CDatabase::Open(state.dbFile, state.dbPassword, serverKeepAlive, opened, error);
    if (!opened)
        return fail(error, "Error opening database: " + error);
    database->limitStatementTime(state.statementTimeLimit);
    {
        const std::lock_guard lock{state.stateLock};
        // Short enough for the log's column: checks or defaults that Trelna never makes.
        for (const std::string& table : database->restoredTables())
            state.activityLog.push_back(
                {logTimeStampText(), L"Table " + toWide(table) + L": extra rules removed, all rows kept"});
        // Clients are told why as they use it.
        for (const UnusableTable& table : database->unusableTables())
            state.activityLog.push_back({logTimeStampText(), L"Table " + toWide(readableTableName(table)) +
                                                                 L": kept as it was, cannot be used"});
    }
    state.database = std::move(database);

    if (useSsl)
        state.server = std::make_unique<CServerAsyncSSL>(state);
    else
        state.server = std::make_unique<CServerAsync>(state);
    params.identification = identificationNumber;
    params.turn_order = state.database->turnOrder(); // so that a handler is charged its engine's time
    if (state.server->start(params, error))
        return true;
    stopServer(state);
    return false;
}

void stopServer(CServerState& state)
{
    if (state.server)
        stopServing(*state.server, state);
    state.database.reset();
    const std::lock_guard lock{state.stateLock};
    state.sessions.clear();
}

bool isServerRunning(const CServerState& state)
{
    return state.server && state.server->running();
}

void announceServer(const CServerState& state)
{
    if (!isServerRunning(state))
        return;
    CBroadcast broadcast;
    tcp::get_host_ips(broadcast.hostAddresses);
    if (std::string text, error; encodeBroadcast(broadcast, text, error))
        libtov::tovnet::udp::multicast::sender{discoveryPort, discoveryGroup}.send(text, 1, 10, error);
}
