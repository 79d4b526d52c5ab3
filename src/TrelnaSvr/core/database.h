#pragma once

#include "Dbwire/messages.h"
#include "TrelnaSvr/core/engine_functions.h"
#include "TrelnaSvr/core/statement_watch.h"
#include "platform/system/turns.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

/// The server's one connection to its SQLCipher file. Any thread may use it.
///
/// Texts are UTF-8 on this side and stored text in the file. Statements come from the network, so they can reach the
/// tables of this file and nothing else: no other file, no pragma, no transaction that outlasts them, no function
/// beyond the core and date functions, no virtual table and no table behind one, no internal table. They can make
/// tables as the client makes them, and nothing else that the schema would hold: no index, view or trigger, no
/// statistics, nothing that the file would run on a later statement. What a file already holds of that fails
/// whenever it would run. Nor can a statement run longer than its limit, compiling or running.
class CDatabase {
public:
    /// Below the client's wait for a reply, so that the others' requests are answered meanwhile.
    static constexpr std::chrono::seconds defaultStatementTimeLimit{10};

    /// Called between the steps of a long operation; false aborts it.
    using KeepAlive = std::function<bool()>;

    /// Whose statements an object runs. Clients' are confined as above. The owner's are run as any program that holds
    /// the key would run them: for the tools and tests that shape a file as an older version, a damaged disk or such
    /// a program would leave it. Nothing from the network reaches an object of the owner's.
    enum class Statements { clients, owners };

    /// An empty password means no encryption. After a failure the object answers everything with "Database not open".
    static std::unique_ptr<CDatabase> Open(const std::filesystem::path& path, const std::wstring& password,
                                           KeepAlive keepAlive, bool& ok, std::string& error,
                                           Statements statements = Statements::clients);

    /// Like Open, but a missing file is created.
    static std::unique_ptr<CDatabase> Create(const std::filesystem::path& path, const std::wstring& password,
                                             KeepAlive keepAlive, bool& ok, std::string& error);

    explicit CDatabase(KeepAlive keepAlive) : keepAlive{std::move(keepAlive)} {}

    static std::string ErrorText(int code);

    /// Asked before the rows of a result hold so many more bytes of memory; false refuses the result.
    using RowRoom = std::function<bool(std::size_t bytes)>;

    /// Why a result was refused when the room asked for was not given.
    static constexpr const char* noRoomText = "The server is busy sending other replies. Try again in a moment.";
    /// Why a result was refused that outgrew what a message holds.
    static constexpr const char* tooLargeText = "The result is too large";

    /// Runs the first statement of the text and appends its rows. It fails once they outgrow what a message holds,
    /// or the room.
    bool Execute(const std::string& sql, Rows& rows, std::string& error, const RowRoom& room = {});

    /// Empties the rows, then Execute.
    bool Query(const std::string& sql, Rows& rows, std::string& error, const RowRoom& room = {});

    /// Runs the statements in order as one transaction that no other statement enters, and appends the rows of each.
    /// A failure of any, the time limit (which is that of the whole list), too large a result or a stop undoes them
    /// all and leaves the rows as they were. Each text holds one statement.
    bool ExecuteAll(const std::vector<std::string>& statements, Rows& rows, std::string& error,
                    const RowRoom& room = {});

    /// Replaces the stored value; an empty value deletes the key.
    bool PutBlob(const std::string& key, const std::string& value, std::string& error);
    /// The room is asked for the stored value's length before the value is read.
    bool GetBlob(const std::string& key, std::string& value, std::string& error, const RowRoom& room = {});
    bool DeleteBlob(const std::string& key, std::string& error);

    /// From now on a statement that has run for a second fails with "Operation aborted", and changes nothing.
    void abortLongStatements() { closing = true; }

    /// A statement that runs longer fails, and changes nothing.
    void limitStatementTime(std::chrono::milliseconds limit) { statementTimeLimit = limit; }

    /// The error of a statement that has outrun the limit.
    static std::string timedOutText(std::chrono::milliseconds limit);

    /// What the authorizer knows beyond the statement: the file's virtual tables, made before it could refuse them,
    /// and the watch of the statement that it compiles.
    struct Confinement {
        std::set<std::string> virtualTables; ///< Lower case.
        bool ownTransaction = false;         ///< The server itself begins or ends a transaction.
        StatementWatch* watch = nullptr;
    };

private:
    /// Binds, steps and reads one compiled statement, and gives the engine's last result code.
    using Attempt = std::function<int(sqlite3_stmt*)>;

    /// What a result has taken so far of what one message holds.
    struct ReplySize {
        std::size_t bytes = 0;
        std::size_t elements = 0;
    };

    struct Closer {
        void operator()(sqlite3* connection) const;
    };

    bool connect(const std::filesystem::path& path, const std::wstring& password, int flags, std::string& error);
    bool open(const std::filesystem::path& file, const std::wstring& password, int flags, std::string& error);
    bool applyKey(const std::wstring& password, std::string& error);
    bool watchFunctions(std::string& error);
    bool emptyStatistics(bool& emptied, std::string& error);
    /// Runs a step again while another program holds the file. A step gives the engine's result code.
    bool retryWhileBusy(const std::function<int(std::string& error)>& step, std::string& error);
    bool run(const std::string& sql, const Attempt& attempt, std::string& error);
    int runOnce(const std::string& storedSql, const Attempt& attempt, std::string& error);
    int runAllOnce(const std::vector<std::string>& storedSql, Rows& rows, const RowRoom& room, std::string& error);
    /// Compiles and runs one statement under the armed watch; `alone` refuses a text that holds more than one.
    int runStatement(const std::string& storedSql, const Attempt& attempt, bool alone, std::string& error);
    /// BEGIN, COMMIT or ROLLBACK of the server's own.
    int control(const char* statement, std::string& error);
    int readRows(sqlite3_stmt* statement, Rows& rows, ReplySize& size, const RowRoom& room) const;
    bool keepRows(bool succeeded, Rows& rows, std::size_t rowsBefore, const std::string& error) const;

    bool confine(std::string& error);

    KeepAlive keepAlive;
    Statements statements = Statements::clients;
    std::atomic<bool> closing = false;
    std::atomic<std::chrono::milliseconds> statementTimeLimit{defaultStatementTimeLimit};
    StatementWatch watch{closing}; ///< Armed from compiling a request's statements to their outcome.
    Confinement confinement{.watch = &watch};
    /// Held from compiling to the outcome, which the engine keeps for the connection; taken in turn by the thread's
    /// party, a client's address.
    Turns statementTurns{1};
    std::unique_ptr<WatchedFunctions> functions; ///< Outlives the connection, which calls them.
    std::unique_ptr<sqlite3, Closer> handle;
};

std::wstring getSqliteVersionText();    ///< "SQLite 3.15.2 28 Nov 2016"
std::wstring getSqlCipherVersionText(); ///< "SQLCipher 3.4.1"
