/*
 * Keeps a server connection for each thread, opens it when needed, and sends requests over it one
 * at a time. connectToServer() stores the settings that later attempts use; reconnectToServer()
 * and exchangeWithServer() both take a Turn and then go through openConnection(). Waiting keeps
 * the windows alive, so code here can be entered again on the same thread. Network failures are
 * turned into texts for the user, and isUnansweredFailure() recognises one kind by its wording.
 */
#include "Trelna/core/connection.h"

#include "Dbwire/broadcast.h"
#include "platform/system/failure.h"
#include "platform/system/keep_alive.h"
#include "platform/system/text.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace tcp = libtov::tovnet::tcp;

namespace {

/// One for each thread: the program's windows use theirs, and a test may run several clients side by side.
struct CServerConnection {
    /// Recursive, because a window may ask about the connection while its own thread waits on it.
    std::recursive_mutex connectionLock;
    std::shared_ptr<tcp::client> client; ///< Shared with a wait under way, which must outlive a disconnect.
    ConnectionSettings settings;
    std::string userName;
    // Neither count is reset by a disconnect or a new connection.
    std::size_t requests = 0;
    std::size_t unanswered = 0;
    // The recursive lock lets the same thread in again, so only this flag reveals a call made from
    // within a wait.
    bool waiting = false;
};
thread_local CServerConnection connection;

/// Holds the connection for one attempt to connect or one exchange, unless it is in use further up the stack.
class Turn {
public:
    Turn() : granted{!connection.waiting} { connection.waiting = true; }
    // A refused turn leaves the flag set, because it belongs to the turn further up the stack.
    ~Turn() { connection.waiting = !granted; }

