#include "bare_echo.h"

#include "local_server/local_server.h"
#include "platform/system/files.h"
#include "platform/tovnet/certificates.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include <thread>

namespace asio = boost::asio;
using asio::ip::tcp;

class BareEcho::Sockets {
public:
    explicit Sockets(std::size_t size) : message(size, 'x')
    {
        std::string error;
        require(libtov::tovnet::make_certificate_pair(folder.path(), error), error);
        serverContext.use_certificate_chain_file(folder.path() / libtov::tovnet::server_cert_file);
        serverContext.use_private_key_file(folder.path() / libtov::tovnet::server_key_file, asio::ssl::context::pem);

        tcp::acceptor acceptor{io, {asio::ip::address_v4::loopback(), 0}};
        client.lowest_layer().connect(acceptor.local_endpoint());
        client.lowest_layer().set_option(tcp::no_delay{true});
        server = std::jthread{[this, socket = acceptor.accept()]() mutable { serve(std::move(socket)); }};
        client.handshake(Stream::client);
    }

    ~Sockets()
    {
        boost::system::error_code ignored;
        client.lowest_layer().shutdown(tcp::socket::shutdown_both, ignored);
    }

    void exchange()
    {
        write(client, asio::buffer(message));
        read(client, asio::buffer(message));
    }

private:
    using Stream = asio::ssl::stream<tcp::socket>;

    void serve(tcp::socket socket)
    {
        socket.set_option(tcp::no_delay{true});
        Stream stream{std::move(socket), serverContext};
        stream.handshake(Stream::server);
        std::string received(message.size(), '\0');
        for (boost::system::error_code closed; read(stream, asio::buffer(received), closed) > 0;)
            write(stream, asio::buffer(received));
    }

    TempFolder folder{L"Echo_"};
    std::string message;
    asio::io_context io;
    asio::ssl::context serverContext{asio::ssl::context::tls_server};
    asio::ssl::context clientContext{asio::ssl::context::tls_client};
    Stream client{io, clientContext};
    std::jthread server;
};

BareEcho::BareEcho(std::size_t size) : sockets{std::make_unique<Sockets>(size)} {}

BareEcho::~BareEcho() = default;

void BareEcho::exchange()
{
    sockets->exchange();
}
