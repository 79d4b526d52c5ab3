#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One end of a TCP connection on a port of this machine, as the system's table of TCP connections shows it.
struct TcpEnd {
    std::string remote; ///< The other end, as "ip:port"
    bool established = false;
    unsigned long inode = 0;  ///< Of its socket; 0 once no descriptor holds it
    std::uint64_t toSend = 0; ///< Written and not yet acknowledged; the end of the connection counts as a byte
    std::uint64_t unread = 0; ///< Received, and not yet read
};

/// The ends of the connections on the local port, of this process's network, its listener left out. The table is read
/// in pieces, and may list one twice as it changes.
std::vector<TcpEnd> tcpEnds(int port);
