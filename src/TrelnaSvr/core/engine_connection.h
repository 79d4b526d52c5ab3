#pragma once

#include "Dbwire/messages.h"
#include "TrelnaSvr/core/client_table_forms.h"
#include "TrelnaSvr/core/database.h"
#include "TrelnaSvr/core/engine_functions.h"
#include "TrelnaSvr/core/statement_watch.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

/// Where the rows of a result go as they are read.
class RowSink {
public:
    /// Asked before a row whose names and values hold so many bytes is copied; false refuses the result.
    virtual bool room(std::size_t bytes) = 0;
    virtual void take(Row row) = 0;
    /// Another attempt begins: the rows taken so far are not the result.
    virtual void restart() = 0;
    /// Asked before a transaction whose statements gave rows commits, once every row has been taken; false undoes it.
    virtual bool confirm() { return true; }

protected:
    ~RowSink() = default;
};

/// One confined connection to the SQLCipher file, used by one thread at a time: the database engine's side of
/// `CDatabase`, which says what it allows. Texts are UTF-8 here and stored text in the file.
class EngineConnection {
public:
    using KeepAlive = std::function<bool()>;
    enum class Statements { clients, owners };

    /// Beside the engine's own result codes and the watch's.
    static constexpr int noRoom = -4;

    /// The texts of the outcomes that are the server's own.
    static constexpr const char* abortedText = "Operation aborted";
    static constexpr const char* tooLargeText = CDatabase::tooLargeText;
    static constexpr const char* noRoomText = CDatabase::noRoomText;
    static constexpr const char* notOpenText = "Database not open";

    /// `keepAlive` is asked between the values of a result and before each wait for a busy file; `beforeRetry` is
    /// told before each such wait.
    EngineConnection(KeepAlive keepAlive, std::function<void()> beforeRetry = {});
    ~EngineConnection();
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;

    /// Like sqlite3_open_v2's flags: SQLITE_OPEN_CREATE makes a missing file. `unusableBefore`: the tables that an
    /// earlier open for clients could not bring back, which are not tried again.
    bool open(const std::filesystem::path& path, const std::wstring& password, bool create, Statements statements,
              std::string& error, std::vector<UnusableTable> unusableBefore = {});

    bool isOpen() const { return handle != nullptr; }

    /// The tables whose stored form went beyond the client's when the file was opened for clients, now back in it.
    const std::vector<std::string>& restoredTables() const { return restored; }
    /// Those that could not be brought back when the file was opened for clients, which their statements may only drop.
    const std::vector<UnusableTable>& unusableTables() const { return unusable; }

    static std::string ErrorText(int code);
    static std::string timedOutText(std::chrono::milliseconds limit);

    bool execute(const std::string& sql, RowSink& rows, std::string& error);
    bool executeAll(const std::vector<std::string>& statements, RowSink& rows, std::string& error);

    bool putBlob(const std::string& key, std::string_view value, std::string& error);
    /// `room` is asked with the stored size before the value is read; false refuses it.
    bool getBlob(const std::string& key, std::string& value, std::string& error,
                 const std::function<bool(std::size_t)>& room = {});
    bool deleteBlob(const std::string& key, std::string& error);

    /// Undoes the transaction that a request left open when it was cut short: by a failure to allocate memory
    /// outside the engine, say.
    void endTransaction();

    void abortLongStatements() { closing = true; }
    /// The limit of each statement, or of each list; and the time by which they stop in any case, for a request that
    /// has spent part of its limit before it reached this connection.
    void limitStatementTime(std::chrono::milliseconds limit,
                            std::chrono::steady_clock::time_point latest = std::chrono::steady_clock::time_point::max())
    {
        statementTimeLimit = limit;
        latestEnd = latest;
    }

    /// Any thread may stop the request of this number while it is under way, with a watch's code or noRoom.
    void interrupt(std::uint64_t request, int code) { watch.interrupt(request, code); }
    /// Before each request, whose number is larger than the last one's.
    void beginRequest(std::uint64_t request)
    {
        watch.beginRequest(request);
        stopped = false;
        commitRefused = false;
    }
    /// For the request under way: where given, asked before it commits anything that it wrote. False undoes it all,
    /// and the request fails as one stopped at its limit: it changed nothing.
    void confirmCommits(std::function<bool()> ask);
    /// The request since then failed as it ran to its time limit, and changed nothing.
    bool stoppedAtLimit() const { return stopped; }
    bool interrupted() const { return watch.interrupted(); }