    bool isGranted(std::string& error) const { return granted || fail(error, "Another request is still under way"); }

private:
    // Declared before `granted`, so that the lock is held when the constructor reads the flag. It
    // is released after the destructor's body has cleared it.
    std::lock_guard<std::recursive_mutex> lock{connection.connectionLock};
    bool granted;
};

// What a user reads where the network failed. They name the server and say what to do, never in the words of the
// sockets or of TLS, which stay behind.

std::string serverName()
{
    return toNarrow(connection.settings.serverAddress) + ':' + std::to_string(connection.settings.port);
}

bool mentions(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

bool unreachable(std::string& error, const std::string& reason)
{
    // The order decides when a reason holds words of both groups: one with "certificate" and
    // "closed" is reported as a certificate problem.
    if (mentions(reason, "certificate") || mentions(reason, "ca.crt") || mentions(reason, "verify"))
        return fail(error, "Trelna could not verify the server at " + serverName() +
                               " against the CA certificate of this computer, so it does not connect to it. Please "
                               "check that the CA Certificate of the connection options is the ca.crt of this "
                               "server.");
    if (mentions(reason, "closed") || mentions(reason, "reset"))
        return fail(error, "The server at " + serverName() +
                               " closed the connection before Trelna could use it: it may have too many connections "
                               "just now, or be stopping. Please try again in a moment.");
    return fail(error, "Trelna cannot reach the server at " + serverName() +
                           ": it does not answer. Please check that Trelna Server is running on that computer and "
                           "that this computer is connected to the school's network, then try again.");
}

// The words that isUnansweredFailure looks for.
constexpr const char* cannotTell = "so Trelna cannot tell whether it was done";

// Both variants contain cannotTell, so isUnansweredFailure() recognises either.
bool unanswered(std::string& error, bool closed)
{
    return fail(
        error,
        "The server at " + serverName() +
            (closed ? " closed the connection before it answered, " : " did not answer in time, ") + cannotTell +
            ". What you saved may be stored all the same: press the same button again, and it is stored only once. "
            "What you deleted may be gone already: delete it again. Anything else, please try again.");
}

// A standing connection is returned before the settings are looked at, so even a changed port does
// not matter until it is lost.
bool openConnection(tcp::client& client, std::string& error)
{
    if (std::string ignored; client.connected(ignored))
        return true;
    const ConnectionSettings& settings = connection.settings;
    // Must come before clientParamsOf(), which narrows the port to 16 bits: 65536 would turn into
    // 0.
    if (settings.port < 1 || settings.port > 65535)
        return fail(error, "The server's port must be a number from 1 to 65535");
    std::string reason;
    if (!client.connect(clientParamsOf(settings), reason))
        return unreachable(error, reason);
    // The wait's own result is not used; connected() decides below and supplies the reason.
    client.wait_for_connection(keepAlive);
    return client.connected(reason) || unreachable(error, reason);
}

} // namespace

tcp::client::client_params clientParamsOf(const ConnectionSettings& settings)
{
    return {.address = toNarrow(settings.serverAddress),
            .port = static_cast<std::uint16_t>(settings.port),
            .timeout_seconds = settings.connectTimeOut,
            .use_ssl = settings.useSsl,
            .ca_cert_path = settings.caCertFile,
            .identification = identificationNumber,
            .request_sent = drawPending};
}

bool connectToServer(const ConnectionSettings& settings, std::string& error)
{
    const std::lock_guard lock{connection.connectionLock};
    // Stored before the attempt, so they stay for the next reconnect even if this one fails or is
    // refused.
    connection.settings = settings;
    return reconnectToServer(error);
}

bool reconnectToServer(std::string& error)
{
    const Turn turn;
    if (!turn.isGranted(error))
        return false;
    if (!connection.client)
        connection.client = std::make_shared<tcp::client>();
    // A window may call disconnectFromServer() during the wait, which resets the shared pointer.
    // This copy keeps the client alive until the attempt returns.
    const auto client = connection.client;
    return openConnection(*client, error);
}

// Takes the lock but no Turn, so it also works from within a wait on the same thread.
void disconnectFromServer()
{
    const std::lock_guard lock{connection.connectionLock};
    if (connection.client)
        connection.client->disconnect();
    connection.client.reset();
}

bool isConnected()
{
    const std::lock_guard lock{connection.connectionLock};
    std::string ignored;
    return connection.client && connection.client->connected(ignored);
}

bool isConnectionVerified()
{
    const std::lock_guard lock{connection.connectionLock};
    // isConnected() takes the lock a second time, which the recursive mutex allows, and its
    // success means that the client is not null.
    return isConnected() && connection.client->encrypted();
}

void setConnectionUser(const std::string& userName)
{
    const std::lock_guard lock{connection.connectionLock};
    connection.userName = userName;
}

libtov::tovnet::network_traffic connectionTraffic()
{
    const std::lock_guard lock{connection.connectionLock};
    libtov::tovnet::network_traffic traffic;
    // Without a client the caller gets a freshly constructed traffic object, not an error.
    if (connection.client)
        connection.client->traffic(traffic);
    return traffic;
}

std::size_t requestCount()
{
    const std::lock_guard lock{connection.connectionLock};
    return connection.requests;
}

std::size_t unansweredCount()
{
    const std::lock_guard lock{connection.connectionLock};
    return connection.unanswered;
}

std::string connectionUser()
{
    const std::lock_guard lock{connection.connectionLock};
    return connection.userName;
}

std::string connectionMachineId()
{
    const std::lock_guard lock{connection.connectionLock};
    return connection.settings.machineId;
}

bool exchangeWithServer(const std::string& request, std::string& reply, std::string& error, int leastWait)
{
    const Turn turn;
    const auto client = connection.client;
    // A lost connection is reopened below, but one that was never made or was given up has no
    // client, and needs connectToServer() or reconnectToServer() first.
    if (!client)
        return fail(error, "Not connected to server");
    if (!turn.isGranted(error) || !openConnection(*client, error))
        return false;
    // Counted only once the connection is open: a refused turn or a failed connect is not a
    // request.
    ++connection.requests;
    // With a time-out of 5 seconds, a `leastWait` of 60 waits 60, and one of 0 waits 5.
    const int wait = std::max(connection.settings.sendReceiveTimeOut, leastWait);
    if (client->send_data(request, reply, wait, keepAlive, error))
        return true;
    // Any failure of send_data counts as unanswered and is not retried here, since the server may
    // have run the request already.
    ++connection.unanswered;
    std::string ignored;
    return unanswered(error, !client->connected(ignored));
}

bool isUnansweredFailure(std::wstring_view error)
{
    // Searched for anywhere in the text, so the error may have been wrapped in other words.
    // Changing cannotTell changes both sides together.
    return error.find(toWide(cannotTell)) != std::wstring_view::npos;
}
