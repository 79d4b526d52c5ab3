/*
 * Sends short texts to a multicast group and receives one datagram at a time from it, over the
 * host's IPv4 interfaces. The receiver has no thread: run opens and joins a socket, and each later
 * call to running or get polls it through collect. The socket closes with the first datagram or at
 * the deadline, while the datagram stays until get hands it out.
 */
#include "platform/tovnet/multicast.h"

#include "platform/system/failure.h"
#include "platform/tovnet/host.h"
#include "platform/tovnet/internal/sockets.h"

#include <algorithm>

namespace libtov::tovnet::udp::multicast {
namespace {

constexpr std::size_t longestDatagram = 65'535;

/// Left to itself the system would use only the interface of the default route, which a school's network may lack.
std::vector<in_addr> allInterfaces()
{
    std::vector<std::string> ips;
    tcp::get_host_ips(ips);
    std::vector<in_addr> interfaces;
    for (const auto& ip : ips)
        interfaces.push_back(parseIp(ip).value());
    return interfaces;
}

bool parseGroup(const std::string& group, std::uint16_t port, sockaddr_in& address, std::string& error)
{
    const auto ip = parseIp(group);
    if (!ip || !IN_MULTICAST(ntohl(ip->s_addr)))
        return fail(error, "Not a multicast group: " + group);
    address = socketAddress(*ip, port);
    return true;
}

} // namespace

bool sender::send(const std::string& text, int count, int timeout_ms, std::string& error) const
{
    sockaddr_in target{};
    if (!parseGroup(group, port, target, error))
        return false;
    const FileDescriptor socket = openSocket(SOCK_DGRAM);
    const int wait = std::max(timeout_ms, 1); // To the system, 0 means for ever.
    // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs. The limit applies to
    // each sendto, not to the whole loop.
    if (!socket || !setOption(socket.get(), SOL_SOCKET, SO_SNDTIMEO, timeval{wait / 1000, wait % 1000 * 1000}))
        return fail(error, "Cannot send to " + group + ": " + errnoText());

    bool sent = false;
    std::string reason = "there is no network";
    // One copy sent on one interface is enough for success; otherwise the last failure is
    // reported.
    for (const in_addr interface : allInterfaces()) {
        for (int copy = 0; copy < count; ++copy) {
            if (setOption(socket.get(), IPPROTO_IP, IP_MULTICAST_IF, interface) &&
                ::sendto(socket.get(), text.data(), text.size(), 0, generic(target), sizeof target) >= 0)
                sent = true;
            else
                reason = errnoText();
        }
    }
    return sent || fail(error, "Cannot send to " + group + ": " + reason);
}

bool receiver::run(int timeout_ms, std::string& error)
{
    // running goes first, for it may fetch a datagram. While one is unclaimed or the socket still
    // listens, nothing restarts and the old deadline stands.
    if (running() || datagram)
        return true;
    sockaddr_in address{};
    if (!parseGroup(group, port, address, error))
        return false;
    const auto chosen = parseIp(listenAddress);
    if (!chosen)
        return fail(error, "Not an IPv4 address: " + listenAddress);

    // Bound to the group's address, the socket hears nothing else that is sent to the port.
    FileDescriptor listener = openSocket(SOCK_DGRAM | SOCK_NONBLOCK);
    if (!listener || !bindReusably(listener.get(), address))
        return fail(error, "Cannot listen to " + group + ": " + errnoText());
    bool joined = false;
    // Joins on each interface, since |= does not stop at the first success.
    for (const in_addr interface : chosen->s_addr == INADDR_ANY ? allInterfaces() : std::vector{*chosen})
        joined |= setOption(listener.get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, ip_mreq{address.sin_addr, interface});
    if (!joined)
        return fail(error, "Cannot join " + group + " on any network");

    // Stored only once joined, so a failed run leaves no socket behind.
    socket = std::move(listener);
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds{timeout_ms};
    return true;
}

bool receiver::running()
{
    collect();
    return static_cast<bool>(socket);
}

bool receiver::get(std::string& text, std::string& error)
{
    collect();
    if (!datagram)
        return fail(error, "Nothing has been received");
    // Emptied as it is taken, so a datagram is handed out once and run can listen again.
    text = *std::exchange(datagram, std::nullopt);
    return true;
}

/// The system does the listening and keeps what arrives, so no thread is needed.
void receiver::collect()
{
    if (!socket)
        return;
    std::string buffer(longestDatagram, '\0');
    // An empty datagram, of size 0, counts as received; -1 mostly means that nothing has come yet.
    if (const auto size = ::recv(socket.get(), buffer.data(), buffer.size(), 0); size >= 0)
        datagram = buffer.substr(0, size);
    // Checked after the read, so a datagram already waiting is kept even when the first poll comes
    // after the deadline.
    if (datagram || std::chrono::steady_clock::now() >= deadline)
        socket.close();
}

} // namespace libtov::tovnet::udp::multicast
