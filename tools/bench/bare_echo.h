#pragma once

#include <cstddef>
#include <memory>

/// Two blocking TLS sockets on loopback, one of which sends back what it gets: no framing, no queue, no database.
/// What the network alone costs, to measure a request against.
class BareEcho {
public:
    /// For messages of so many bytes.
    explicit BareEcho(std::size_t size);
    ~BareEcho();

    /// Sends one message and takes it back.
    void exchange();

private:
    class Sockets;

    std::unique_ptr<Sockets> sockets;
};
