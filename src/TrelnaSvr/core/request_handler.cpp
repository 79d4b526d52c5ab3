#include "TrelnaSvr/core/request_handler.h"

#include "TrelnaSvr/core/engine_connection.h"
#include "TrelnaSvr/core/statement_grammar.h"
#include "TrelnaSvr/core/update_distribution.h"
#include "platform/system/failure.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <set>

namespace tcp = libtov::tovnet::tcp;

namespace {

/// Clients of these versions may not run queries.
constexpr std::array refusedVersions{"1.2.0.2", "1.2.0.3", "1.2.0.4", "1.2.0.5", "1.2.0.6",
                                     "1.2.0.7", "1.2.0.8", "1.2.0.9", "1.2.1.0", "1.2.1.1"};

/// The oldest of them are offered no update either.
constexpr std::size_t versionsWithoutOffer = 7;

bool isAmongRefused(const std::string& version, std::size_t count = refusedVersions.size())
{
    return std::count(refusedVersions.begin(), refusedVersions.begin() + count, version) > 0;
}

template <class Message>
std::string serializeReply(const Message& reply, bool enveloped)
{
    std::string text, error;
    if (!Serialize(reply, text, error, enveloped, enveloped))
        return "Fatal Error";
    return text; // moved: a reply may be as long as a message
}

/// What a reply holds of the reply budget as it is built: its rows or value, and beside them the text that they
/// become. The text is made a piece at a time in room of its own, so nothing else is held; and once it is made, the
/// rows or the value are given back.
class ReplyCharge {
public:
    explicit ReplyCharge(const tcp::server::reply_room& room) : room{room} {}

    /// The reply holds so many bytes in all, and at least what room was kept for. False, holding nothing, when there
    /// is no room.
    bool hold(std::size_t bytes)
    {
        if (!room)
            return true;
        const std::size_t asked = std::max(bytes, kept);
        const auto answer = room(asked);
        held = answer == tcp::server::room::given ? bytes : 0;
        tooLarge = answer == tcp::server::room::never;
        refused = answer == tcp::server::room::busy ? asked : 0;
        if (answer != tcp::server::room::given)
            kept = 0;
        return answer == tcp::server::room::given;
    }

    /// The room that the last refusal asked for, when it found none now; 0 otherwise.
    std::size_t wanted() const { return refused; }

    /// Room for so many bytes has been given to the reply while it waited, before it is built again: it is kept
    /// until the reply has been made, which asks for it anew.
    void keep(std::size_t bytes)
    {
        kept = bytes;
        held = refused = 0;
    }

    /// The reply holds nothing yet, as its request runs again.
    void release()
    {
        kept = 0;
        hold(0);
    }

    /// The reply's text has been made, and holds so many bytes alone.
    void made(std::size_t bytes)
    {
        kept = 0;
        hold(bytes);
    }

    /// For rows or a value of so many bytes, and what they and so many bytes beside them may add to the text: asked
    /// before they are read or anything is written, so that a request refused for want of room has changed nothing.
    bool holdAlsoWithText(std::size_t bytes, std::size_t beside = 0)
    {
        return hold(held + bytes + envelopedBound(bytes + beside));
    }

    /// The last refusal came because the reply could never have room, even if it were alone.
    bool wasTooLarge() const { return tooLarge; }

private:
    const tcp::server::reply_room& room;
    std::size_t held = 0;
    std::size_t kept = 0;
    std::size_t refused = 0;
    bool tooLarge = false;
};

/// How long a reply that finds no room waits for it, from when its request came: three quarters of what a client
/// waits for a reply, so that the request runs again and a file's reply goes within the rest.
constexpr std::chrono::seconds roomWait{15};

/// One request on its way: read on a handler, run in its turn on the engine's thread, and its reply made on a handler
/// again, so that no handler waits for the engine; or, finding the engine free and nobody waiting, all on the handler.
class Request : public std::enable_shared_from_this<Request> {
public:
    Request(const std::string& address, CServerState& state, tcp::server::pending_reply reply)
        : address{address}, state{state}, pending{std::move(reply)}, charge{pending.room()}
    {
    }

