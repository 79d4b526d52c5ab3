#include "Dbwire/broadcast.h"

#include "Dbwire/envelope.h"

template <class Archive>
void serialize(Archive& archive, CBroadcast& broadcast)
{
    archive(broadcast.hostAddresses, broadcast.reserved);
}

bool encodeBroadcast(const CBroadcast& broadcast, std::string& text, std::string& error)
{
    return pack(broadcast, text, error);
}

bool decodeBroadcast(CBroadcast& broadcast, const std::string& text, std::string& error)
{
    return unpack(broadcast, text, error);
}
