#pragma once

#include "Dbwire/messages.h"
#include "TrelnaSvr/core/engine_protocol.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChildProcess;
class MessageSocket;

/// The database engine in a process of its own: the program beside the server's that holds the file open and runs
/// the clients' requests, confined as `CDatabase` says. The engine stops what its watch can stop; a request that it
/// has not answered a second after its limit, or that brings it down, costs it its process. This object then kills it,
/// answers the request with why, and starts another at once, whose first open of the file undoes what the killed one
/// had not committed. A newcomer's slice is ended so a second after the slice, unless the engine has asked to commit
/// by then: it commits nothing that it has not been let commit, so one ended at its slice changed nothing, and runs
/// again in full as one that the watch stopped. One request at a time: the caller takes turns.
///
/// Whatever the engine does, a request is answered at most two seconds past its limit, counted from its turn, and one
/// that waits for an open at most two seconds past its limit from when it came whole (countFrom). While the engine
/// opens the file it says at least every quarter second that it is at work, from a thread of its own: the beat shows
/// that it lives, not that the open moves, so an open that the disk holds is waited for, not replaced. An engine that
/// says nothing for two seconds then, or that takes nothing of its open request or of a request for two seconds, is
/// frozen: it is killed, and another is started. The third in a row that freezes as it opens is the last, over however
/// many waits for the open: the open fails, and until an engine has opened the file again, so does each that
/// freezes as it opens, with the request that needs it. Each message to the engine, its open request and the answers
/// that it asks for included, goes within that rule, and none outlasts the stop. A request that it never read runs on
/// the next one, in what is left of its time; a newcomer's slice, whose engine is ended at the slice first, runs in
/// full on the next. A request that waits for an engine still at work on its open is told so,
/// and that open goes on for the next request.
///
/// A killed engine is not waited for before its request is answered; its end is looked for a moment after, in the time
/// of the party whose request it ran (reapKilled). One that the system holds past SIGKILL, in a disk's wait say, is
/// kept beside the next engine until it ends; while one is kept so, the next killed engine is looked for that moment
/// before its successor is started, as it mostly ends at once. At most one is kept so: while it has not ended, the next
/// killed engine stays in the place of its successor, and every request that needs an engine, the one in its turn and
/// those that wait, is told at two seconds past its limit from when it came whole that the database is being opened.
/// Once the server is closing, no engine is started and no wait outlasts the stop, which lets go what has not ended.
class EngineProcess {
public:
    using KeepAlive = std::function<bool()>;
    using RowRoom = std::function<bool(std::size_t bytes)>;

    /// The engine's program, in the program folder.
    static constexpr const char* programName = "TrelnaSvrEngine32";

    /// How long past its limit a request is waited for, beyond which its engine is killed.
    static constexpr std::chrono::seconds grace{1};
    /// How long past its limit a request may wait for an open or for a new engine, counted from its turn, and for an
    /// open from when it came whole.
    static constexpr std::chrono::seconds longestBeyondLimit{2};
    /// An engine that says nothing for so long while it opens, or takes nothing of a request for so long, is stuck. An
    /// open itself may take long: it undoes what a killed engine left unfinished, and may bring old tables back to the
    /// client's grammar.
    static constexpr std::chrono::seconds longestSilence{2};
    /// An open gives up after so many engines in a row that fell silent as they opened, over however many waits for
    /// it, and so does each later one whose engine falls silent before another has opened the file.
    static constexpr int mostSilentEngines = 3;
    /// After closing, how long a statement may run before the engine stops it; and how long after closing requests
    /// may still run, so that a stop never waits long whatever they do.
    static constexpr std::chrono::seconds longestWhileClosing{1};
    static constexpr std::chrono::seconds lastWhileClosing{3};
    /// How long from its kill a killed engine is looked for, once its request has been answered, before it is kept
    /// beside the next, unreaped: the system may hold it past SIGKILL, in a disk's wait, say.
    static constexpr std::chrono::seconds longestReap{1};

