#include "TrelnaSvr/core/database.h"

#include "TrelnaSvr/core/engine_connection.h"
#include "TrelnaSvr/core/engine_functions.h"
#include "TrelnaSvr/core/engine_process.h"
#include "TrelnaSvr/core/statement_watch.h"
#include "platform/system/dates.h"
#include "platform/system/failure.h"
#include "platform/system/memory.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"

#include <sqlcipher/sqlite3.h>

namespace {

/// The rows of a request that runs in this process.
class RowsInto final : public RowSink {
public:
    RowsInto(Rows& rows, const CDatabase::RowRoom& room) : rows{rows}, before{rows.size()}, asked{room} {}

    bool room(std::size_t bytes) override { return !asked || asked(bytes); }
    void take(Row row) override { rows.push_back(std::move(row)); }
    void restart() override { rows.resize(before); }

private:
    Rows& rows;
    const std::size_t before;
    const CDatabase::RowRoom& asked;
};

bool keepRows(bool succeeded, Rows& rows, std::size_t rowsBefore, const std::string& error)
{
    if (succeeded)
        return true;
    rows.resize(rowsBefore);
    if (error == CDatabase::tooLargeText || error == CDatabase::noRoomText) {
        // Rows of a failure are of no use, and these came close to what a message holds.
        rows.shrink_to_fit();
        giveBackFreeMemory();
    }
    return false;
}

/// The object whose turn the engine's thread holds for the request that it runs, if any.
thread_local const CDatabase* turnHeldFor = nullptr;

/// How often a wait for an open looks again at the requests that wait.
constexpr auto openTick = std::chrono::milliseconds{50};

} // namespace

const char* const CDatabase::beingOpenedText = EngineProcess::beingOpenedText;

CDatabase::CDatabase(KeepAlive keepAlive)
    : keepAlive{std::move(keepAlive)}, engineThread{[this] { serve(); }}, deadlineWatch{[this] { watchDeadlines(); }}
{
}

CDatabase::~CDatabase()
{
    // Those that wait are told first; those that hold the turn are run, as the turns wait for them.
    statementTurns.close();
    {
        const std::lock_guard lock{requestsMutex};
        closing = true;
    }
    requestCame.notify_all();
    requestWaits.notify_all();
    engineThread.join();
    deadlineWatch.join();
}

void CDatabase::watchDeadlines()
{
    // The engine's state is not told of, so it is looked at now and then while requests wait. A request whose time has
    // come while an engine could run it waits on for its turn, and is looked at again only at the next look: waiting
    // for a time that has passed would return at once, and go round without end while it waits.
    constexpr auto look = std::chrono::milliseconds{50};
    std::unique_lock lock{requestsMutex};
    while (!closing) {
        if (waitingRequests.empty()) {
            requestWaits.wait(lock);
        } else {
            const auto now = Clock::now();
            const auto due = firstDue();
            requestWaits.wait_until(lock, due > now ? std::min(due, now + look) : now + look);
        }
        // One waits only once the object has been opened, and its engine set.
        if (closing || waitingRequests.empty() || !engine || !engine->unavailable())
            continue;
        // Taken out while they are known to wait, and told once the lock that telling takes is free.
        std::vector<Turns::Granted> due;
        for (auto& [number, waiting] : waitingRequests)
            if (!waiting.expired && waiting.due <= Clock::now())
                if (Turns::Granted told = statementTurns.cancel(*waiting.claim)) {
                    waiting.expired = true;
                    due.push_back(std::move(told));
                }
        lock.unlock();
        for (const auto& told : due)
            told(false);
        due.clear();
        lock.lock();
    }
}

void CDatabase::serve()
{
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock{requestsMutex};
            requestCame.wait(lock, [this] { return closing || !inTurnRequests.empty(); });
            if (inTurnRequests.empty())
                return;
            next = std::move(inTurnRequests.front());
            inTurnRequests.pop_front();
        }
        next();
    }
}

