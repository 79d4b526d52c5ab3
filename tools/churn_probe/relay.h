#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <set>
#include <thread>

/// A TCP relay on loopback between clients and a server whose port may change as it is started again. It passes the
/// bytes as they come, and now and then, once a client's request has gone through, it drops the connection as soon as
/// the server answers, so that the server has done what was asked and the client never learns it.
class Relay {
public:
    /// `lossRate` is the share of requests whose reply is dropped: 0.05 drops one in twenty.
    Relay(double lossRate, std::uint32_t seed);
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    ~Relay();

    int port() const { return listeningPort; }

    /// Where the server listens now; 0 while it is down, when each client that comes is closed at once.
    void pointAt(int serverPort) { target = serverPort; }

    void setLossRate(double rate) { lossRate = rate; }

    /// Cuts every connection that it passes now, as a network that goes down does.
    void cutAll();

    /// Replies that were dropped after the server answered.
    int lostReplies() const { return lost; }

    /// Requests passed on, after the handshake of each connection.
    int requests() const { return passed; }

private:
    void acceptClients();
    void pass(int client, int server, std::uint32_t seed);
    bool nextLoss(std::mt19937& random) const;

    int listener = -1;
    int listeningPort = 0;
    std::atomic<int> target = 0;
    std::atomic<double> lossRate;
    std::atomic<int> lost = 0;
    std::atomic<int> passed = 0;
    std::atomic<bool> stopping = false;
    std::mt19937 seeds;
    std::thread acceptor;
    std::atomic<int> passing = 0; // connections that a thread of their own passes
    std::mutex lock;              // over `open`
    std::set<int> open;           // the client ends of those connections
};
