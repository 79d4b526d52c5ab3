/*
 * Hosts the server in the calling process, with its own certificates in a temporary folder. The
 * constructor settles the port, the file and the limits, creates the database if there is none,
 * and starts the server; `clientSettings` then describes it to clients. `sql` goes round the
 * network and opens the database file directly, with the server's own password.
 */
#include "local_server/local_server.h"

#include "TrelnaSvr/core/network_server.h"
#include "TrelnaSvr/core/new_database.h"
#include "platform/system/text.h"
#include "platform/tovnet/certificates.h"

#include <stdexcept>
#include <thread>

void require(bool succeeded, const std::string& error)
{
    if (!succeeded)
        throw std::runtime_error{error};
}

void require(bool succeeded, const std::wstring& error)
{
    require(succeeded, toNarrow(error));
}

ConnectionSettings localClientSettings(int port, const std::filesystem::path& caCertFile)
{
    return {.serverAddress = L"127.0.0.1",
            .port = port,
            .connectTimeOut = 60,
            .sendReceiveTimeOut = 120,
            .caCertFile = caCertFile,
            .machineId = "PC-01"};
}

LocalServer::LocalServer(const Options& options) : params{options.network}
{
    params.port = options.port;
    params.server_cert = folder.path() / libtov::tovnet::server_cert_file;
    params.server_cert_key = folder.path() / libtov::tovnet::server_key_file;
    serverState.dbFile = options.dbFile.empty() ? folder.file(L"school.tndb") : options.dbFile;
    serverState.dbPassword = options.password;
    serverState.statementTimeLimit = options.statementTimeLimit;
    serverState.updateDistributionFolder = folder.file(L"updates");

    std::string error;
    // An existing file is kept with its data, so a second server can be started over what an
    // earlier one left; the school's name then plays no part.
    if (!isRegularFile(serverState.dbFile))
        require(createDatabase(serverState.dbFile, options.password, options.schoolName, error), error);
    // Made before the start, as the parameters above already name these files.
    require(libtov::tovnet::make_certificate_pair(folder.path(), error), error);
    start();
}

void LocalServer::start()
{
    std::string error;
    require(startServer(serverState, true, params, error), error);
    // Port 0 asks the system for a free port. The one it gave is kept here, so that
    // `clientSettings` can name it and a start after `stop` takes it again.
    params.port = serverState.server->port();
}

void LocalServer::stop()
{
    stopServer(serverState);
}

ConnectionSettings LocalServer::clientSettings() const
{
    return localClientSettings(params.port, folder.path() / libtov::tovnet::ca_cert_file);
}

void LocalServer::connectClient() const
{
    // The process has one connection, so the earlier one is closed and its user cleared before the
    // new one opens.
    disconnectFromServer();
    setConnectionUser("");
    std::string error;
    require(connectToServer(clientSettings(), error), error);
}

Rows LocalServer::sql(const std::string& statement)
{
    require(serverState.database != nullptr, L"The server is stopped");
    bool opened = false;
    std::string error;
    const auto owner = CDatabase::Open(
        serverState.dbFile, serverState.dbPassword, [] { return true; }, opened, error, CDatabase::Statements::owners);
    require(opened, error);
    // As a tool would, it waits while the server writes; the server's statement may run up to its limit.
    Rows rows;
    // Only a locked database is tried again, every 50 ms for up to two minutes; another error
    // throws at once.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes{2};
    while (!owner->Query(statement, rows, error)) {
        require(error == "Database is locked" && std::chrono::steady_clock::now() < giveUp, error);
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
    }
    return rows;
}
