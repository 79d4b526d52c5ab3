#pragma once

#include "platform/system/turns.h"
#include "platform/tovnet/traffic.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace libtov::tovnet::tcp {

/// Answers the requests of many clients. Derive from server_async or server_async_ssl, and call `stop` in the
/// destructor: the server's threads call the overrides until then.
///
/// Any thread may call any operation, the overrides too, except that these must not call `start` or `stop`. Apart from
/// those two, the server calls no override, and ends no connection or request, while it holds a lock of its own, so
/// that it never waits on itself. `start` and `stop` hold a lock of their own throughout: `start` calls `log` under it,
/// and `stop` waits under it for the requests under way, ends every connection and calls `log`. Lock rules 1 to 3 in
/// docs/server-rules.md; the roster of connections (internal/roster.h) says how the code keeps them.
class server {
public:
    struct server_params {
        std::uint16_t port = 0;           ///< 0 picks a free one.
        std::uint32_t identification = 0; ///< A message with any other number costs its connection.
        std::string server_cert;          ///< This and the key are paths of PEM files, and matter only with TLS.
        std::string server_cert_key;
        std::string server_cert_key_password;
        /// Beyond so many connections from one IP address a new one is refused. Once the server has as many as it
        /// takes, a new one takes the place of another, or is refused, by the give-way rules (docs/server-rules.md):
        /// of a connection whose message or reply moves more slowly than 1 KB a second on the wire (rules 2, 3 and 5:
        /// by the bytes that the system receives of the message, and those of the reply that the client
        /// acknowledges; a new one from an address that
        /// has just had one give way so, and none of its connections at work, goes no further than rule 3: rule 4),
        /// or of one of the address with the most that waits for a request (rule 6), or of one whose request still
        /// waits for its turn, for a handler to take it up or for a turn that it was handed on to (rule 7); not one
        /// whose reply waits to be made (pending_reply::resume), for that request has run. That request is not handed
        /// over, or gives up its turn in there, and is answered by onBusy and nothing else; its connection closes once
        /// the answer has gone, or at once, without it, where an earlier reply has not yet reached the client. The log
        /// has a line for each address and minute with refusals, and for each whose connections or requests give way.
        /// A connection counts toward both limits until its socket has closed, but for one whose client has hung up,
        /// or that the server has closed, once the server has found that out: that one ends at once, or as its request
        /// under way has run (rule 1). Where a newcomer meets a limit, those are looked for first and their waiting
        /// requests dropped, as the watch of the connections does every quarter second. One that the server closes for
        /// giving way or taking too long, with bytes that its client has not taken, is reset, so that the system keeps
        /// nothing of it; not one whose reply gives up its room (reply_budget), whose client would come back for more.
        int connection_limit = 500;
        int address_connection_limit = 32;
        /// What all connections may be receiving at once, in bytes, and what those of one IP address may (0 for a
        /// quarter of it). A message that finds no room waits for it, and the server reads nothing of it meanwhile,
        /// for at most 10 seconds, which count neither as the client's pause nor against its pace; then it reads the
        /// rest without keeping it and answers with onBusy. So it does at once with one longer than either could ever
        /// hold: only a length beyond the longest that the protocol allows costs its connection. While one waits,
        /// those that hold room and come more slowly than 1 KB a second after their first 10 seconds give it up, and
        /// their connections close. The last quarter is kept for messages of an ordinary size, up to 16 MiB, each the
        /// one message of an address that receives no other. It is one pool for all of them: neither large messages
        /// nor an address's further ones take it, but the ordinary ones of other addresses may fill it (eight of
        /// 16 MiB fill that of the default budget) until they have come or, coming that slowly, give it up.
        std::size_t receive_budget = 512 * 1024 * 1024;
        std::size_t address_receive_budget = 0;
        /// What all replies may hold together, in bytes, from their building until they are sent, and those of one
        /// address. Shared alike, except that an address that holds no other reply may hold one beyond its share, as
        /// far as large messages may go: a file that its client waits for. The last quarter is kept as it is for
        /// receiving, for replies that hold up to 32 MiB: a reply is built holding its value or rows beside its text,
        /// so that is one whose text is of a message's ordinary size. A reply that finds no room may wait for it
        /// (pending_reply::await_room); while one waits, those that hold room and are taken more slowly than 1 KB a
        /// second after their first 10 seconds give it up, and their connections close.
        std::size_t reply_budget = 512 * 1024 * 1024;
        std::size_t address_reply_budget = 0;
        /// A connection whose handshake and first message take longer, less the time that the server did not read
        /// that message for want of room, is closed; not once the message is being read to be answered busy.
        std::chrono::milliseconds first_message_time{10'000};
        /// So is one whose message stops arriving for the pause, or has not arrived whole in the time after its
        /// first byte, and one that takes no byte of its reply for the reply pause, or not all of it in the reply
        /// time. Both go by what crosses the wire: a reply is taken as the client acknowledges it, whatever the
        /// system's buffers hold of it.
        std::chrono::milliseconds message_pause{10'000};
        std::chrono::milliseconds message_time{60'000};
        std::chrono::milliseconds reply_pause{30'000};
        std::chrono::milliseconds reply_time{60'000};
        /// The order of the handlers' turns (below): that of the turns that requests are handed on to, which charge
        /// it, such as a database's, so that an address is charged the database's time that it uses. Without one, the
        /// handlers' turns charge the time that each address holds a handler.
        std::shared_ptr<TurnOrder> turn_order;
    };

    struct client_info {
        std::string address; ///< "ip:port"
        network_traffic traffic;
        /// How long its messages and replies have waited for room, in all: nothing while each found room at once.
        std::chrono::steady_clock::duration room_waited{};
        /// How many bytes of the receive budget the message that it is receiving holds, its uncounted first ones
        /// included: what it has read of it and room for the next piece.
        std::size_t receiving_room = 0;
    };

    /// So many handlers work at once, half of them at most for one IP address. A handler reads a request (onReceive)
    /// or makes a reply's text (pending_reply::resume), and holds no place while a request waits for anything else,
    /// such as a database's turn; onReceive may run a request that waits for nothing, such as one that finds the
    /// database free, on its handler. Further requests wait while the network goes on, and take their turns by
    /// address, in the turn order (turn rules 1 and 2 in docs/server-rules.md, platform/system/turns.h). An address
    /// stays known to the order while it has a connection open. A request whose client has hung up meanwhile, or has
    /// shut its writing side, is not handed over, and one that waits for its turn is dropped without a reply within a
    /// quarter second, so that its connection ends (turn rule 9).
    static constexpr int max_handlers = 8;

    server(const server&) = delete;
    server& operator=(const server&) = delete;
    virtual ~server();

    /// Listens on every IPv4 address of this machine by the time it returns. Takes as many open files as the system
    /// allows this process.
    bool start(const server_params& params, std::string& error);

    /// Waits for the requests under way, those handed on included, then closes every connection. Harmless when stopped.
    /// A request counts as under way from when its message has come whole: one that no handler has taken up by then is
    /// not run but answered by onStopping, and after its reply, or any other, a connection closes.
    void stop();
    /// For tests: called, with no lock held, as a stop has begun, from which on no request is taken up.
    static inline std::function<void()> stopWaits;

    bool running() const;

    /// 0 unless running.
    std::uint16_t port() const;

    /// Closes every client's connection, and goes on listening.
    void close();
    void close(const std::string& address);

    /// Oldest first. A client is listed from before its first message until the moment that it hangs up.
    void get_client_info(std::vector<client_info>& clients) const;

    /// Over all clients that this server has had.
    void traffic(network_traffic& traffic) const;

    /// For tests: how many sockets of connections the server holds now, whether they count toward its limits or not,
    /// each from when the server takes the connection up until it has closed the socket.
    std::size_t open_sockets() const;

    /// Called on any thread, and never under a lock that the operations from `running` to `traffic` take.
    virtual void log(const std::string& time, const std::string& event) = 0;

    /// Asked whenever what a reply being built holds changes, with its value, rows, texts or anything else: whether
    /// the reply budget has room for it to hold so many bytes in all, or has none now, or would have none even if
    /// the reply were alone in it. Fewer bytes than before give the rest back, and always have room. A reply that
    /// is refused goes without what it held so far, which is given back at once for the requests that wait.
    enum class room { given, busy, never };
    using reply_room = std::function<room(std::size_t bytes)>;

    /// One request of a client until its reply: what onReceive is given, and may hand on to where the request goes
    /// next, such as a database's turn, so that no handler waits with it. A copy stands for the same request. It is
    /// answered once, by send, resume or give_way, on any thread; once the last copy goes unanswered, the connection
    /// closes without a reply. Any thread may let go of a copy, under any lock of its own: the connection, if that was
    /// the last that held it, ends on the server's event loop.
    class pending_reply {
    public:
        /// Asked for the reply being built (reply_room). It lives as long as the request.
        const reply_room& room() const;
        /// Its connection's claim (platform/system/turns.h), for the turns that it asks for in its address's name.
        /// Withdrawn while it waits, the request gives way to another address's connection: answer it with give_way.
        Turns::Claim& claim() const;
        /// When its message had come whole.
        std::chrono::steady_clock::time_point arrived() const;
        /// After room() has answered busy, and while nothing waits with the request (a handler, a database's turn):
        /// asks again every so often until the budget has room for so many bytes in all, which the reply then holds as
        /// though room() had given it, or until the time, the stop or the client's hanging up comes first. Meanwhile
        /// the replies that hold room and are taken more slowly than 1 KB a second after their first 10 seconds give
        /// it up, and their connections close. `then` is told whether room was given, on a thread of the server's
        /// that must not wait.
        void await_room(std::size_t bytes, std::chrono::steady_clock::time_point until,
                        std::function<void(bool given)> then) const;

        /// The reply, which is written now.
        void send(std::string reply) const;
        /// Makes the reply on a handler in the address's turn, and writes it. Asked on the handler that runs onReceive,
        /// it makes it there once onReceive has returned, without another thread. The request has run: from now on it
        /// does not give way.
        void resume(std::function<std::string()> make) const;
        /// Answers the request by onBusy: it was not run.
        void give_way() const;

        struct exchange; ///< The server's own

    private:
        explicit pending_reply(std::shared_ptr<exchange> state) : state{std::move(state)} {}

        std::shared_ptr<exchange> state;
    };

    /// Takes the request; the message is the override's to consume. The requests of one client come one at a time,
    /// in order. What the reply holds once it is built it holds of the budget anyway, until it has been sent.
    ///
    /// The call works on behalf of the client's IP address, by its connection's claim: the turns that it waits for
    /// on this thread are that address's, and taking one that comes after the client has hung up throws
    /// Turns::Abandoned, which the override may let through or answer; nobody reads that reply. So does one whose
    /// request gives way to another address's connection while it waits (server_params), whose reply is onBusy's.
    virtual void onReceive(const std::string& address, std::string data, pending_reply reply) = 0;

    /// Returns the reply to a request that gave way to another address's connection before it ran: that the server
    /// is busy. It must not wait for turns. It is given the request's first bytes, which onReceive may have consumed
    /// by then.
    virtual std::string onBusy(const std::string& address, const std::string& head) = 0;

    /// Returns the reply to a request that came as the server stops, and is not run: by default onBusy's. It must not
    /// wait for turns. It is given the request's message.
    virtual std::string onStopping(const std::string& address, const std::string& message)
    {
        return onBusy(address, message);
    }

protected:
    enum class transport { plain, tls };

    explicit server(transport kind);

private:
    class Engine;

    std::unique_ptr<Engine> engine;
};

class server_async : public server {
public:
    server_async() : server{transport::plain} {}
};

class server_async_ssl : public server {
public:
    server_async_ssl() : server{transport::tls} {}
};

} // namespace libtov::tovnet::tcp
