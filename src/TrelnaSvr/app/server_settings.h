#pragma once

#include "Dbwire/broadcast.h"

#include <filesystem>
#include <string>

// What the server keeps between runs, for the current user.

struct DatabaseSettings {
    std::filesystem::path file; ///< Empty until the operator has created or opened one.
    std::wstring password;      ///< Stored encrypted.
};

struct NetworkSettings {
    int port = defaultServerPort;
    bool useSsl = true;
};

/// The values of the setting "Encryption".
inline const std::wstring sslEncryption = L"SSL";
inline const std::wstring noEncryption = L"None";

DatabaseSettings readDatabaseSettings();
bool saveDatabaseSettings(const DatabaseSettings& database, std::wstring& error);

NetworkSettings readNetworkSettings();
bool saveNetworkSettings(const NetworkSettings& network, std::wstring& error);

/// What one client may take of the server. Set by hand in the settings, where a value that is not a positive number
/// counts as missing.
struct ServerLimits {
    int statementSeconds = 10;   ///< "StatementTimeLimit": a statement that runs longer fails
    int connections = 500;       ///< "ConnectionLimit": beyond these a new connection is refused
    int addressConnections = 32; ///< "AddressConnectionLimit": as many from one IP address
    int receiveMegabytes = 512;  ///< "ReceiveBudget", in MiB: what all connections may be receiving at once
    int replyMegabytes = 512;    ///< "ReplyBudget", in MiB: what all replies may hold, being built or sent
    /// "AddressReceiveBudget" and "AddressReplyBudget", in MiB: what the connections of one IP address may hold of
    /// each. A quarter of it when missing.
    int addressReceiveMegabytes = receiveMegabytes / 4;
    int addressReplyMegabytes = replyMegabytes / 4;
};

ServerLimits readServerLimits();

constexpr int highestPort = 65535;

constexpr bool isValidPort(int port)
{
    return port >= 1 && port <= highestPort;
}

std::filesystem::path certificateFolder();
std::filesystem::path updateFolder();

/// Whether the server's certificate and key are there, and the authority's certificate for the clients.
bool hasCertificates();
