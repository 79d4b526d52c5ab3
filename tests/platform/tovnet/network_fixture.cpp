/*
 * Runs a scripted server inside the test program, plain or TLS, and reaches it through the
 * library's client or through a bare socket that can break the protocol. A request enters at
 * onReceive, which answers it through the script at once or, for "wait", leaves its reply to a
 * turn of the script's engine. The server's threads and the test share that script, so its counts
 * are atomic and a mutex guards its event log. Start the server before asking for client
 * parameters, which read its port and transport.
 */
#include "network_fixture.h"

#include "platform/system/text.h"
#include "platform/tovnet/certificates.h"
#include "support/scratch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <thread>

namespace {

template <class Base>
class ScriptedServer : public Base {
public:
    explicit ScriptedServer(Script& script) : script{script} {}
    // Stops here, while the overrides below still exist: a call from a server thread after this
    // destructor would no longer reach them.
    ~ScriptedServer() override { this->stop(); }

private:
    void log(const std::string&, const std::string& event) override { script.record(event); }

    void onReceive(const std::string& address, std::string data, tcp::server::pending_reply reply) override
    {
        if (data == "wait")
            return script.wait(reply);
        reply.send(script.answer(*this, address, data));
    }

    std::string onBusy(const std::string&, const std::string& data) override { return "busy: " + data; }

    // Not owned: NetworkTest declares its script before its server, so the server is destroyed
    // first.
    Script& script;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(, EitherTransport, testing::Bool(), [](auto& info) { return info.param ? "Tls" : "Plain"; });

RawClient::RawClient(std::uint16_t port, const char* from, int receiveBuffer)
    : socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)}
{
    // The buffer's size must be set before connecting, since TCP settles its window scaling in the
    // handshake.
    if (receiveBuffer > 0) {
        EXPECT_EQ(::setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer), 0);
    }
    // Port 0 lets the system choose one, so that clients from the same address do not clash.
    sockaddr_in own{AF_INET, 0, {}};
    inet_pton(AF_INET, from, &own.sin_addr);
    EXPECT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&own), sizeof own), 0);
    const sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
    EXPECT_EQ(::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
}

void RawClient::send(const std::string& bytes)
{
    // Without MSG_NOSIGNAL, writing to a connection that the server has closed could end the whole
    // test program with SIGPIPE.
    EXPECT_EQ(::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), std::ssize(bytes));
}

bool RawClient::sendIfOpen(const std::string& bytes)
{
    return ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == std::ssize(bytes);
}

void RawClient::stopSending()
{
    ::shutdown(socket.get(), SHUT_WR);
}

std::string RawClient::receive(std::size_t count)
{
    std::string bytes;
    // Reading one byte at a time takes nothing past the count, so the next call starts at the
    // following reply. An end or a reset stops it alike.
    for (char byte; bytes.size() < count && ::recv(socket.get(), &byte, 1, 0) == 1;)
        bytes += byte;
    return bytes;
}

std::string RawClient::received()
{
    std::string bytes;
    char piece[4096];
    for (ssize_t count; (count = ::recv(socket.get(), piece, sizeof piece, MSG_DONTWAIT)) > 0;)
        bytes.append(piece, static_cast<std::size_t>(count));
    return bytes;
}

bool RawClient::closed() const
{
    // POLLHUP and POLLERR are reported unasked. Bytes not yet read do not hide the close.
    pollfd state{.fd = socket.get(), .events = POLLRDHUP};
    return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

std::string RawClient::address() const
{
    sockaddr_in own{};
    socklen_t size = sizeof own;
    EXPECT_EQ(::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&own), &size), 0);
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &own.sin_addr, ip, sizeof ip);
    return std::string{ip} + ':' + std::to_string(ntohs(own.sin_port));
}

std::string header(std::uint32_t identification, std::uint32_t number, std::uint32_t length)
{
    // Three fields in network order make 12 bytes: number 7 and length 3 end in 0 0 0 7 0 0 0 3.
    // The explicit size keeps those zeros in the string.
    const std::uint32_t fields[]{htonl(identification), htonl(number), htonl(length)};
    return {reinterpret_cast<const char*>(fields), sizeof fields};
}

