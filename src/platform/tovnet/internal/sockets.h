#pragma once

#include "platform/system/file_descriptor.h"

#include <netinet/in.h>

#include <optional>
#include <string>

namespace libtov::tovnet {

/// An IPv4 socket that child processes do not inherit. Asio's own sockets would be.
FileDescriptor openSocket(int type);

template <class Value>
bool setOption(int socket, int level, int option, const Value& value)
{
    return ::setsockopt(socket, level, option, &value, sizeof value) == 0;
}

/// Lets a TCP port be taken again at once, and a multicast port be shared.
bool bindReusably(int socket, const sockaddr_in& address);

/// Sends without delay, and gives up on a peer that has vanished after about half a minute.
void tuneConnection(int socket);

/// Once it is closed, the system resets the connection and drops what it still holds to send, rather than go on
/// offering that to the other side, which may keep its window closed, for as long as it gives a vanished peer.
void resetOnClose(int socket);

std::optional<in_addr> parseIp(const std::string& text);
std::string ipText(in_addr ip);
sockaddr_in socketAddress(in_addr ip, std::uint16_t port);

inline sockaddr* generic(sockaddr_in& address)
{
    return reinterpret_cast<sockaddr*>(&address);
}

/// The system's message for the call that has just failed.
std::string errnoText();

} // namespace libtov::tovnet
