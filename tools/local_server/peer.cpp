/*
 * Talks to the server over a connection of its own, one request and one reply at a time. The typed
 * calls all go through `exchange`, which turns the request into text, marks it with its mode,
 * sends it and reads the reply back into its type; a failure at any step throws.
 */
#include "local_server/peer.h"

#include "local_server/local_server.h"

namespace {

// Never cuts a wait short, so `send` relies on the time-out given with it.
bool keepWaiting()
{
    return true;
}

template <class Reply, class Request>
Reply exchange(Peer& peer, sqlMode mode, const Request& request)
{
    // Update messages travel without the envelope, and the reply must be read the same way as the
    // request was written.
    const bool enveloped = mode != sqlMode::update;
    std::string text, error;
    require(Serialize(request, text, error, enveloped, enveloped), error);
    setMode(text, mode);
    Reply reply;
    require(Deserialize(reply, peer.send(text), error, enveloped, enveloped), error);
    return reply;
}

} // namespace

Peer::Peer(const ConnectionSettings& settings) : wait{settings.sendReceiveTimeOut}
{
    std::string error;
    require(client.connect(clientParamsOf(settings), error), error);
    client.wait_for_connection(keepWaiting);
    require(client.connected(error), error);
}

std::string Peer::send(const std::string& message)
{
    std::string reply, error;
    require(client.send_data(message, reply, wait, keepWaiting, error), error);
    return reply;
}

CDbwire Peer::query(const CSQL& request, sqlMode mode)
{
    return exchange<CDbwire>(*this, mode, request);
}

CDbwire Peer::runList(const CSQLList& request)
{
    return exchange<CDbwire>(*this, sqlMode::transaction, request);
}

CDbwire Peer::exchangeBlob(sqlMode mode, const CDbwire& request)
{
    return exchange<CDbwire>(*this, mode, request);
}

CUpdate Peer::exchangeUpdate(const std::string& version)
{
    return exchange<CUpdate>(*this, sqlMode::update, CUpdate{version});
}