std::string Script::answer(tcp::server& server, const std::string& address, const std::string& data)
{
    if (data == "throw")
        throw std::runtime_error{"on purpose"};
    if (data == "hold") {
        // Raised before the wait, so that a test can tell when a handler is occupied; nothing here
        // lowers it again.
        ++held;
        eventually([&] { return released.load(); });
    }
    ++answered;
    if (data == "who") {
        // An address that is not listed falls through to the echo, "who".
        std::vector<tcp::server::client_info> clients;
        server.get_client_info(clients);
        for (const auto& client : clients)
            if (client.address == address)
                return address;
    }
    return data;
}

void Script::wait(const tcp::server::pending_reply& reply)
{
    // Holds its own copy of the reply, as the turn may come after this method has returned.
    const auto turn = [this, reply](bool held) {
        if (!held)
            return reply.give_way();
        // The place goes back before the reply is made, so the next in line need not wait for a
        // handler to make this one.
        engine.giveBack(reply.claim().party);
        reply.resume([this] {
            ++made;
            return std::string{"waited"};
        });
        ++resumed;
    };
    // True means that the place was free and is now taken, so the turn is run here; otherwise the
    // engine keeps it for later.
    if (engine.ask(reply.claim(), turn))
        turn(true);
}

void Script::record(const std::string& event)
{
    const std::lock_guard lock{mutex};
    events += event + '\n';
}

bool Script::logged(const std::string& part)
{
    return eventually([&] { return loggedByNow(part); });
}

bool Script::loggedByNow(const std::string& part)
{
    // Locked afresh for each look, so that record can add events while logged waits.
    const std::lock_guard lock{mutex};
    return contains(events, part);
}

std::unique_ptr<tcp::server> NetworkTest::makeServer(bool tls)
{
    if (!tls)
        return std::make_unique<ScriptedServer<tcp::server_async>>(script);
    std::string error;
    EXPECT_TRUE(make_certificate_pair(scratchPath(L"keys"), error)) << error;
    return std::make_unique<ScriptedServer<tcp::server_async_ssl>>(script);
}

void NetworkTest::startServer(bool tls)
{
    encrypted = tls;
    server = makeServer(tls);
    std::string error;
    ASSERT_TRUE(server->start(serverParams(), error)) << error;
}

tcp::server::server_params NetworkTest::serverParams(std::uint16_t port)
{
    tcp::server::server_params params{port, identification, scratchPath(L"keys") / server_cert_file,
                                      scratchPath(L"keys") / server_key_file};
    params.address_connection_limit = 500; // The tests' clients all come from 127.0.0.1.
    return params;
}

tcp::client::client_params NetworkTest::clientParams() const
{
    return {"127.0.0.1", server->port(), patience, encrypted, scratchPath(L"keys") / ca_cert_file, identification};
}

std::string NetworkTest::connect(tcp::client& client, const tcp::client::client_params& params)
{
    std::string error;
    if (!client.connect(params, error))
        return error;
    // A successful start of connecting is not yet a connection: the outcome is known only after
    // this wait.
    client.wait_for_connection({});
    return client.connected(error) ? "" : error;
}

std::unique_ptr<tcp::client> NetworkTest::connectedClient() const
{
    auto client = std::make_unique<tcp::client>();
    EXPECT_EQ(connect(*client, clientParams()), "");
    return client;
}

std::string NetworkTest::ask(tcp::client& client, const std::string& request, int seconds,
                             const std::function<bool()>& busy)
{
    std::string reply, error;
    return client.send_data(request, reply, seconds, busy, error) ? reply : "failed: " + error;
}

std::vector<tcp::server::client_info> NetworkTest::clients() const
{
    std::vector<tcp::server::client_info> list;
    server->get_client_info(list);
    return list;
}