    void start(std::string message)
    {
        keepSessions();
        const sqlMode mode = getMode(message);
        if (mode == sqlMode::update)
            return pending.send(madeAndGivenBack(serializeReply(exchangeUpdate(message), false)));
        if (!prepare(mode, std::move(message)))
            return pending.send(made());
        state.database->runInTurn(
            pending.claim(), pending.arrived(),
            [self = shared_from_this()](CDatabase::Turn turn) { self->inTurn(turn); }, CDatabase::Run::asItCame, kind);
    }

private:
    void inTurn(CDatabase::Turn turn)
    {
        switch (turn) {
        case CDatabase::Turn::held:
            runStatement();
            if (runsAgainInFull() || awaitsRoom())
                return;
            statement = {};
            break;
        case CDatabase::Turn::beingOpened: reply.error = CDatabase::beingOpenedText; break;
        case CDatabase::Turn::withdrawn: return pending.give_way();
        case CDatabase::Turn::abandoned: return; // nobody reads its reply
        }
        pending.resume([self = shared_from_this()] { return self->made(); });
    }

    /// A newcomer's request that was stopped at its slice of the engine has changed nothing: it asks for the engine's
    /// turn again at once, in its turn still, keeping the time when it came and its place before its address's later
    /// requests, and runs in full. Its reply is that of the run in full; what it read of the request (a sign-in among
    /// it) was done once, before.
    bool runsAgainInFull()
    {
        if (!state.database->stoppedAtSlice())
            return false;
        reply.success = false;
        reply.error.clear();
        charge.release();
        state.database->runInTurn(
            pending.claim(), pending.arrived(),
            [self = shared_from_this()](CDatabase::Turn turn) { self->inTurn(turn); }, CDatabase::Run::inFull, kind);
        return true;
    }

    /// A reply that found no room now waits for it with the engine given back, and holding no handler; once it has
    /// room, the request asks for the engine's turn again, as a request that has just come. It reads what it did
    /// before: a blob's value or rows were refused before they were read, and a statement list was undone.
    bool awaitsRoom()
    {
        const std::size_t bytes = charge.wanted();
        const auto until = pending.arrived() + roomWait;
        if (reply.success || reply.error != CDatabase::noRoomText || bytes == 0 ||
            std::chrono::steady_clock::now() >= until)
            return false;
        pending.await_room(bytes, until, [self = shared_from_this(), bytes](bool given) {
            if (!given)
                return self->pending.resume([self] { return self->made(); });
            self->charge.keep(bytes);
            self->reply.error.clear();
            self->state.database->runInTurn(
                self->pending.claim(), std::chrono::steady_clock::now(),
                [self](CDatabase::Turn turn) { self->inTurn(turn); }, CDatabase::Run::asItCame, self->kind);
        });
        return true;
    }

    /// The statement is kept: a request whose reply waits for room runs it again.
    void runStatement()
    {
        try {
            reply.success = statement();
        } catch (const std::exception&) { // in practice, a result too large for the memory
            reply = {.error = "Data not processed"};
        }
    }

    std::string made()
    {
        try {
            if (reply.success)
                reply.error.clear();
            else if (reply.error == CDatabase::noRoomText)
                reply = {.error = charge.wasTooLarge() ? CDatabase::tooLargeText : CDatabase::noRoomText};
            std::string text = serializeReply(reply, true);
            reply = {};
            return madeAndGivenBack(std::move(text));
        } catch (const std::exception&) { // in practice, a result too large for the memory
            reply = {};
            return serializeReply(CDbwire{.error = "Data not processed"}, true);
        }
    }