CDatabase::Clock::time_point CDatabase::answerDue(Clock::time_point arrived) const
{
    return arrived + statementTimeLimit.load() + EngineProcess::longestBeyondLimit;
}

CDatabase::Clock::time_point CDatabase::firstAnswerDue()
{
    const std::lock_guard lock{requestsMutex};
    return firstDue();
}

CDatabase::Clock::time_point CDatabase::firstDue() const
{
    auto first = Clock::time_point::max();
    for (const auto& [number, waiting] : waitingRequests)
        first = std::min(first, waiting.due);
    return first;
}

void CDatabase::runInTurn(Turns::Claim& claim, Clock::time_point arrived, InTurn request, Run run, TurnOrder::Kind kind)
{
    std::uint64_t number = 0;
    {
        const std::lock_guard lock{requestsMutex};
        number = ++requestsAsked;
        waitingRequests.emplace(number, WaitingRequest{answerDue(arrived), &claim});
    }
    // Whether it was due while no engine could run it.
    const auto asked = [this, number] {
        const std::lock_guard lock{requestsMutex};
        const auto found = waitingRequests.find(number);
        const bool expired = found != waitingRequests.end() && found->second.expired;
        if (found != waitingRequests.end())
            waitingRequests.erase(found);
        return expired;
    };
    const auto onEngineThread = [this, &claim, arrived, request] {
        {
            const std::lock_guard lock{requestsMutex};
            inTurnRequests.push_back([this, &claim, arrived, request] { held(claim, arrived, request, false); });
        }
        requestCame.notify_one();
    };
    // Called once, on the thread that gave the turn back, or here when the turns have closed.
    const auto granted = [&claim, request, asked, onEngineThread](bool held) {
        const bool expired = asked();
        if (!held)
            return request(expired ? Turn::beingOpened : claim.withdrawn() ? Turn::withdrawn : Turn::abandoned);
        onEngineThread();
    };
    if (!(run == Run::inFull ? statementTurns.askInFull(claim, granted, kind)
                             : statementTurns.ask(claim, granted, kind))) {
        requestWaits.notify_one(); // the watch of the deadlines looks at it from now on
        return;
    }
    asked();
    // It finds the engine free and nobody waiting. On the thread that works for its claim, such as a server's handler,
    // it runs at once, which spares two switches of threads; not where it would wait for an engine to be started or
    // to open the file, nor where the engine has gone unnoticed since the last request, for this one would reap it
    // and start another.
    if (Turns::OnBehalfOf::by(claim) &&
        (!engine || (!engine->unavailable() && engine->processId() != 0 && !engine->hasGone())))
        return held(claim, arrived, request, true);
    onEngineThread();
}

void CDatabase::held(Turns::Claim& claim, Clock::time_point arrived, const InTurn& request, bool here)
{
    // The claim lives as long as its request. One that does not run costs nothing: a new address stays new, a run in
    // full is charged as its slice left it, and an address with no other request waiting has its next guessed by its
    // own statement alone.
    if (claim.wanted && !claim.wanted()) {
        statementTurns.giveBack(claim.party, false);
        return request(Turn::abandoned);
    }
    inTurn(claim.party, arrived, request, here);
}