    EngineProcess(std::filesystem::path file, std::wstring password, KeepAlive keepAlive);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    /// Starts the engine and has it open the file.
    bool start(std::string& error);

    bool execute(const std::string& sql, Rows& rows, std::string& error, const RowRoom& room);
    bool executeAll(const std::vector<std::string>& statements, Rows& rows, std::string& error, const RowRoom& room);
    bool putBlob(const std::string& key, const std::string& value, std::string& error);
    /// `room` is asked with the stored size before the value is read.
    bool getBlob(const std::string& key, std::string& value, std::string& error, const RowRoom& room);
    bool deleteBlob(const std::string& key, std::string& error);

    /// Any thread. From now on a request that has run for a second stops, and none runs past three seconds from now.
    void abortLongStatements();
    /// Any thread; from the next request.
    void limitStatementTime(std::chrono::milliseconds limit) { statementTimeLimit = limit; }
    /// In the turn: the engine's watch stops the next request once it has run for so long, where that is less than the
    /// limit: a newcomer's slice, counted from the message sent, so given only while the engine is up. What the watch
    /// cannot stop is ended a second past the slice, unless the engine has been let commit by then; once it has, it is
    /// ended at the limit, as any request.
    void limitNextRequest(std::chrono::milliseconds slice) { nextLimit = slice; }
    /// In the turn: the last request changed nothing, as it ran to its limit: the engine said that its watch stopped it
    /// there, or it was a slice whose engine was ended before it had been let commit. An engine ended under any other
    /// request tells nothing of what it did, and does not count.
    bool stoppedAtLimit() const { return lastStopped; }

    /// The tables that the first engine brought back to the client's grammar as it opened the file.
    const std::vector<std::string>& restoredTables() const { return restored; }
    /// Those that it could not bring back. Each later engine is told of them rather than trying again, save those that
    /// it could not write only because the file was busy, which it tries again.
    const std::vector<UnusableTable>& unusableTables() const { return unusable; }

    /// The engine's process, while one runs.
    int processId() const { return pid; }
    /// In the turn: the engine that runs has gone since its last request, as seen now without waiting. The next request
    /// would find it so, and replace it.
    bool hasGone() const;

    /// Why a request was not run: it waited its time for an engine still at work on its open.
    static constexpr const char* beingOpenedText = "The database is being opened. Try again in a moment.";

    using Clock = std::chrono::steady_clock;

    /// The next request came whole then, which bounds its wait for an open; otherwise, at its turn.
    void countFrom(Clock::time_point arrived) { nextArrived = arrived; }
    /// A new engine is at work on its open of the file.
    bool opensFile() const { return opening; }
    /// Any thread: an engine is being ended at a request's limit and another started, or opens the file, or none can
    /// be started while two killed ones have not ended.
    bool unavailable() const { return replacing || opening || placeHeld; }

    /// After a request, in the time of its party: waits for the end of an engine that was killed, until a moment after
    /// its kill and not past the stop, and reaps it. One that has not ended by then stays kept.
    void reapKilled();

    enum class Opening { opened, underWay, failed };
    /// Waits for the engine's open until then, and replaces an engine that falls silent meanwhile, counting those in a
    /// row from one wait to the next. Under way: the engine is still at work on it when the time comes.
    Opening awaitOpened(Clock::time_point until, std::string& error);

private:
    struct Exchange;