    /// Gives this address a session, and ends those of the clients that have gone.
    void keepSessions()
    {
        // Only sessions older than the client list are judged by it: another client may connect meanwhile.
        std::set<std::string> gone;
        {
            const std::lock_guard lock{state.stateLock};
            state.sessions.try_emplace(address);
            for (const auto& [known, session] : state.sessions)
                gone.insert(gone.end(), known);
        }
        std::vector<libtov::tovnet::tcp::server::client_info> clients;
        state.server->get_client_info(clients);
        for (const auto& client : clients)
            gone.erase(client.address);

        const std::lock_guard lock{state.stateLock};
        for (const auto& departed : gone)
            state.sessions.erase(departed);
    }

    /// Null once the client has gone. The caller holds the state lock.
    CServerState::clientSession* session()
    {
        const auto found = state.sessions.find(address);
        return found == state.sessions.end() ? nullptr : &found->second;
    }

    /// Reads the request, whose text is given back then, and says what it runs and of what kind: false when it runs
    /// nothing, and its reply is made at once.
    bool prepare(sqlMode mode, std::string&& text)
    {
        // A stored value's operation is a kind of its own, named by its mode below the statements' shapes.
        kind = static_cast<TurnOrder::Kind>(mode) + 1;
        switch (mode) {
        case sqlMode::query:
        case sqlMode::uncheckedQuery: return prepareQuery(std::move(text), mode == sqlMode::query);
        case sqlMode::transaction: return prepareStatementList(std::move(text));
        case sqlMode::getBlob:
            if (!DeserializeBlobRequest(reply, std::move(text), reply.error))
                return false;
            // A value sent with the request is not the one that goes back.
            std::string{}.swap(reply.blobValue);
            return runs([this] {
                return state.database->GetBlob(reply.blobKey, reply.blobValue, reply.error,
                                               roomForValue(reply.blobKey));
            });
        case sqlMode::putBlob: return prepareStore(std::move(text));
        default: return fail(reply.error, "Unknown operation mode");
        }
    }

    bool runs(std::function<bool()> run)
    {
        statement = std::move(run);
        return true;
    }

    /// The reply carries no value back: no client reads it, and it would double the time that a file takes.
    bool prepareStore(std::string&& text)
    {
        if (!DeserializeBlobRequest(reply, std::move(text), reply.error))
            return false;
        // A value that compresses well arrives in a short message, but it would not come back in one.
        if (!isStorableFile(reply.blobValue.size())) {
            std::string{}.swap(reply.blobValue);
            return fail(reply.error, fileTooLargeText());
        }
        return runs([this] {
            const bool stored = state.database->PutBlob(reply.blobKey, reply.blobValue, reply.error);
            // One stopped at its slice runs again with its value.
            if (!state.database->stoppedAtSlice())
                std::string{}.swap(reply.blobValue);
            return stored;
        });
    }

    bool prepareQuery(std::string&& text, bool checkVersion)
    {
        auto query = std::make_shared<CSQL>();
        const bool read = Deserialize(*query, text, reply.error, true, true);
        std::string{}.swap(text);
        if (!read || (checkVersion && !acceptsVersion(reply.error)) ||
            !claimUserName(query->userName, query->machineId, reply.error))
            return false;
        kind = statementShape(query->sql);
        return runs([this, query] {
            Rows rows;
            return state.database->Query(query->sql, rows, reply.error, roomInReply()) &&
                   answerWith(std::move(rows), reply);
        });
    }

    bool prepareStatementList(std::string&& text)
    {
        auto list = std::make_shared<CSQLList>();
        const bool read = Deserialize(*list, text, reply.error, true, true);
        std::string{}.swap(text);
        if (!read || !acceptsVersion(reply.error) || !claimUserName(list->userName, list->machineId, reply.error))
            return false;
        kind = statementsShape(list->statements);
        return runs([this, list] {
            Rows rows;
            return state.database->ExecuteAll(list->statements, rows, reply.error, roomInReply()) &&
                   answerWith(std::move(rows), reply);
        });
    }

