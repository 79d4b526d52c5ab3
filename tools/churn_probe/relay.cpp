/*
 * Forwards bytes between clients and a loopback server, and drops some connections at the moment
 * when a reply arrives. One thread accepts, and a detached thread for each connection runs `pass`
 * until an end closes, a reply is to be lost, or the relay stops. The threads share atomic
 * counters and settings, and the set of open client sockets under `lock`. The destructor waits for
 * all of them, since they use the relay's members.
 */
#include "relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <stdexcept>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// `send` may take only part of the bytes, so it is repeated for the rest. `MSG_NOSIGNAL` turns a
// write to a closed connection into an error result; otherwise the signal could end the whole
// process.
bool sendAll(int socket, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Sends small pieces at once instead of letting TCP hold them back to join them, so that the relay
// adds little delay.
void noDelay(int socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The first two pieces that a client sends open TLS; a request comes after them.
constexpr int handshakePieces = 2;

} // namespace

Relay::Relay(double rate, std::uint32_t seed) : lossRate{rate}, seeds{seed}
{
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Port 0 lets the system choose a free one, which `getsockname` reads back below.
    sockaddr_in address = loopback(0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 128) != 0)
        throw std::runtime_error{"The relay cannot listen"};
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    listeningPort = ntohs(address.sin_port);
    // Started last, as the thread uses the listener straight away.
    acceptor = std::thread{[this] { acceptClients(); }};
}

Relay::~Relay()
{
    // Set before the shutdown, so that the acceptor finds it true when its blocked accept fails,
    // and returns.
    stopping = true;
    shutdown(listener, SHUT_RDWR);
    acceptor.join();
    close(listener);
    // No connection can be added once the acceptor has been joined. The remaining threads notice
    // `stopping` within their 200 ms poll.
    while (passing > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
}

bool Relay::nextLoss(std::mt19937& random) const
{
    // The draw is at least 0 and below 1, so a rate of 0 loses nothing and a rate of 1 loses each
    // reply.
    return std::uniform_real_distribution{0.0, 1.0}(random) < lossRate.load();
}

void Relay::acceptClients()
{
    while (!stopping) {
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (stopping)
                return;
            continue;
        }
        noDelay(client);
        // Read once, so that the test for 0 and the address below use the same port even if
        // `pointAt` is called in between.
        const int port = target;
        const int server = port == 0 ? -1 : socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(port);
        if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            if (server >= 0)
                close(server);
            close(client);
            continue;
        }
        noDelay(server);
        // Counted before the thread starts; counted inside it, the destructor could see zero and
        // finish too early. The seed is likewise drawn here, on the accepting thread, so `seeds`
        // needs no lock.
        ++passing;
        std::thread{[this, client, server, seed = static_cast<std::uint32_t>(seeds())] {
            pass(client, server, seed);
            --passing;
        }}.detach();
    }
}

void Relay::cutAll()
{
    // Only shuts the sockets down, which wakes each `pass`; closing them stays with that thread.
    const std::lock_guard hold{lock};
    for (const int client : open)
        shutdown(client, SHUT_RDWR);
}

void Relay::pass(int client, int server, std::uint32_t seed)
{
    {
        const std::lock_guard hold{lock};
        open.insert(client);
    }
    std::mt19937 random{seed};
    std::array<char, 64 * 1024> buffer{};
    int piecesFromClient = 0;
    bool answered = true; // the server has spoken since the client last did: what the client sends next is a request
    bool losing = false;  // the reply to the request that went through last is to be dropped
    for (std::array<pollfd, 2> ends{{{client, POLLIN, 0}, {server, POLLIN, 0}}}; !stopping;) {
        if (poll(ends.data(), ends.size(), 200) < 0)
            break;
        if (ends[0].revents != 0) {
            const ssize_t size = recv(client, buffer.data(), buffer.size(), 0);
            if (size <= 0 || !sendAll(server, buffer.data(), static_cast<std::size_t>(size)))
                break;
            // Pieces that follow before the server has answered belong to the same request and are
            // not counted again.
            if (++piecesFromClient > handshakePieces && answered) {
                ++passed;
                losing = losing || nextLoss(random);
            }
            answered = false;
        }
        if (ends[1].revents != 0) {
            const ssize_t size = recv(server, buffer.data(), buffer.size(), 0);
            if (size <= 0)
                break;
            // Reached only after the reply has been read from the server, so the request was
            // answered, and the client gets none of it.
            if (losing) {
                ++lost;
                break;
            }
            if (!sendAll(client, buffer.data(), static_cast<std::size_t>(size)))
                break;
            answered = true;
        }
    }
    {
        // Taken out before the close, because a closed descriptor's number may be given to a new
        // connection, which `cutAll` would then cut by mistake.
        const std::lock_guard hold{lock};
        open.erase(client);
    }
    // A reset, not a polite close, as a cut line looks to both ends.
    const linger abrupt{1, 0};
    setsockopt(client, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    setsockopt(server, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    close(client);
    close(server);
}