    /// What the authorizer knows beyond the statement: the file's virtual tables, made before it could refuse them,
    /// the tables that could not be brought back, and the watch of the statement that it compiles.
    struct Confinement {
        std::set<std::string> virtualTables;        ///< With the tables behind them, in lower case.
        std::vector<const UnusableTable*> unusable; ///< Those that the file still holds.
        const UnusableTable* refused = nullptr;     ///< The first whose use the statement was refused.
        const UnusableTable* dropping = nullptr;    ///< The one that the statement drops.
        bool droppingTable = false;  ///< The statement drops a table, whose counter and statistics the engine deletes.
        bool ownTransaction = false; ///< The server itself begins or ends a transaction.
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

    bool connect(const std::filesystem::path& path, const std::wstring& password, int flags,
                 const std::vector<UnusableTable>& unusableBefore, std::string& error);
    bool openFile(const std::filesystem::path& file, const std::wstring& password, int flags, std::string& error);
    bool applyKey(const std::wstring& password, std::string& error);
    /// The engine's busy handler while the file opens: waits until `busyUntil`.
    static int waitWhileOpening(void* connection, int attempts);
    bool watchFunctions(std::string& error);
    bool emptyStatistics(bool& emptied, std::string& error);
    /// Runs a step again while another program holds the file. A step gives the engine's result code.
    bool retryWhileBusy(const std::function<int(std::string& error)>& step, std::string& error);
    bool run(const std::string& sql, const Attempt& attempt, std::string& error);
    int runOnce(const std::string& storedSql, const Attempt& attempt, std::string& error);
    int runAllOnce(const std::vector<std::string>& storedSql, RowSink& rows, std::string& error);
    /// Compiles and runs one statement under the armed watch; `alone` refuses a text that holds more than one.
    int runStatement(const std::string& storedSql, const Attempt& attempt, bool alone, std::string& error);
    /// BEGIN, COMMIT or ROLLBACK of the server's own.
    int control(const char* statement, std::string& error);
    int readRows(sqlite3_stmt* statement, RowSink& rows, ReplySize& size) const;
    /// The engine's commit hook while commits are confirmed: non-zero turns the commit into a rollback.
    static int askToCommit(void* connection);

    bool confine(std::string& error);
    /// Which of the unusable tables the file still holds, and the pages where their rows and indexes begin; an
    /// engine's result code.
    int findUnusable(std::string& error);
    /// The unusable table that a compiled statement reads without any of its columns, which the authorizer is not
    /// asked about (count(*) does so); the engine's result code of looking.
    int readsUnusable(sqlite3_stmt* compiled, std::string& error);

    KeepAlive keepAlive;
    std::function<void()> beforeRetry;
    Statements statements = Statements::clients;
    std::atomic<bool> closing = false;
    std::atomic<std::chrono::milliseconds> statementTimeLimit{std::chrono::seconds{10}};
    std::atomic<std::chrono::steady_clock::time_point> latestEnd{std::chrono::steady_clock::time_point::max()};
    StatementWatch watch{closing};     ///< Armed from compiling a request's statements to their outcome.
    bool stopped = false;              ///< The request under way, or the last one, ran to its limit
    std::function<bool()> commitAsked; ///< Of the request under way, if it confirms its commits
    bool commitRefused = false;        ///< Its commit was undone, as it was not confirmed
    Confinement confinement{.watch = &watch};
    std::unique_ptr<WatchedFunctions> functions; ///< Outlives the connection, which calls them.
    std::unique_ptr<sqlite3, Closer> handle;
    std::chrono::steady_clock::time_point busyUntil; ///< While the file opens, its waits for a busy file end
    std::vector<std::string> restored;
    std::vector<UnusableTable> unusable;
    std::vector<std::pair<std::int64_t, const UnusableTable*>> unusablePages; ///< Of those that the file still holds
};
