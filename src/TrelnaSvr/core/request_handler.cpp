#include "TrelnaSvr/core/request_handler.h"

#include "TrelnaSvr/core/update_distribution.h"
#include "platform/system/failure.h"

#include <algorithm>
#include <array>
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
    return Serialize(reply, text, error, enveloped, enveloped) ? text : "Fatal Error";
}

class Request {
public:
    Request(const std::string& address, CServerState& state, const tcp::server::reply_room& room)
        : address{address}, state{state}, room{room}
    {
    }

    std::string answer(std::string message)
    {
        keepSessions();
        const sqlMode mode = getMode(message);
        if (mode == sqlMode::update)
            return serializeReply(exchangeUpdate(message), false);

        CDbwire reply;
        reply.success = process(mode, message, reply);
        if (reply.success)
            reply.error.clear();
        else if (reply.error == CDatabase::noRoomText) // without the value that a write would carry back
            reply = {.error = tooLarge ? CDatabase::tooLargeText : CDatabase::noRoomText};
        return serializeReply(reply, true);
    }

private:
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

    bool process(sqlMode mode, const std::string& text, CDbwire& reply)
    {
        switch (mode) {
        case sqlMode::query:
        case sqlMode::uncheckedQuery: return runQuery(text, mode == sqlMode::query, reply);
        case sqlMode::transaction: return runStatementList(text, reply);
        case sqlMode::getBlob:
            return DeserializeBlobRequest(reply, text, reply.error) &&
                   state.database->GetBlob(reply.blobKey, reply.blobValue, reply.error, roomInReply());
        case sqlMode::putBlob: // the reply carries the value back, so its room is known before anything is written
            return DeserializeBlobRequest(reply, text, reply.error) &&
                   (roomInReply()(reply.blobValue.size()) || fail(reply.error, CDatabase::noRoomText)) &&
                   state.database->PutBlob(reply.blobKey, reply.blobValue, reply.error);
        default: return fail(reply.error, "Unknown operation mode");
        }
    }

    bool runQuery(const std::string& text, bool checkVersion, CDbwire& reply)
    {
        CSQL query;
        Rows rows;
        return Deserialize(query, text, reply.error, true, true) && (!checkVersion || acceptsVersion(reply.error)) &&
               claimUserName(query.userName, query.machineId, reply.error) &&
               state.database->Query(query.sql, rows, reply.error, roomInReply()) && answerWith(std::move(rows), reply);
    }

    bool runStatementList(const std::string& text, CDbwire& reply)
    {
        CSQLList list;
        Rows rows;
        return Deserialize(list, text, reply.error, true, true) && acceptsVersion(reply.error) &&
               claimUserName(list.userName, list.machineId, reply.error) &&
               state.database->ExecuteAll(list.statements, rows, reply.error, roomInReply()) &&
               answerWith(std::move(rows), reply);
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
        // The reply holds the package, and so does its archive.
        const auto roomForPackage = [this](std::size_t bytes) {
            return !room || room(2 * bytes) == tcp::server::room::given;
        };
        return updateOfferFor(request.version, state.updateDistributionFolder, roomForPackage);
    }

    /// For rows or a value that the reply will hold: asked before they are read or anything is written, so that a
    /// request refused for want of room has changed nothing. Each is held by the reply, by its archive, and by that
    /// compressed and encoded. What could never have room is too large rather than waiting for room.
    CDatabase::RowRoom roomInReply()
    {
        return [this](std::size_t bytes) {
            if (!room)
                return true;
            const auto answer = room(3 * bytes);
            tooLarge = answer == tcp::server::room::never;
            return answer == tcp::server::room::given;
        };
    }

    const std::string& address;
    CServerState& state;
    const tcp::server::reply_room& room;
    bool tooLarge = false; ///< The reply would not have room even if it were alone.
};

} // namespace

std::string busyReply(const std::string& message)
{
    if (std::string mode = message.substr(0, 2); getMode(mode) == sqlMode::update) // the mode alone, not a copy
        return serializeReply(CUpdate{}, false);
    return serializeReply(CDbwire{.error = serverBusyText}, true);
}

std::string handleRequest(std::string message, const std::string& address, CServerState& state,
                          const tcp::server::reply_room& room)
{
    try {
        return Request{address, state, room}.answer(std::move(message));
    } catch (const std::exception&) { // in practice, a result too large for the memory
        return serializeReply(CDbwire{.error = "Data not processed"}, true);
    }
}
