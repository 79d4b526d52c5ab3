#pragma once

#include "TrelnaSvr/core/database.h"
#include "platform/tovnet/tcp_server.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

/// What the server's window and its network threads share.
struct CServerState {
    struct clientSession {
        std::string userName;
        std::string machineId;
        std::string clientVersion; ///< As the client reported it in its update exchange.
    };

    struct logEntry {
        std::wstring time;
        std::wstring event;
    };

    std::filesystem::path dbFile;
    std::wstring dbPassword;
    std::chrono::milliseconds statementTimeLimit = CDatabase::defaultStatementTimeLimit;
    std::filesystem::path updateDistributionFolder;

    /// Guards the sessions and the activity log. It is never held while a statement runs or a message is serialized.
    std::mutex stateLock;
    std::map<std::string, clientSession> sessions; ///< By the client's address text.
    std::vector<logEntry> activityLog;

    std::unique_ptr<CDatabase> database; ///< Open whenever the network server runs.

    /// The last member, so that its threads end before anything they use.
    std::unique_ptr<libtov::tovnet::tcp::server> server;
};