    static bool answerWith(Rows rows, CDbwire& reply)
    {
        if (!rows.empty())
            for (const auto& [column, value] : rows.front())
                reply.columns.push_back(column);
        reply.rows = std::move(rows);
        return true;
    }

    bool acceptsVersion(std::string& error)
    {
        const std::lock_guard lock{state.stateLock};
        const auto* own = session();
        if (!own || !isAmongRefused(own->clientVersion))
            return true;
        return fail(error, "Message from Server: Trelna " + own->clientVersion +
                               " is incompatible with this server. The lowest supported version is 1.2.1.2. "
                               "Please contact your system administrator.");
    }

    /// A user is signed in from one address at a time.
    bool claimUserName(const std::string& userName, const std::string& machineId, std::string& error)
    {
        if (userName.empty())
            return true;
        const std::lock_guard lock{state.stateLock};
        for (const auto& [holder, held] : state.sessions)
            if (held.userName == userName)
                return holder == address || fail(error, "Already logged in on address: " + holder);
        if (auto* own = session()) {
            own->userName = userName;
            own->machineId = machineId;
        }
        return true;
    }

    /// The exchange has no error field: whatever goes wrong is "no offer".
    CUpdate exchangeUpdate(const std::string& text)
    {
        CUpdate request;
        if (std::string error; !Deserialize(request, text, error, false, false) || request.version.empty())
            return {};
        {
            const std::lock_guard lock{state.stateLock};
            if (auto* own = session())
                own->clientVersion = request.version;
        }
        if (isAmongRefused(request.version, versionsWithoutOffer))
            return {};
        // The reply holds the package, and beside it its text, which is neither compressed nor encoded.
        const auto roomForPackage = [this](std::size_t bytes) {
            return charge.hold(bytes + envelopedBound(bytes, false, false));
        };
        return updateOfferFor(request.version, state.updateDistributionFolder, roomForPackage);
    }

    /// For the rows or the value that the reply will hold. What could never have room is too large rather than
    /// waiting for room.
    CDatabase::RowRoom roomInReply()
    {
        return [this](std::size_t bytes) { return charge.holdAlsoWithText(bytes); };
    }

    /// A value's text holds its key and the reply's other fields too.
    CDatabase::RowRoom roomForValue(const std::string& key)
    {
        return [this, &key](std::size_t bytes) { return charge.holdAlsoWithText(bytes, key.size() + 256); };
    }

    /// Once the reply's text has been made, it alone is held.
    std::string madeAndGivenBack(std::string text)
    {
        charge.made(text.size());
        return text;
    }

    const std::string address;
    CServerState& state;
    const tcp::server::pending_reply pending;
    ReplyCharge charge;
    CDbwire reply;
    std::function<bool()> statement; ///< What it runs in its turn
    /// By which the engine's turns guess its time from the address's earlier requests of that kind (turn rule 4)
    TurnOrder::Kind kind = TurnOrder::noKind;
};

} // namespace

std::string busyReply(const std::string& message)
{
    if (std::string mode = message.substr(0, 2); getMode(mode) == sqlMode::update) // the mode alone, not a copy
        return serializeReply(CUpdate{}, false);
    return serializeReply(CDbwire{.error = serverBusyText}, true);
}

std::string stoppingReply(const std::string& message)
{
    if (std::string mode = message.substr(0, 2); getMode(mode) == sqlMode::update)
        return serializeReply(CUpdate{}, false);
    return serializeReply(CDbwire{.error = EngineConnection::abortedText}, true);
}

void handleRequest(std::string message, const std::string& address, CServerState& state,
                   tcp::server::pending_reply reply)
{
    try {
        const auto request = std::make_shared<Request>(address, state, reply);
        request->start(std::move(message));
    } catch (const std::exception&) { // in practice, a result too large for the memory
        reply.send(serializeReply(CDbwire{.error = "Data not processed"}, true));
    }
}
