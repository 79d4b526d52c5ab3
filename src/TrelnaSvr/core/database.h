#pragma once

#include "Dbwire/messages.h"
#include "TrelnaSvr/core/client_table_forms.h"
#include "platform/system/turns.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class EngineConnection;
class EngineProcess;

/// The server's one connection to its SQLCipher file. Any thread may use it.
///
/// Texts are UTF-8 on this side and stored text in the file. Statements come from the network, so they can reach the
/// tables of this file and nothing else: no other file, no pragma, no transaction that outlasts them, no function
/// beyond the core and date functions, no virtual table and no table behind one, no internal table. They can make
/// tables as the client makes them, and nothing else that the schema would hold: no index, view or trigger, no
/// statistics, nothing that the file would run on a later statement. What a file already holds of that fails
/// whenever it would run. Nor can a statement run longer than its limit, compiling or running: the engine runs them
/// in a process of its own, which is killed a second past the limit, or when the statement brings it down, and
/// started again. Nor can a statement take more memory than that process is allowed.
class CDatabase {
public:
    /// Below the client's wait for a reply, so that the others' requests are answered meanwhile.
    static constexpr std::chrono::seconds defaultStatementTimeLimit{10};

    /// Called between the steps of a long operation; false aborts it.
    using KeepAlive = std::function<bool()>;

    /// Whose statements an object runs. Clients' are confined as above. The owner's are run as any program that holds
    /// the key would run them, in this process: for the tools and tests that shape a file as an older version, a
    /// damaged disk or such a program would leave it, and for a look at a file before it is served. Nothing from the
    /// network reaches an object of the owner's.
    enum class Statements { clients, owners };

    /// An empty password means no encryption. After a failure the object answers everything with "Database not open".
    static std::unique_ptr<CDatabase> Open(const std::filesystem::path& path, const std::wstring& password,
                                           KeepAlive keepAlive, bool& ok, std::string& error,
                                           Statements statements = Statements::clients);

    /// Like Open, but a missing file is created, and the statements, the server's own, run in this process.
    static std::unique_ptr<CDatabase> Create(const std::filesystem::path& path, const std::wstring& password,
                                             KeepAlive keepAlive, bool& ok, std::string& error);

    explicit CDatabase(KeepAlive keepAlive);
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    static std::string ErrorText(int code);

    /// Asked before the rows of a result hold so many more bytes of memory; false refuses the result.
    using RowRoom = std::function<bool(std::size_t bytes)>;

    /// Why a result was refused when the room asked for was not given.
    static constexpr const char* noRoomText = "The server is busy sending other replies. Try again in a moment.";
    /// Why a result was refused that would not fit a message, or the room that it may ever have.
    static constexpr const char* tooLargeText = "The result is too large";

    /// Runs the text's statement (a client's text holds no other) and appends its rows. It fails once they outgrow
    /// what a message holds, or the room.
    bool Execute(const std::string& sql, Rows& rows, std::string& error, const RowRoom& room = {});

    /// Empties the rows, then Execute.
    bool Query(const std::string& sql, Rows& rows, std::string& error, const RowRoom& room = {});

    /// Runs the statements in order as one transaction that no other statement enters, and appends the rows of each.
    /// A failure of any, the time limit (which is that of the whole list), too large a result, a refused room or a
    /// stop undoes them all and leaves the rows as they were. Each text holds one statement.
    bool ExecuteAll(const std::vector<std::string>& statements, Rows& rows, std::string& error,
                    const RowRoom& room = {});

    /// Replaces the stored value; an empty value deletes the key.
    bool PutBlob(const std::string& key, const std::string& value, std::string& error);
    /// With a room, that is asked with the stored size before the value is read.
    bool GetBlob(const std::string& key, std::string& value, std::string& error, const RowRoom& room = {});
    bool DeleteBlob(const std::string& key, std::string& error);

    /// From now on a statement that has run for a second fails with "Operation aborted", and changes nothing.
    void abortLongStatements();

    /// A statement that runs longer fails, and changes nothing. The requests' turns guess no statement to come at
    /// more (turn rules 4 and 5 in docs/server-rules.md).
    void limitStatementTime(std::chrono::milliseconds limit);

    /// The error of a statement that has outrun the limit.
    static std::string timedOutText(std::chrono::milliseconds limit);

    /// The tables whose stored form went beyond the client's when a clients' object opened the file, now back in it.
    const std::vector<std::string>& restoredTables() const;
    /// Those that could not be brought back, which stay as they were: every statement on one but DROP TABLE fails with
    /// "Table X cannot be used: " and why, and after a DROP TABLE its name is free.
    const std::vector<UnusableTable>& unusableTables() const;

    /// The engine's process of a clients' object, while one runs; 0 otherwise.
    int engineProcessId() const;

    /// The order of the requests' turns, which they charge with the time that each holds the engine: a party's
    /// request waits for at most the one under way, then for those of parties that have used less of the time that
    /// kept others waiting, and for its own party's earlier ones. For the turns that requests take on their way here
    /// to go by it too, such as a server's handlers', and for a server's connections to keep their addresses known.
    const std::shared_ptr<TurnOrder>& turnOrder() const { return statementOrder; }

    /// How a request handed to runInTurn fared: it holds the engine's turn, on the engine's thread or where it was
    /// asked; or its claim was withdrawn while it waited; or nobody wants it any longer (its party when its turn came,
    /// or the object, which closes); or a new engine was still opening the file when the request had waited its limit
    /// and 2 seconds.
    enum class Turn { held, withdrawn, abandoned, beingOpened };
    using InTurn = std::function<void(Turn)>;