void CDatabase::inTurn(const std::string& party, Clock::time_point arrived, const InTurn& request, bool here)
{
    // One that throws all the same, for want of memory, still gives the turn back.
    struct GiveBack {
        CDatabase& database;
        const std::string& party;
        bool handedOn = false;
        bool ran = true;
        ~GiveBack()
        {
            turnHeldFor = nullptr;
            if (!handedOn)
                database.statementTurns.giveBack(party, ran);
        }
    } giveBack{*this, party};

    const auto due = answerDue(arrived);
    if (engine && engine->opensFile())
        awaitOpen(due, true);
    turnHeldFor = this;
    const bool opened = !engine || !engine->opensFile();
    const int ran = engine ? engine->processId() : 0;
    if (!opened && Clock::now() >= std::min(due, firstAnswerDue())) {
        giveBack.ran = false;
        request(Turn::beingOpened);
    } else {
        if (engine)
            engine->countFrom(arrived);
        // A newcomer's first turn is limited to its slice (turn rule 6), while the engine is up to count it from the
        // request sent.
        stoppedAtItsSlice = false;
        sliceOfTurn.reset();
        if (engine && opened && engine->processId() != 0 && !engine->unavailable() && !engine->hasGone())
            sliceOfTurn = statementOrder->slice(party);
        request(Turn::held);
        sliceOfTurn.reset();
    }
    // The engine that this request ended is reaped, and the next opens the file: that is its party's time, however
    // long it takes, and the requests that wait meanwhile are told at their own times by the watch of the deadlines.
    // A request that ran at once does that on the engine's thread, where it waits for no network.
    if (here && engine && engine->processId() != ran) {
        {
            const std::lock_guard lock{requestsMutex};
            inTurnRequests.push_back([this, party, opened] {
                const GiveBack after{*this, party};
                settle(opened);
            });
        }
        giveBack.handedOn = true;
        requestCame.notify_one();
        return;
    }
    settle(opened);
}

void CDatabase::settle(bool opened)
{
    if (engine)
        engine->reapKilled();
    if (opened && engine && engine->opensFile())
        awaitOpen(Clock::time_point::max(), false);
}

void CDatabase::awaitOpen(Clock::time_point until, bool forWaiting)
{
    while (engine->opensFile()) {
        const auto bound = forWaiting ? std::min(until, firstAnswerDue()) : until;
        const auto now = Clock::now();
        if (now >= bound)
            return;
        std::string error;
        // A failed open leaves no engine, and the next request starts one.
        if (engine->awaitOpened(std::min(bound, now + openTick), error) == EngineProcess::Opening::failed)
            return;
    }
}

std::unique_ptr<CDatabase> CDatabase::Open(const std::filesystem::path& path, const std::wstring& password,
                                           KeepAlive keepAlive, bool& ok, std::string& error, Statements statements)
{
    auto database = std::make_unique<CDatabase>(std::move(keepAlive));
    if (statements == Statements::owners) {
        database->local = std::make_unique<EngineConnection>(database->keepAlive);
        ok = database->local->open(path, password, false, EngineConnection::Statements::owners, error);
    } else {
        database->engine = std::make_unique<EngineProcess>(path, password, database->keepAlive);
        ok = database->engine->start(error);
    }
    if (!ok) {
        database->local.reset();
        database->engine.reset();
    }
    return database;
}

std::unique_ptr<CDatabase> CDatabase::Create(const std::filesystem::path& path, const std::wstring& password,
                                             KeepAlive keepAlive, bool& ok, std::string& error)
{
    auto database = std::make_unique<CDatabase>(std::move(keepAlive));
    database->local = std::make_unique<EngineConnection>(database->keepAlive);
    ok = database->local->open(path, password, true, EngineConnection::Statements::clients, error);
    if (!ok)
        database->local.reset();
    return database;
}

std::string CDatabase::ErrorText(int code)
{
    return EngineConnection::ErrorText(code);
}

std::string CDatabase::timedOutText(std::chrono::milliseconds limit)
{
    return EngineConnection::timedOutText(limit);
}

template <class OnLocal, class OnEngine>
bool CDatabase::run(const OnLocal& onLocal, const OnEngine& onEngine, std::string& error)
{
    // A request that runs in its turn on the engine's thread holds it already.
    std::optional<Turns::Place> turn;
    if (turnHeldFor != this)
        turn.emplace(statementTurns);
    if (local)
        return onLocal(*local);
    if (!engine)
        return fail(error, EngineConnection::notOpenText);
    // The request in turn, whose first operation alone has the slice.
    const auto slice = turnHeldFor == this ? std::exchange(sliceOfTurn, std::nullopt) : std::nullopt;
    if (slice)
        engine->limitNextRequest(*slice);
    const bool succeeded = onEngine(*engine);
    if (slice)
        stoppedAtItsSlice = engine->stoppedAtLimit();
    return succeeded;
}

