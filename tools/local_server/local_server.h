#pragma once

#include "Trelna/core/connection.h"
#include "TrelnaSvr/core/server_state.h"
#include "platform/system/files.h"

/// The real server, over TLS and an encrypted file, inside this process: for tests, benchmarks and tools.
/// Whatever fails here throws std::runtime_error.
class LocalServer {
public:
    struct Options {
        std::wstring schoolName = L"Hillcrest Academy";
        std::wstring password = L"it's a long password";
        std::filesystem::path dbFile; ///< Created when missing. Without one, a temporary file.
        std::uint16_t port = 0;       ///< 0 picks a free one.
        std::chrono::milliseconds statementTimeLimit = CDatabase::defaultStatementTimeLimit;
        /// The connection limit and the receive budget; the rest is filled in.
        libtov::tovnet::tcp::server::server_params network{};
    };

    LocalServer() : LocalServer{Options{}} {}
    explicit LocalServer(const Options& options);

    /// Starts again after stop(), on the same port.
    void start();
    void stop();

    ConnectionSettings clientSettings() const;

    /// Points this process's one client connection at the server, with nobody signed in.
    void connectClient() const;

    /// Runs a statement on the database file as a program that holds its key would: past the network, the client's
    /// connection and what the server allows clients, so that a test can shape the file as an older version, a
    /// damaged disk or another program would leave it, and read it back.
    Rows sql(const std::string& statement);

    CServerState& state() { return serverState; }

private:
    TempFolder folder{L"LocalServer_"};
    libtov::tovnet::tcp::server::server_params params;
    CServerState serverState;
};

/// For a server on this machine, with time-outs that a busy machine does not reach.
ConnectionSettings localClientSettings(int port, const std::filesystem::path& caCertFile);

/// Throws the error text unless `succeeded`: `require(CTerm::insertTerm(term, error), error)`.
void require(bool succeeded, const std::string& error);
void require(bool succeeded, const std::wstring& error);
