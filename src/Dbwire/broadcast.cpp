#include "Dbwire/broadcast.h"

#include "Dbwire/envelope.h"

template <class Archive>
void serialize(Archive& archive, CBroadcast& broadcast)
{
    archive(broadcast.hostAddresses, broadcast.reserved);
}

namespace {

/// Anyone on the network can send a datagram, and every client that listens expands it.
constexpr Layers broadcastLayers{.limit = 64 * 1024};

} // namespace

bool encodeBroadcast(const CBroadcast& broadcast, std::string& text, std::string& error)
{
    return pack(broadcast, text, error, broadcastLayers);
}

bool decodeBroadcast(CBroadcast& broadcast, const std::string& text, std::string& error)
{
    return unpack(broadcast, text, error, broadcastLayers);
}
