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

    /// The reply holds so many bytes in all. False, holding nothing, when there is no room.
    bool hold(std::size_t bytes)
    {
        if (!room)
            return true;
        const auto answer = room(bytes);
        held = answer == tcp::server::room::given ? bytes : 0;
        tooLarge = answer == tcp::server::room::never;
        return answer == tcp::server::room::given;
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
    bool tooLarge = false;
};

class Request {
public:
    Request(const std::string& address, CServerState& state, const tcp::server::reply_room& room)
        : address{address}, state{state}, charge{room}
    {
    }

    std::string answer(std::string message)
    {
        keepSessions();
        const sqlMode mode = getMode(message);
        if (mode == sqlMode::update) {
            std::string text = serializeReply(exchangeUpdate(message), false);
            return madeAndGivenBack(std::move(text));
        }

        CDbwire reply;
        reply.success = process(mode, std::move(message), reply);
        if (reply.success)
            reply.error.clear();
        else if (reply.error == CDatabase::noRoomText)
            reply = {.error = charge.wasTooLarge() ? CDatabase::tooLargeText : CDatabase::noRoomText};
        std::string text = serializeReply(reply, true);
        reply = {};
        return madeAndGivenBack(std::move(text));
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

    /// The request's text is given back once it has been read.
    bool process(sqlMode mode, std::string&& text, CDbwire& reply)
    {
        switch (mode) {
        case sqlMode::query:
        case sqlMode::uncheckedQuery: return runQuery(std::move(text), mode == sqlMode::query, reply);
        case sqlMode::transaction: return runStatementList(std::move(text), reply);
        case sqlMode::getBlob:
            // A value sent with the request is not the one that goes back.
            return DeserializeBlobRequest(reply, std::move(text), reply.error) &&
                   (std::string{}.swap(reply.blobValue), true) &&
                   state.database->GetBlob(reply.blobKey, reply.blobValue, reply.error, roomForValue(reply.blobKey));
        case sqlMode::putBlob: return storeBlob(std::move(text), reply);
        default: return fail(reply.error, "Unknown operation mode");
        }
    }

    /// The reply carries no value back: no client reads it, and it would double the time that a file takes.
    bool storeBlob(std::string&& text, CDbwire& reply)
    {
        if (!DeserializeBlobRequest(reply, std::move(text), reply.error))
            return false;
        // A value that compresses well arrives in a short message, but it would not come back in one.
        const bool stored = (isStorableFile(reply.blobValue.size()) || fail(reply.error, fileTooLargeText())) &&
                            state.database->PutBlob(reply.blobKey, reply.blobValue, reply.error);
        std::string{}.swap(reply.blobValue);
        return stored;
    }

    bool runQuery(std::string&& text, bool checkVersion, CDbwire& reply)
    {
        CSQL query;
        Rows rows;
        const bool read = Deserialize(query, text, reply.error, true, true);
        std::string{}.swap(text);
        return read && (!checkVersion || acceptsVersion(reply.error)) &&
               claimUserName(query.userName, query.machineId, reply.error) &&
               state.database->Query(query.sql, rows, reply.error, roomInReply()) && answerWith(std::move(rows), reply);
    }

    bool runStatementList(std::string&& text, CDbwire& reply)
    {
        CSQLList list;
        Rows rows;
        const bool read = Deserialize(list, text, reply.error, true, true);
        std::string{}.swap(text);
        return read && acceptsVersion(reply.error) && claimUserName(list.userName, list.machineId, reply.error) &&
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
        charge.hold(text.size());
        return text;
    }

    const std::string& address;
    CServerState& state;
    ReplyCharge charge;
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