bool CDatabase::Execute(const std::string& sql, Rows& rows, std::string& error, const RowRoom& room)
{
    const auto rowsBefore = rows.size();
    const bool succeeded = run(
        [&](EngineConnection& connection) {
            RowsInto sink{rows, room};
            return connection.execute(sql, sink, error);
        },
        [&](EngineProcess& process) { return process.execute(sql, rows, error, room); }, error);
    return keepRows(succeeded, rows, rowsBefore, error);
}

bool CDatabase::Query(const std::string& sql, Rows& rows, std::string& error, const RowRoom& room)
{
    rows.clear();
    return Execute(sql, rows, error, room);
}

bool CDatabase::ExecuteAll(const std::vector<std::string>& statements, Rows& rows, std::string& error,
                           const RowRoom& room)
{
    const auto rowsBefore = rows.size();
    const bool succeeded = run(
        [&](EngineConnection& connection) {
            RowsInto sink{rows, room};
            return connection.executeAll(statements, sink, error);
        },
        [&](EngineProcess& process) { return process.executeAll(statements, rows, error, room); }, error);
    return keepRows(succeeded, rows, rowsBefore, error);
}

bool CDatabase::PutBlob(const std::string& key, const std::string& value, std::string& error)
{
    return run([&](EngineConnection& connection) { return connection.putBlob(key, value, error); },
               [&](EngineProcess& process) { return process.putBlob(key, value, error); }, error);
}

bool CDatabase::GetBlob(const std::string& key, std::string& value, std::string& error, const RowRoom& room)
{
    return run([&](EngineConnection& connection) { return connection.getBlob(key, value, error, room); },
               [&](EngineProcess& process) { return process.getBlob(key, value, error, room); }, error);
}

bool CDatabase::DeleteBlob(const std::string& key, std::string& error)
{
    return run([&](EngineConnection& connection) { return connection.deleteBlob(key, error); },
               [&](EngineProcess& process) { return process.deleteBlob(key, error); }, error);
}

void CDatabase::abortLongStatements()
{
    if (local)
        local->abortLongStatements();
    if (engine)
        engine->abortLongStatements();
}

void CDatabase::limitStatementTime(std::chrono::milliseconds limit)
{
    statementTimeLimit = limit;
    statementOrder->setLag(limit);
    if (local)
        local->limitStatementTime(limit);
    if (engine)
        engine->limitStatementTime(limit);
}

const std::vector<std::string>& CDatabase::restoredTables() const
{
    static const std::vector<std::string> none;
    return local ? local->restoredTables() : engine ? engine->restoredTables() : none;
}

const std::vector<UnusableTable>& CDatabase::unusableTables() const
{
    static const std::vector<UnusableTable> none;
    return local ? local->unusableTables() : engine ? engine->unusableTables() : none;
}

int CDatabase::engineProcessId() const
{
    return engine ? engine->processId() : 0;
}

std::wstring getSqliteVersionText()
{
    const std::wstring sourceId = toWide(sqlite3_sourceid());
    const std::wstring day = sourceId.substr(0, sourceId.find(L' ')); // YYYY-MM-DD
    const std::wstring date =
        day.size() == 10 ? day.substr(8) + L" " + monthAbbreviation(toInt(day.substr(5, 2))) + L" " + day.substr(0, 4)
                         : L"";
    return L"SQLite " + toWide(sqlite3_libversion()) + L" " + date;
}

std::wstring getSqlCipherVersionText()
{
    StatementWatch::watchEngineAllocations();
    sqlite3* connection = nullptr;
    sqlite3_open(":memory:", &connection);
    std::string ignored;
    refuseEngineFunctions(connection, ignored); // as on every connection of the server, though this one runs nothing
    std::string version;
    const auto keepFirstValue = [](void* target, int, char** values, char**) {
        *static_cast<std::string*>(target) = values[0] ? values[0] : "";
        return 0;
    };
    sqlite3_exec(connection, "PRAGMA cipher_version;", keepFirstValue, &version, nullptr);
    sqlite3_close(connection);
    return L"SQLCipher " + toWide(version);
}
