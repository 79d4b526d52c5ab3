/*
 * Wraps the system's IPv4 socket calls: opening, binding and tuning descriptors, and turning
 * addresses to and from text. Failed system calls leave their reason in errno, so errnoText has to
 * run before another call overwrites it.
 */
#include "platform/tovnet/internal/sockets.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>

namespace libtov::tovnet {

FileDescriptor openSocket(int type)
{
    // The flag goes in with the call itself, so no fork can slip in between opening and marking.
    // `type` may carry further flags, such as SOCK_NONBLOCK.
    return FileDescriptor{::socket(AF_INET, type | SOCK_CLOEXEC, 0)};
}

bool bindReusably(int socket, const sockaddr_in& address)
{
    sockaddr_in local = address;
    // The option comes before the bind, which is when the system looks at it.
    return setOption(socket, SOL_SOCKET, SO_REUSEADDR, 1) && ::bind(socket, generic(local), sizeof local) == 0;
}

void tuneConnection(int socket)
{
    constexpr int secondsBeforeProbes = 15;
    constexpr int secondsBetweenProbes = 5;
    constexpr int millisecondsUnanswered = 30'000;

    setOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
    setOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    setOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, secondsBeforeProbes);
    setOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, secondsBetweenProbes);
    // Unlike a count of probes, this also covers a peer that vanishes while data is on its way.
    setOption(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, millisecondsUnanswered);
}

void resetOnClose(int socket)
{
    setOption(socket, SOL_SOCKET, SO_LINGER, linger{.l_onoff = 1, .l_linger = 0});
}

std::optional<in_addr> parseIp(const std::string& text)
{
    in_addr ip{};
    return inet_pton(AF_INET, text.c_str(), &ip) == 1 ? std::optional{ip} : std::nullopt;
}

std::string ipText(in_addr ip)
{
    char text[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &ip, text, sizeof text);
}

sockaddr_in socketAddress(in_addr ip, std::uint16_t port)
{
    // `ip` is already in network order; only the port is given in the host's.
    return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = ip};
}

std::string errnoText()
{
    return std::generic_category().message(errno);
}

} // namespace libtov::tovnet