    /// What a request asks its turn for: to run as it came; or, asked in its turn once it stopped at its slice
    /// (stoppedAtSlice), to run in full, as the runs in full of all addresses go (turn rule 6 in docs/server-rules.md).
    enum class Run { asItCame, inFull };

    /// Runs `request` in the claim's turn without a thread waiting for it: once the turn comes, on a thread kept for
    /// the engine, where the operations above take no turn of their own; otherwise, on any thread, with why not, and
    /// then it must not wait. One that finds the engine free and nobody waiting, asked on the thread that works for
    /// its claim (Turns::OnBehalfOf), runs there before this returns, as on the engine's thread, unless the engine is
    /// being started or opens the file, or has gone since the last request. Its statements' time runs from `arrived`,
    /// when the request came whole. At most one statement of another party's (its limit and a second) is under way
    /// ahead of a request, then those that rank ahead of it. The turn is given back once it returns, except that after
    /// a request whose engine was ended the engine's thread keeps it in the same party's name while the killed engine
    /// is reaped and the new one opens the file: the party whose statement ended the engine is charged for that, and
    /// the order stays as it was. A request that waits while an engine is ended or opens, or while none can be started
    /// for killed ones that have not ended, is answered "being opened" at its limit and 2 seconds, at the latest. A
    /// request that is not run, its party gone as its turn comes or the request answered "being opened", is charged to
    /// nobody; where its party has no other request waiting, its next is guessed by its own kind alone, and a new party
    /// stays new. `kind` is what it asks for, such as its statement's shape, by which its turn is guessed from its
    /// party's earlier ones (turn rule 4).
    void runInTurn(Turns::Claim& claim, std::chrono::steady_clock::time_point arrived, InTurn request,
                   Run run = Run::asItCame, TurnOrder::Kind kind = TurnOrder::noKind);

    /// Why a request was not run: it waited its time for an engine still at work on its open.
    static const char* const beingOpenedText;

    /// In a request's turn, after its operation: the request was a newcomer's, limited to its slice of the engine
    /// (turn rule 6 in docs/server-rules.md), and it changed nothing: the engine's watch stopped it there, with no
    /// transaction left open (a statement is undone, a list of them is one transaction, a value is written by one
    /// statement), or the watch could not, and its engine was ended a second past the slice before it could commit. It
    /// must ask for its turn again at once, to run in full (Run::inFull), keeping the time when it came, its party
    /// known by then. A newcomer's request has its slice only on a clients' object whose engine is up as its turn
    /// begins; otherwise it runs in full.
    bool stoppedAtSlice() const { return stoppedAtItsSlice; }

private:
    /// Runs one request, one at a time, on whichever engine the object has.
    template <class OnLocal, class OnEngine>
    bool run(const OnLocal& onLocal, const OnEngine& onEngine, std::string& error);

    using Clock = std::chrono::steady_clock;
    /// The engine's thread: the requests that hold the turn, one after another.
    void serve();
    /// Holding the turn, on the engine's thread or here, where it was asked.
    void held(Turns::Claim& claim, Clock::time_point arrived, const InTurn& request, bool here);
    void inTurn(const std::string& party, Clock::time_point arrived, const InTurn& request, bool here);
    /// After a request, in its turn: the engine that it ended is reaped, and the next opens the file, if it had opened.
    void settle(bool opened);
    /// While a new engine opens the file, for at most so long, and, for a request that waits for it, not beyond the
    /// time of another that waits.
    void awaitOpen(Clock::time_point until, bool forWaiting);
    /// When the first of those that wait is to be answered.
    Clock::time_point firstAnswerDue();
    /// Under the lock.
    Clock::time_point firstDue() const;
    void watchDeadlines();
    Clock::time_point answerDue(Clock::time_point arrived) const;

    KeepAlive keepAlive;
    std::shared_ptr<TurnOrder> statementOrder = std::make_shared<TurnOrder>(defaultStatementTimeLimit);
    std::atomic<std::chrono::milliseconds> statementTimeLimit{defaultStatementTimeLimit};
    /// Held from a request's start to its outcome; taken in turn by the thread's party, a client's address.
    Turns statementTurns{1, 1, statementOrder};
    std::unique_ptr<EngineConnection> local; ///< Of the owner's statements, and of a new file
    std::unique_ptr<EngineProcess> engine;   ///< Of the clients'
    /// Of the request in turn, which only it reads and writes
    std::optional<std::chrono::milliseconds> sliceOfTurn;
    bool stoppedAtItsSlice = false;

    std::mutex requestsMutex;
    std::condition_variable requestCame;              ///< For the engine's thread
    std::condition_variable requestWaits;             ///< For the watch of the deadlines
    std::deque<std::function<void()>> inTurnRequests; ///< Those that hold the turn
    /// One that waits for the turn: when it is to be answered, at the latest, if no engine can run it by then.
    struct WaitingRequest {
        Clock::time_point due;
        Turns::Claim* claim;
        bool expired = false; ///< It has been told
    };
    std::map<std::uint64_t, WaitingRequest> waitingRequests; ///< By their number
    std::uint64_t requestsAsked = 0;
    bool closing = false;
    std::thread engineThread; ///< These last, so that they start once all else is constructed
    /// Answers the requests that wait while an engine is ended and another opens the file, or none can be started,
    /// each at its limit and 2 seconds from when it came, whatever the engine's thread does meanwhile.
    std::thread deadlineWatch;
};

std::wstring getSqliteVersionText();    ///< "SQLite 3.15.2 28 Nov 2016"
std::wstring getSqlCipherVersionText(); ///< "SQLCipher 3.4.1"
