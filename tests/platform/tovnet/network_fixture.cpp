#include "network_fixture.h"

#include "platform/system/text.h"
#include "platform/tovnet/certificates.h"
#include "support/scratch.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <thread>

namespace {

template <class Base>
class ScriptedServer : public Base {
public:
    explicit ScriptedServer(Script& script) : script{script} {}
    ~ScriptedServer() override { this->stop(); }

private:
    void log(const std::string&, const std::string& event) override { script.record(event); }

    void onReceive(const std::string& address, std::string data, tcp::server::pending_reply reply) override
    {
        reply.send(script.answer(*this, address, data));
    }

    std::string onBusy(const std::string&, const std::string& data) override { return "busy: " + data; }

    Script& script;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(, EitherTransport, testing::Bool(), [](auto& info) { return info.param ? "Tls" : "Plain"; });

RawClient::RawClient(std::uint16_t port, const char* from) : socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)}
{
    sockaddr_in own{AF_INET, 0, {}};
    inet_pton(AF_INET, from, &own.sin_addr);
    EXPECT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&own), sizeof own), 0);
    const sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
    EXPECT_EQ(::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
}

void RawClient::send(const std::string& bytes)
{
    EXPECT_EQ(::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), std::ssize(bytes));
}

void RawClient::stopSending()
{
    ::shutdown(socket.get(), SHUT_WR);
}

std::string RawClient::receive(std::size_t count)
{
    std::string bytes;
    for (char byte; bytes.size() < count && ::recv(socket.get(), &byte, 1, 0) == 1;)
        bytes += byte;
    return bytes;
}

std::string header(std::uint32_t identification, std::uint32_t number, std::uint32_t length)
{
    const std::uint32_t fields[]{htonl(identification), htonl(number), htonl(length)};
    return {reinterpret_cast<const char*>(fields), sizeof fields};
}

std::string Script::answer(tcp::server& server, const std::string& address, const std::string& data)
{
    if (data == "throw")
        throw std::runtime_error{"on purpose"};
    if (data == "hold") {
        ++held;
        eventually([&] { return released.load(); });
    }
    ++answered;
    if (data == "who") {
        std::vector<tcp::server::client_info> clients;
        server.get_client_info(clients);
        for (const auto& client : clients)
            if (client.address == address)
                return address;
    }
    return data;
}

void Script::record(const std::string& event)
{
    const std::lock_guard lock{mutex};
    events += event + '\n';
}

bool Script::logged(const std::string& part)
{
    return eventually([&] {
        const std::lock_guard lock{mutex};
        return contains(events, part);
    });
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
