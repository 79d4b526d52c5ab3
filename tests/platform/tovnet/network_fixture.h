#pragma once

#include "platform/system/file_descriptor.h"
#include "platform/system/turns.h"
#include "platform/tovnet/tcp_client.h"
#include "platform/tovnet/tcp_server.h"
#include "support/eventually.h"

#include <gmock/gmock.h>

#include <atomic>
#include <mutex>

using namespace libtov::tovnet;

constexpr std::uint32_t identification = 0x54524C4E;

/// Seconds: longer than anything takes, on however busy a machine.
constexpr int patience = 120;

/// A connection that says whatever the test likes, from an address of the loopback network, as another machine would;
/// with a receive buffer, as one whose system takes little of what it is sent while it reads nothing.
class RawClient {
public:
    explicit RawClient(std::uint16_t port, const char* from = "127.0.0.1", int receiveBuffer = 0);
    void send(const std::string& bytes);
    /// False when the server has closed the connection first.
    bool sendIfOpen(const std::string& bytes);
    void stopSending();

    /// Fewer bytes if the server closes the connection first.
    std::string receive(std::size_t count = std::string::npos);
    /// What has come by now, without waiting.
    std::string received();
    /// Whether the server has closed or reset the connection, as the system tells without a read.
    bool closed() const;
    /// As the server calls it.
    std::string address() const;

private:
    FileDescriptor socket;
};

std::string header(std::uint32_t identification, std::uint32_t number, std::uint32_t length);

/// What the test server does: it echoes, but "hold" waits for `released`, "who" answers with the client's address if
/// that is listed, and "throw" throws. "wait" waits for a turn of the engine, as a request waits for a database,
/// holding no handler, and once it has had it its reply, "waited", is made on a handler.
struct Script {
    std::string answer(tcp::server& server, const std::string& address, const std::string& data);
    void wait(const tcp::server::pending_reply& reply);
    void record(const std::string& event);
    bool logged(const std::string& part);
    /// Without waiting.
    bool loggedByNow(const std::string& part);

    std::atomic<bool> released = false;
    std::atomic<int> held = 0;
    std::atomic<int> answered = 0;
    /// One place, which the test may take to keep those that wait waiting.
    Turns engine{1};
    std::atomic<int> resumed = 0; ///< Of those that waited: their replies have been asked for
    std::atomic<int> made = 0;
    std::mutex mutex;
    std::string events;
};

class NetworkTest : public testing::Test {
protected:
    ~NetworkTest() override { script.released = true; }

    std::unique_ptr<tcp::server> makeServer(bool tls);
    void startServer(bool tls);

    static tcp::server::server_params serverParams(std::uint16_t port = 0);
    tcp::client::client_params clientParams() const;

    /// The error text; empty once connected.
    static std::string connect(tcp::client& client, const tcp::client::client_params& params);
    std::unique_ptr<tcp::client> connectedClient() const;

    /// The reply, or "failed: " and the error text.
    static std::string ask(tcp::client& client, const std::string& request, int seconds = patience,
                           const std::function<bool()>& busy = {});

    std::vector<tcp::server::client_info> clients() const;

    Script script;
    bool encrypted = false;
    std::unique_ptr<tcp::server> server;
};

/// Runs with a plain and with a TLS server.
class EitherTransport : public NetworkTest, public testing::WithParamInterface<bool> {
    void SetUp() override { startServer(GetParam()); }
};
