#pragma once

#include "platform/tovnet/traffic.h"

#include <functional>
#include <memory>

namespace libtov::tovnet {
class TrafficCounter;
}

namespace libtov::tovnet::tcp {

/// One connection to a server, with one request under way at a time.
///
/// The client works only during its own calls, on the caller's thread, and is for one thread at a time. A `busy`
/// function may call anything here and may even destroy the client; only a second send_data is refused.
class client {
public:
    struct client_params {
        std::string address; ///< An IPv4 address or a host name.
        std::uint16_t port = 0;
        int timeout_seconds = 10;
        bool use_ssl = true;
        std::string ca_cert_path;         ///< The only authority that a TLS connection trusts.
        std::uint32_t identification = 0; ///< Must equal the server's.
        /// Called as soon as a request is out, before the wait for its reply. It must not use this client.
        std::function<void()> request_sent;
    };

    client();
    client(const client&) = delete;
    client& operator=(const client&) = delete;
    ~client();

    /// Ends any earlier connection, starts an attempt and returns at once. Follow it with wait_for_connection, or
    /// ask `connecting` until that is false.
    bool connect(const client_params& params, std::string& error);

    bool connecting();

    /// Sleeps until the attempt has ended either way, calling `busy` (which may be empty) about every 10 ms.
    void wait_for_connection(const std::function<bool()>& busy);

    /// Notices a connection that the server has closed, and gives the reason why none stands.
    bool connected(std::string& error);

    /// Whether a connection stands and is TLS with a verified certificate.
    bool encrypted();

    void disconnect();

    /// Sends one request and waits for its reply, calling `busy` as wait_for_connection does. After a time-out the
    /// connection stays and the late reply is dropped, unless the request itself could not be sent in time.
    bool send_data(const std::string& data, std::string& received, long timeout_seconds,
                   const std::function<bool()>& busy, std::string& error);

    /// Over all connections that this client has had.
    void traffic(network_traffic& traffic) const;

private:
    class Link;

    std::shared_ptr<TrafficCounter> counter;
    std::shared_ptr<Link> link;
};

} // namespace libtov::tovnet::tcp
