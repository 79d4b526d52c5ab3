/*
 * Turns SQL statements, blobs and update requests into messages, sends them through
 * exchangeWithServer() and unpacks the replies. exchange() handles the transport for all of them;
 * ask() adds the server's own verdict for those answered with a CDbwire. Results move into the
 * caller's variables only after success.
 */
#include "Trelna/core/executor.h"

#include "Trelna/core/connection.h"
#include "platform/system/failure.h"
#include "platform/system/memory.h"
#include "platform/system/text.h"

namespace {

constexpr int leastUpdateWait = 60; // seconds; a whole package comes back

/// A reply is compressed, and reading it took many times its size.
constexpr std::size_t largeReply = 64 * 1024;

template <class Request, class Reply>
bool exchange(sqlMode mode, const Request& request, Reply& reply, std::string& error)
{
    const bool isUpdate = mode == sqlMode::update;
    // Updates travel without the envelope in both directions, so this flag must be the same for
    // writing the request and reading the reply.
    const bool enveloped = !isUpdate;
    std::string sent, received;
    if (!Serialize(request, sent, error, enveloped, enveloped))
        return false;
    // The mode goes into the finished message, so this must follow Serialize().
    setMode(sent, mode);
    const bool exchanged = exchangeWithServer(sent, received, error, isUpdate ? leastUpdateWait : 0) &&
                           Deserialize(reply, received, error, enveloped, enveloped);
    // The allocator would keep what reading a large reply took, long after the reply's rows have gone.
    if (received.size() >= largeReply) {
        // Swapping with an empty string gives up the buffer, where clear() would usually keep it.
        // It has to happen before the free memory is given back, or this block would not be part
        // of it.
        std::string{}.swap(received);
        giveBackFreeMemory();
    }
    return exchanged;
}

std::function<void(const std::vector<std::string>&)> beforeSending;

// Called before sending, so the hook also hears of statements that then fail. Blob and update
// requests do not pass through here.
void announce(const std::vector<std::string>& statements)
{
    if (beforeSending)
        beforeSending(statements);
}

template <class Request>
bool ask(sqlMode mode, const Request& request, CDbwire& reply, std::string& error)
{
    // Two failures meet here: the exchange failed and has set the error itself, or the server
    // replied with a refusal, whose text is copied from the reply.
    return exchange(mode, request, reply, error) && (reply.success || fail(error, reply.error));
}

bool query(const std::string& sql, CDbwire& reply, std::string& error)
{
    announce({sql});
    return ask(sqlMode::query, CSQL{sql, connectionUser(), connectionMachineId()}, reply, error);
}

} // namespace

bool executeSql(Rows& rows, std::string& error, const std::string& sql)
{
    CDbwire reply;
    if (!query(sql, reply, error))
        return false;
    // Reached only after success; a failed query leaves the caller's rows untouched.
    rows = std::move(reply.rows);
    return true;
}

bool executeTransaction(Rows& rows, std::string& error, const std::vector<std::string>& statements)
{
    announce(statements);
    CDbwire reply;
    // All statements go in a single message, and one reply answers for the whole list.
    if (!ask(sqlMode::transaction, CSQLList{statements, connectionUser(), connectionMachineId()}, reply, error))
        return false;
    rows = std::move(reply.rows);
    return true;
}

void setBeforeSending(std::function<void(const std::vector<std::string>& statements)> hook)
{
    beforeSending = std::move(hook);
}

bool readColumnNames(std::vector<std::string>& columns, std::string& error, const std::string& tableName)
{
    // Cleared first, so a failure leaves no columns, unlike the rows of executeSql(), which keep
    // their old content.
    columns.clear();
    CDbwire reply;
    // One row is enough, because the names are taken from the reply's columns and its rows are
    // ignored.
    if (!query("SELECT * from " + tableName + " LIMIT 1;", reply, error))
        return false;
    columns = std::move(reply.columns);
    return true;
}

bool putBlob(const std::string& key, std::string value, std::string& error)
{
    // Before it is sent: the server would refuse it, after the time that sending it takes.
    if (!isStorableFile(value.size()))
        return fail(error, fileTooLargeText());
    CDbwire reply;
    return ask(sqlMode::putBlob, CDbwire{.blobKey = key, .blobValue = std::move(value)}, reply, error);
}

bool getBlob(std::string& value, std::string& error, const std::string& key)
{
    CDbwire reply;
    if (!ask(sqlMode::getBlob, CDbwire{.blobKey = key}, reply, error))
        return false;
    // The value may be empty in spite of success, which getBlobToFile() takes as a missing entry.
    value = std::move(reply.blobValue);
    return true;
}

bool requestUpdatePackage(const std::wstring& version, updatePackageInfo& package, std::wstring& error)
{
    CUpdate reply;
    // Goes past ask(), so only a failed exchange is reported as an error here.
    if (std::string reason; !exchange(sqlMode::update, CUpdate{toNarrow(version)}, reply, reason))
        return fail(error, toWide(reason));
    package = {toWide(reply.fileName), std::move(reply.fileData), toWide(reply.version)};
    return true;
}
