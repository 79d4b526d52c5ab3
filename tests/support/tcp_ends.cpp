/*
 * Reads the system's table of IPv4 connections and turns each row with the wanted local port,
 * listeners aside, into numbers and a readable remote address.
 */
#include "support/tcp_ends.h"

#include <arpa/inet.h>

#include <fstream>
#include <sstream>
#include <string_view>

namespace {

/// "0100007F:C350" as "127.0.0.1:50000".
std::string addressOf(const std::string& hex)
{
    // The table prints the address's four bytes in network order as one number of this machine, so
    // it goes into in_addr unswapped.
    const in_addr ip{static_cast<in_addr_t>(std::stoul(hex.substr(0, 8), nullptr, 16))};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &ip, text, sizeof text);
    // The port follows eight digits and a colon, and needs no swap either: C350 is 50000.
    return std::string{text} + ":" + std::to_string(std::stoul(hex.substr(9), nullptr, 16));
}

} // namespace

std::vector<TcpEnd> tcpEnds(int port)
{
    std::vector<TcpEnd> ends;
    std::ifstream table{"/proc/self/net/tcp"};
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields{line};
        std::string slot, local, remote, state, queues, timer, retransmits, user, timeout;
        unsigned long inode = 0;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> user >> timeout >> inode;
        constexpr std::string_view listening = "0A", established = "01";
        if (std::stoi(local.substr(9), nullptr, 16) != port || state == listening)
            continue;
        // The field is "toSend:unread" in hexadecimal: "00000005:00000010" gives 5 and 16.
        const auto colon = queues.find(':');
        ends.push_back({.remote = addressOf(remote),
                        .established = state == established,
                        .inode = inode,
                        .toSend = std::stoull(queues.substr(0, colon), nullptr, 16),
                        .unread = std::stoull(queues.substr(colon + 1), nullptr, 16)});
    }
    return ends;
}
