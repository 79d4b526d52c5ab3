// The system's own header for TCP, for glibc's lacks the counts of bytes; the two must not meet.
#include "platform/tovnet/internal/wire_counts.h"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>

namespace libtov::tovnet {

std::optional<WireCounts> wireCounts(int socket)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_notsent_bytes) + sizeof info.tcpi_notsent_bytes)
        return std::nullopt;
    return WireCounts{.received = info.tcpi_bytes_received,
                      .acked = info.tcpi_bytes_acked,
                      .sinceReceived = std::chrono::milliseconds{info.tcpi_last_data_recv},
                      .sinceAcked = std::chrono::milliseconds{info.tcpi_last_ack_recv},
                      .unsent = info.tcpi_notsent_bytes,
                      .sinceSent = std::chrono::milliseconds{info.tcpi_last_data_sent}};
}

std::optional<std::uint64_t> readSoFar(int socket)
{
    // In this order, what comes in between counts as come after: no byte of the next message is missed.
    const auto counts = wireCounts(socket);
    int unread = 0;
    if (!counts || ::ioctl(socket, SIOCINQ, &unread) != 0)
        return std::nullopt;
    return counts->received - std::min<std::uint64_t>(counts->received, static_cast<std::uint64_t>(unread));
}

std::optional<std::uint64_t> ackedOnceAllHasGone(int socket)
{
    // What waits to be acknowledged and what has been are read one after the other, and hold together only while no
    // acknowledgement came in between. One that keeps coming makes the sum fall short by what it acknowledged.
    std::optional<std::uint64_t> total;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const auto before = wireCounts(socket);
        int waiting = 0;
        if (!before || ::ioctl(socket, SIOCOUTQ, &waiting) != 0)
            return std::nullopt;
        const auto after = wireCounts(socket);
        if (!after)
            return std::nullopt;
        total = before->acked + static_cast<std::uint64_t>(waiting);
        if (after->acked == before->acked)
            break;
    }
    return total;
}

bool holdsUntaken(int socket, std::chrono::milliseconds delay)
{
    int waiting = 0;
    const auto counts = wireCounts(socket);
    if (!counts || ::ioctl(socket, SIOCOUTQ, &waiting) != 0 || waiting == 0)
        return false;
    return counts->unsent > 0 || counts->sinceSent > delay;
}

} // namespace libtov::tovnet