    /// A request of this kind, with its number, the time limit and whether the server is closing. Its time runs from
    /// now, when it has its turn.
    engine::Writer request(engine::Kind kind, Exchange& exchange);
    /// A value that ends the request goes from where it lies, as its last text's bytes.
    bool run(const engine::Writer& message, Exchange& exchange, std::string& error, std::string_view value = {});
    enum class Delivery { taken, refused, stopped };
    /// The message and then the value as its last text's bytes. Refused when the engine has gone before it took the
    /// message, has taken nothing of it for a while, or has not taken it all by then; stopped when the server closes
    /// meanwhile.
    Delivery deliver(const engine::Writer& message, std::string_view value, Clock::time_point until);
    bool follow(Exchange& exchange, std::string& error);
    /// Its engine is ended at its deadline: at its limit, or, a slice not let commit, at the slice's end.
    bool endAtDeadline(const Exchange& exchange, std::string& error);
    /// Whether the engine has not read all of the request sent to it, and so has run nothing of it. If so, it is left
    /// paused, to be ended.
    bool leftRequestUnread();
    enum class Ending { timedOut, byItself };
    /// The request ends with the engine, which is killed unless it has gone by itself; another starts unless the
    /// server is closing.
    bool endEngine(Ending ending, std::chrono::milliseconds limit, std::string& error);
    /// Starts the engine and has it open the file, which it answers later; its open request goes as the open is
    /// awaited. A killed engine that has not ended where another is kept already is waited for until then: the time
    /// of the request that needs it, from when it came whole.
    bool spawn(std::string& error, Clock::time_point until);
    /// Whether an engine may be started: at most one killed one that has not ended is kept. Waits until then for one to
    /// end, and not past the stop.
    bool roomForEngine(Clock::time_point until);
    /// Kills the engine and lets it go without waiting for its end: it is stuck, or had part of a message.
    void killEngine();
    /// Lets the engine go: it ends as it sees our end closed, or is killed, and is kept beside the next until it is
    /// seen to end.
    void letGo(bool kill);
    /// To what the engine asks about the request: false once it has not been taken in time.
    bool answerEngine(bool goOn, const Exchange& exchange);
    /// What must reach the engine while it works.
    void tell(const engine::Writer& message);
    /// The request under way stops with the code, a watch's or noRoom.
    void interrupt(Exchange& exchange, int code);
    /// Those of a message of rows, or of the last message.
    void takeRows(engine::Reader& reader, Exchange& exchange);
    /// The head of the one row that the engine sends alone once its room has been given; false for a message that is
    /// not that row's, or a row that would hold more than was charged.
    bool beginChargedRow(engine::Reader& reader, Exchange& exchange, std::size_t charged);
    /// Each of its names and values in turn, taken out of its message as a buffer of its own; false for one that
    /// would hold more than is left of the charge.
    bool takeRowText(std::string&& message, engine::Reader& reader, Exchange& exchange);
    void stop();
    /// Since when the server is closing, once it is.
    std::optional<Clock::time_point> closing() const;

    const std::filesystem::path file;
    const std::wstring password;
    const KeepAlive keepAlive;
    std::atomic<std::chrono::milliseconds> statementTimeLimit{std::chrono::seconds{10}};
    std::atomic<Clock::rep> closingSince{0}; ///< 0 until closing
    std::unique_ptr<ChildProcess> process;   ///< The engine; once killed, until it is seen to end, where one is kept
    std::unique_ptr<ChildProcess> ending;    ///< Killed and kept beside, until it is seen to end
    std::vector<std::string> restored;
    std::vector<UnusableTable> unusable;
    bool openedOnce = false;
    std::optional<Clock::time_point> nextArrived;
    std::optional<std::chrono::milliseconds> nextLimit;
    bool lastStopped = false;
    std::atomic<bool> opening = false;      ///< The engine has not yet answered that it opened the file
    std::atomic<bool> replacing = false;    ///< From the end of a request's engine until its successor has started
    std::atomic<bool> placeHeld = false;    ///< A killed engine that has not ended is in the place of the next
    Clock::time_point killedAt;             ///< Of the engine killed last
    Clock::time_point heardFrom;            ///< While it opens: when the engine last said something, or started
    int silentEngines = 0;                  ///< In a row that fell silent as they opened, since one opened the file
    std::uint64_t requests = 0;             ///< Sent so far, which numbers each
    std::atomic<int> pid{0};                ///< Of the process, for those who would watch it
    std::unique_ptr<MessageSocket> channel; ///< The requests and what the engine answers
    std::unique_ptr<MessageSocket> control; ///< What steers the request under way
};
