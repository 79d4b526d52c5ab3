#pragma once

#include "platform/tovnet/tcp_client.h"

#include <string>
#include <string_view>

// The client's one connection to the server, or one for each thread that connects. It remembers how it was opened, and
// every exchange reopens it when it finds it lost.

struct ConnectionSettings {
    std::wstring serverAddress;
    int port = 0;
    int connectTimeOut = 10;    ///< seconds
    int sendReceiveTimeOut = 5; ///< seconds
    bool useSsl = true;
    std::string caCertFile = "ca.crt";
    std::string machineId; ///< Sent with every query, for the server's client list.
};

libtov::tovnet::tcp::client::client_params clientParamsOf(const ConnectionSettings& settings);

/// A connection that stands is kept; the settings then serve the next reconnect.
bool connectToServer(const ConnectionSettings& settings, std::string& error);
bool reconnectToServer(std::string& error);
void disconnectFromServer();

bool isConnected();

/// The connection stands, over TLS that was verified against the CA certificate.
bool isConnectionVerified();

/// The name that every query carries from now on.
void setConnectionUser(const std::string& userName);

libtov::tovnet::network_traffic connectionTraffic();

/// Where a request went out and its reply never came, the error says so in these words, which pages tell by this: the
/// server may have done it all the same.
bool isUnansweredFailure(std::wstring_view error);

/// The requests sent since the program started.
std::size_t requestCount();

/// Those of them whose reply never came: the network failed, not the server, which may have run them all the same.
/// A request that the server refused has its reply, and is not among them.
std::size_t unansweredCount();

// For the exchanges.

std::string connectionUser();
std::string connectionMachineId();

/// Sends one request and waits for its reply, for the send/receive time-out or `leastWait` seconds, whichever is
/// longer. The windows stay alive meanwhile; an exchange that one of them starts during the wait is refused.
bool exchangeWithServer(const std::string& request, std::string& reply, std::string& error, int leastWait = 0);
