#pragma once

#include "platform/system/file_descriptor.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace libtov::tovnet::udp::multicast {

/// Sends datagrams to a group on every network that this machine is on, and no further.
class sender {
public:
    sender(std::uint16_t port, std::string group) : port{port}, group{std::move(group)} {}

    /// Sends the text `count` times, waiting at most the time-out for room to send. One network that takes it is
    /// a success.
    bool send(const std::string& text, int count, int timeout_ms, std::string& error) const;

private:
    std::uint16_t port;
    std::string group;
};

/// Listens for one datagram at a time and never blocks. Several receivers on one machine each get their own copy.
class receiver {
public:
    /// The listen address names the interface to listen on; "0.0.0.0" is all of them.
    receiver(std::uint16_t port, std::string group, std::string listen_address)
        : port{port}, group{std::move(group)}, listenAddress{std::move(listen_address)}
    {
    }

    /// Listens until a datagram comes or the time is up. Does nothing while running, or while a datagram waits
    /// for `get`.
    bool run(int timeout_ms, std::string& error);

    bool running();

    /// Hands over the datagram that came, once.
    bool get(std::string& text, std::string& error);

private:
    void collect();

    std::uint16_t port;
    std::string group;
    std::string listenAddress;
    FileDescriptor socket;
    std::chrono::steady_clock::time_point deadline;
    std::optional<std::string> datagram;
};

} // namespace libtov::tovnet::udp::multicast
