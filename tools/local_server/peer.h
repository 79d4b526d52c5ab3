#pragma once

#include "Dbwire/messages.h"
#include "Trelna/core/connection.h"
#include "platform/tovnet/tcp_client.h"

/// Another client of the server, beside this process's own connection. A network failure throws std::runtime_error.
class Peer {
public:
    explicit Peer(const ConnectionSettings& settings);

    std::string send(const std::string& message);
    CDbwire query(const CSQL& request, sqlMode mode = sqlMode::query);
    /// As one transaction.
    CDbwire runList(const CSQLList& request);
    /// A blob's value read or written.
    CDbwire exchangeBlob(sqlMode mode, const CDbwire& request);
    CUpdate exchangeUpdate(const std::string& version);

private:
    libtov::tovnet::tcp::client client;
    int wait;
};
