#include "TrelnaSvr/core/engine_process.h"

#include "Dbwire/envelope.h"
#include "TrelnaSvr/core/engine_connection.h"
#include "TrelnaSvr/core/engine_protocol.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/message_socket.h"
#include "platform/system/process.h"
#include "platform/system/text.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

/// How often a wait looks at what the rest of the server asks.
constexpr auto tick = 100ms;

constexpr std::size_t longestMessage = 2 * messageLimit + 1024 * 1024;

/// What a message of a charged row's name or value holds beside its text: its kind and the text's length.
constexpr std::size_t rowTextHead = 1 + 8;

/// Why a request was not run: the engines that it came to took none of it, and its time has gone.
constexpr const char* notTakenText = "The database engine did not take the request. Try again in a moment.";

/// A text that lies in the message, as long as a message may be: moved to the front of it rather than copied. The
/// room of what the message held beside it stays the text's until the text goes.
std::string takenOut(std::string&& message, std::string_view text)
{
    if (text.empty())
        return {};
    const auto at = static_cast<std::size_t>(text.data() - message.data());
    const std::size_t size = text.size();
    message.erase(0, at);
    message.resize(size);
    return std::move(message);
}

} // namespace

namespace {

/// Marks an engine being ended and another started, for those who would tell the requests that wait meanwhile; as it
/// was once done.
class Replacing {
public:
    explicit Replacing(std::atomic<bool>& flag) : flag{flag}, before{flag.exchange(true)} {}
    Replacing(const Replacing&) = delete;
    Replacing& operator=(const Replacing&) = delete;
    ~Replacing() { flag = before; }

private:
    std::atomic<bool>& flag;
    const bool before;
};

} // namespace

/// What one request gathers from the engine's answers.
struct EngineProcess::Exchange {
    std::uint64_t id = 0;
    Rows* rows = nullptr;
    std::size_t rowsBefore = 0;
    const RowRoom* room = nullptr;
    std::string* value = nullptr;
    std::chrono::milliseconds limit{0};
    /// A newcomer's slice, shorter than the limit: the engine asks before it commits, and is ended at its slice and
    /// the second beyond it unless it has been let commit.
    std::optional<std::chrono::milliseconds> slice;
    Clock::time_point answerBy;  ///< Its turn, its limit and the time that it may wait beyond
    Clock::time_point openBy;    ///< The same from when it came whole, for a wait for an open
    Clock::time_point deadline;  ///< At its limit and the second beyond it, or sooner while the server closes
    Clock::time_point sliceEnds; ///< At its slice and the second beyond it
    bool committing = false;     ///< It has been let commit
    bool refused = false;        ///< for want of room: the result fails whatever the engine says
    std::size_t charged = 0; ///< The room given for the row that the engine sends next, alone; then what is left of it
    std::uint64_t rowTextsLeft = 0; ///< Of that row's names and values, once its head has come
    Row chargedRow;                 ///< What has come of it
    std::string column;             ///< The name whose value comes next
    bool interrupted = false;
    bool toldClosing = false;
    bool heard = false;         ///< the engine has answered something
    bool untaken = false;       ///< the engine went without reading the request, or was ended before it had
    Clock::time_point lookedAt; ///< Since when the engine has been seen to take nothing of it
    bool waitedForOpen = false;

    /// A statement that starts late has only the rest of its time, and leaves a second for its engine's end.
    Clock::time_point stopBy() const { return answerBy - grace; }
    /// When its engine is ended if it has not answered: what it may not commit has changed nothing by then.
    Clock::time_point endsBy() const { return slice && !committing ? std::min(deadline, sliceEnds) : deadline; }
    /// Ended now, it changed nothing that a run in full would not do whole: its slice has ended first.
    bool endsAtSlice() const { return slice && !committing && sliceEnds < deadline; }
};

EngineProcess::EngineProcess(std::filesystem::path file, std::wstring password, KeepAlive keepAlive)
    : file{std::move(file)}, password{std::move(password)}, keepAlive{std::move(keepAlive)}
{
}

EngineProcess::~EngineProcess()
{
    stop(); // what has not ended by now is let go
}

void EngineProcess::stop()
{
    letGo(false);
}

void EngineProcess::killEngine()
{
    letGo(true);
}

void EngineProcess::letGo(bool kill)
{
    const bool running = channel != nullptr;
    channel.reset();
    control.reset();
    pid = 0;
    opening = false;
    if (!process)
        return;
    if (!running) { // killed before, and kept until it ends: only looked at again
        roomForEngine(Clock::now());
        return;
    }
    // Closing our end ends the engine within a moment, as it sees that we have gone. One that is killed is not
    // waited for here: the request that it held is answered first, and its end is looked for after (reapKilled).
    process->closeSockets();
    if (kill || !process->waitForEnd(grace))
        process->kill();
    killedAt = Clock::now();
    // Unless one that the system holds is kept already: then this one, which mostly ends at once, is looked for a
    // moment, or it would stay in the place of the next engine.
    if (ending)
        process->waitForEnd(longestReap, [this] { return !closing() && keepAlive(); });
    roomForEngine(killedAt);
}

bool EngineProcess::roomForEngine(Clock::time_point until)
{
    while (true) {
        if (ending && ending->waitForEnd(0ms))
            ending.reset();
        if (process && process->waitForEnd(0ms))
            process.reset();
        // Where one is kept already, this one stays in the place of the next engine until either has ended.
        if (process && !ending)
            ending = std::move(process);
        placeHeld = process != nullptr;
        if (!process)
            return true;
        const auto now = Clock::now();
        if (now >= until || closing() || !keepAlive())
            return false;
        ending->waitForEnd(std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(until - now, tick)));
    }
}

void EngineProcess::reapKilled()
{
    const auto goOn = [this] { return !closing() && keepAlive(); };
    const auto left = [this] {
        return std::chrono::ceil<std::chrono::milliseconds>(
            std::max<Clock::duration>(killedAt + longestReap - Clock::now(), Clock::duration::zero()));
    };
    if (ending && ending->waitForEnd(left(), goOn))
        ending.reset();
    if (!channel && process && process->waitForEnd(left(), goOn))
        process.reset();
    if (!channel)
        roomForEngine(Clock::now());
}

bool EngineProcess::hasGone() const
{
    return channel && channel->otherEndGone();
}

bool EngineProcess::start(std::string& error)
{
    const bool started =
        spawn(error, Clock::time_point::max()) && awaitOpened(Clock::time_point::max(), error) == Opening::opened;
    reapKilled(); // those that fell silent on the way
    return started;
}

bool EngineProcess::spawn(std::string& error, Clock::time_point until)
{
    stop();
    if (!roomForEngine(until))
        return fail(error, closing() || !keepAlive() ? EngineConnection::abortedText : beingOpenedText);
    std::wstring reason;
    process = ChildProcess::start(programFolder() / programName, {}, reason);
    if (!process)
        return fail(error, "The database engine cannot be started: " + toNarrow(reason));
    channel = std::make_unique<MessageSocket>(process->socket(0), longestMessage);
    control = std::make_unique<MessageSocket>(process->socket(1), longestMessage);
    pid = process->id();
    opening = true;
    heardFrom = Clock::now();
    // The tables that it is told of may make it long: what the socket does not take now goes as the open is awaited.
    channel->startSending(
        engine::Writer{engine::Kind::open}.text(file.native()).text(toNarrow(password)).tables(unusable).message());
    return true;
}

EngineProcess::Opening EngineProcess::awaitOpened(Clock::time_point until, std::string& error)
{
    const auto failed = [&](std::string why) {
        error = std::move(why);
        return Opening::failed;
    };
    const auto goOn = [&] { return keepAlive() && !closing() && Clock::now() < until; };
    for (;;) {
        if (!keepAlive() || closing()) {
            killEngine(); // nothing that it opens would be used
            return failed(EngineConnection::abortedText);
        }
        bool silent = false;
        std::string answer;
        auto outcome = MessageSocket::Outcome::timedOut;
        if (channel->sendingLeft()) {
            // An engine that takes nothing of its open request for as long as it may be silent is frozen.
            const auto sending = channel->finishSending(longestSilence, tick, goOn);
            if (sending == MessageSocket::Sending::stopped) {
                if (Clock::now() >= until)
                    return Opening::underWay;
                continue;
            }
            heardFrom = Clock::now(); // it has begun to open the file
            silent = sending == MessageSocket::Sending::stalled;
            if (sending == MessageSocket::Sending::closed)
                outcome = MessageSocket::Outcome::closed;
        }
        if (!silent && outcome != MessageSocket::Outcome::closed) {
            const auto silentFrom = heardFrom + longestSilence;
            outcome = channel->receive(answer, std::min({until, silentFrom, Clock::now() + tick}));
            if (outcome == MessageSocket::Outcome::timedOut) {
                if (Clock::now() < silentFrom) {
                    if (Clock::now() >= until)
                        return Opening::underWay;
                    continue;
                }
                silent = true;
            }
        }
        if (silent) {
            // Frozen, or held where it cannot even say so: another may find the file as it should.
            const Replacing replaced{replacing};
            killEngine();
            if (++silentEngines >= mostSilentEngines)
                return failed("The database engine did not open the file: it gave no sign of work for " +
                              std::to_string(std::chrono::seconds{longestSilence}.count()) + " seconds, " +
                              std::to_string(silentEngines) + " times in a row");
            if (closing() || !keepAlive())
                return failed(EngineConnection::abortedText);
            if (!spawn(error, until))
                return Opening::failed;
            continue;
        }
        heardFrom = Clock::now();
        engine::Reader reader{answer};
        const engine::Kind kind = outcome == MessageSocket::Outcome::received ? reader.kind() : engine::Kind::done;
        if (kind == engine::Kind::opening && reader.complete())
            continue;
        if (kind != engine::Kind::opened) {
            process->waitForEnd(outcome == MessageSocket::Outcome::closed ? 500ms : 0ms);
            const std::wstring how = process->howItEnded();
            killEngine();
            return failed("The database engine did not open the file" + (how.empty() ? "" : ": " + toNarrow(how)));
        }
        opening = false;
        silentEngines = 0;
        const bool opened = reader.number() != 0;
        std::string openError = reader.text();
        std::vector<std::string> tables = reader.texts();
        std::vector<UnusableTable> left = reader.tables();
        if (!opened || !reader.complete()) {
            stop();
            return failed(reader.complete() ? std::move(openError) : "The database engine did not open the file");
        }
        // A later engine finds them as the first one left them.
        if (!openedOnce) {
            restored = std::move(tables);
            unusable = std::move(left);
            openedOnce = true;
        }
        return Opening::opened;
    }
}

void EngineProcess::abortLongStatements()
{
    Clock::rep none = 0;
    closingSince.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
}

std::optional<EngineProcess::Clock::time_point> EngineProcess::closing() const
{
    if (const auto since = closingSince.load(); since != 0)
        return Clock::time_point{Clock::duration{since}};
    return std::nullopt;
}

bool EngineProcess::answerEngine(bool goOn, const Exchange& exchange)
{
    // An engine that asks waits for the answer, which the socket takes at once unless the engine has frozen since.
    const auto more = [&] { return !closing() && keepAlive() && Clock::now() < exchange.endsBy(); };
    const engine::Writer message = engine::Writer{engine::Kind::answer}.number(goOn);
    return channel->send({message.message()}, longestSilence, tick, more) == MessageSocket::Sending::sent;
}

void EngineProcess::tell(const engine::Writer& message)
{
    if (control)
        control->send(message.message(), Clock::now() + tick);
}

engine::Writer EngineProcess::request(engine::Kind kind, Exchange& exchange)
{
    exchange.id = ++requests;
    exchange.limit = statementTimeLimit.load();
    // The engine's watch stops a slice where it can; what it cannot stop is ended a second past it, and may commit
    // nothing before the server has let it.
    if (nextLimit && *nextLimit < exchange.limit)
        exchange.slice = nextLimit;
    const auto watched = exchange.slice.value_or(exchange.limit);
    exchange.answerBy = Clock::now() + exchange.limit + longestBeyondLimit;
    exchange.openBy =
        std::min(exchange.answerBy, nextArrived.value_or(Clock::now()) + exchange.limit + longestBeyondLimit);
    nextArrived.reset();
    nextLimit.reset();
    lastStopped = false;
    engine::Writer message{kind};
    message.number(exchange.id)
        .number(static_cast<std::uint64_t>(watched.count()))
        .number(closing().has_value())
        .number(static_cast<std::uint64_t>(exchange.stopBy().time_since_epoch().count()))
        .number(exchange.slice.has_value());
    return message;
}

EngineProcess::Delivery EngineProcess::deliver(const engine::Writer& message, std::string_view value,
                                               Clock::time_point until)
{
    // A stop cuts off a send that waits for room, such as one to a frozen engine; so does the end of the request's
    // time, for an engine that takes a little now and then.
    const auto goOn = [&] { return !closing() && keepAlive() && Clock::now() < until; };
    switch (channel->send({message.message(), value}, longestSilence, tick, goOn)) {
    case MessageSocket::Sending::sent: return Delivery::taken;
    case MessageSocket::Sending::stopped: return Clock::now() < until ? Delivery::stopped : Delivery::refused;
    case MessageSocket::Sending::closed:
    case MessageSocket::Sending::stalled: break;
    }
    return Delivery::refused;
}

bool EngineProcess::run(const engine::Writer& message, Exchange& exchange, std::string& error, std::string_view value)
{
    while (true) {
        // A program that is quitting starts nothing new, nor does a server that is closing start an engine.
        if (!keepAlive() || (closing() && (!channel || Clock::now() > *closing() + lastWhileClosing)))
            return fail(error, EngineConnection::abortedText);
        if (!channel && !spawn(error, exchange.openBy))
            return false;
        // The engine started after the last one was ended opens the file meanwhile.
        if (opening) {
            exchange.waitedForOpen = true;
            const Opening opened = awaitOpened(exchange.openBy, error);
            if (opened == Opening::underWay)
                return fail(error, beingOpenedText);
            if (opened == Opening::failed)
                return false;
        }
        if (Clock::now() >= exchange.stopBy())
            return fail(error, exchange.waitedForOpen ? beingOpenedText : notTakenText);
        switch (deliver(message, value, exchange.stopBy())) {
        case Delivery::taken: break;
        case Delivery::stopped: killEngine(); return fail(error, EngineConnection::abortedText);
        // An engine that has gone since the last request, or that takes nothing, ran nothing of it: another may.
        case Delivery::refused: killEngine(); continue;
        }
        if (const bool answered = follow(exchange, error); answered || !exchange.untaken)
            return answered;
        // It went after the message was sent and before it had read it all, so it ran nothing of it.
        exchange.untaken = false;
        killEngine();
    }
}

bool EngineProcess::follow(Exchange& exchange, std::string& error)
{
    // The engine's watch stops the statement by then, unless it cannot.
    exchange.deadline = std::min(Clock::now() + exchange.limit, exchange.stopBy()) + grace;
    if (exchange.slice)
        exchange.sliceEnds = std::min(Clock::now() + *exchange.slice, exchange.stopBy()) + grace;
    exchange.lookedAt = Clock::now();
    while (true) {
        if (const auto since = closing(); since && !exchange.toldClosing) {
            tell(engine::Writer{engine::Kind::closing});
            exchange.toldClosing = true;
            exchange.deadline =
                std::min({exchange.deadline, std::max(Clock::now(), *since) + longestWhileClosing + grace,
                          *since + lastWhileClosing});
        }
        std::string answer;
        // A name or value of a charged row is refused as its length comes if it is longer than what is left of the
        // charge: the server makes room for a message whole before it reads a byte of it.
        const std::size_t bound =
            exchange.rowTextsLeft > 0 ? rowTextHead + exchange.charged : std::numeric_limits<std::size_t>::max();
        const auto outcome = channel->receive(answer, std::min(exchange.endsBy(), Clock::now() + tick), bound);
        if (outcome == MessageSocket::Outcome::closed && !exchange.heard && channel->leftUnread()) {
            process->kill();
            return exchange.untaken = true, false;
        }
        if (outcome == MessageSocket::Outcome::closed)
            return endEngine(Ending::byItself, exchange.limit, error);
        if (outcome == MessageSocket::Outcome::timedOut) {
            if (Clock::now() >= exchange.endsBy())
                return endAtDeadline(exchange, error);
            if (!exchange.heard && Clock::now() >= exchange.lookedAt + longestSilence) {
                if (leftRequestUnread()) {
                    process->kill();
                    return exchange.untaken = true, false;
                }
                exchange.lookedAt = Clock::now();
            }
            continue;
        }

        exchange.heard = true;
        engine::Reader reader{answer};
        const engine::Kind kind = reader.kind();
        // A charged row's names and values come one after another, and nothing else meanwhile.
        if (exchange.rowTextsLeft > 0) {
            if (kind != engine::Kind::rowText || !takeRowText(std::move(answer), reader, exchange))
                return endEngine(Ending::byItself, exchange.limit, error);
            continue;
        }
        // Room given for a row holds for the message that comes next alone.
        const std::size_t charged = std::exchange(exchange.charged, 0);
        switch (kind) {
        case engine::Kind::rows:
            if (!keepAlive())
                interrupt(exchange, StatementWatch::aborted);
            if (charged > 0 ? !beginChargedRow(reader, exchange, charged)
                            : (takeRows(reader, exchange), !reader.complete())) // no result, but an engine gone wrong
                return endEngine(Ending::byItself, exchange.limit, error);
            break;
        case engine::Kind::restart:
            if (exchange.rows)
                exchange.rows->resize(exchange.rowsBefore);
            break;
        case engine::Kind::retrying: // the limit is that of the whole request, waits for a busy file included
            if (!keepAlive())
                interrupt(exchange, StatementWatch::aborted);
            break;
        case engine::Kind::blobSize: {
            const std::uint64_t size = reader.number();
            if (!reader.complete()) // no result, but an engine gone wrong
                return endEngine(Ending::byItself, exchange.limit, error);
            const bool room = !*exchange.room || (*exchange.room)(size);
            exchange.refused = exchange.refused || !room;
            // Not taken, it is ended at the request's deadline, or by the stop.
            answerEngine(room, exchange);
            break;
        }
        case engine::Kind::rowSize: {
            // Charged before a byte of the row is read: one refused is never sent.
            const std::uint64_t size = reader.number();
            if (!reader.complete())
                return endEngine(Ending::byItself, exchange.limit, error);
            const bool room = !exchange.refused && (!*exchange.room || (*exchange.room)(size));
            exchange.refused = !room;
            exchange.charged = room ? std::max<std::size_t>(size, 1) : 0;
            answerEngine(room, exchange);
            break;
        }
        case engine::Kind::confirm: answerEngine(!exchange.refused, exchange); break;
        case engine::Kind::commit:
            // One that asks only once its slice has ended has committed nothing, and is ended as at its slice. From
            // now on it may change the file, and is ended only at its limit, as any request.
            if (Clock::now() >= exchange.endsBy())
                return endAtDeadline(exchange, error);
            exchange.committing = exchange.slice.has_value();
            answerEngine(true, exchange);
            break;
        case engine::Kind::done: {
            const auto outcome = static_cast<engine::Outcome>(reader.number());
            bool succeeded = outcome == engine::Outcome::succeeded;
            lastStopped = outcome == engine::Outcome::stoppedAtLimit;
            error = reader.text();
            const std::string_view value = reader.view();
            takeRows(reader, exchange);
            if (!reader.complete()) // no result, but an engine gone wrong
                return endEngine(Ending::byItself, exchange.limit, error);
            if (exchange.value)
                *exchange.value = takenOut(std::move(answer), value);
            if (exchange.refused)
                succeeded = false, error = EngineConnection::noRoomText, lastStopped = false;
            return succeeded;
        }
        default: return endEngine(Ending::byItself, exchange.limit, error);
        }
    }
}

bool EngineProcess::endAtDeadline(const Exchange& exchange, std::string& error)
{
    // A slice ended so was let commit nothing, and the next engine's open undoes what it wrote: it runs again in full,
    // as one that the watch stopped.
    const bool atSlice = exchange.endsAtSlice();
    endEngine(Ending::timedOut, exchange.limit, error);
    lastStopped = atSlice && !closing() && keepAlive();
    return false;
}

bool EngineProcess::leftRequestUnread()
{
    // A request short enough to wait whole in the socket was sent at once, also to an engine that has frozen since
    // its last one. Held still, it cannot begin to read it while the socket is looked at.
    if (channel->untaken() == 0)
        return false;
    const bool unread = process->pause() && channel->untaken() > 0;
    if (!unread)
        process->resume();
    return unread;
}

void EngineProcess::interrupt(Exchange& exchange, int code)
{
    if (!exchange.interrupted)
        tell(engine::Writer{engine::Kind::interrupt}.number(exchange.id).number(static_cast<std::uint64_t>(code)));
    exchange.interrupted = true;
}

void EngineProcess::takeRows(engine::Reader& reader, Exchange& exchange)
{
    Row row;
    std::size_t measure = 0;
    while (reader.row(row, measure)) {
        if (!exchange.refused && *exchange.room && !(*exchange.room)(measure)) {
            exchange.refused = true;
            interrupt(exchange, EngineConnection::noRoom);
        }
        if (!exchange.refused && exchange.rows)
            exchange.rows->push_back(std::move(row));
    }
}

bool EngineProcess::beginChargedRow(engine::Reader& reader, Exchange& exchange, std::size_t charged)
{
    const std::size_t measure = reader.number();
    const std::uint64_t count = reader.number();
    // The row that was charged, and no more than it: each of its values is charged for its map's room too.
    if (!reader.complete() || count == 0 || count > charged || measure > charged)
        return false;
    exchange.charged = charged;
    exchange.rowTextsLeft = 2 * count;
    exchange.chargedRow.clear();
    return true;
}

bool EngineProcess::takeRowText(std::string&& message, engine::Reader& reader, Exchange& exchange)
{
    const std::string_view text = reader.view();
    if (!reader.complete() || text.size() > exchange.charged)
        return false;
    exchange.charged -= text.size();
    // Its text is moved out of the message rather than copied, and the message holds nothing else: the server holds
    // each once, and the row no more than its charge.
    std::string taken = takenOut(std::move(message), text);
    const bool isName = --exchange.rowTextsLeft % 2 == 1;
    if (isName)
        exchange.column = std::move(taken);
    else if (exchange.rows)
        exchange.chargedRow.emplace(std::move(exchange.column), std::move(taken));
    if (exchange.rowTextsLeft == 0) {
        exchange.charged = 0;
        if (exchange.rows)
            exchange.rows->push_back(std::move(exchange.chargedRow));
        exchange.chargedRow.clear();
    }
    return true;
}

bool EngineProcess::endEngine(Ending ending, std::chrono::milliseconds limit, std::string& error)
{
    const Replacing replaced{replacing};
    if (ending == Ending::byItself)
        process->waitForEnd(500ms); // it may be on its way out
    killEngine();
    if (closing() || !keepAlive()) // no engine is needed any more
        return fail(error, EngineConnection::abortedText);
    // The new engine opens the file while the next request comes, which waits for it.
    std::string reason;
    const bool restarted = spawn(reason, Clock::now());
    switch (ending) {
    case Ending::timedOut:
        error = EngineConnection::timedOutText(limit) +
                (restarted ? "" : ". The database engine could not be started again: " + reason);
        break;
    case Ending::byItself:
        error = "The statement ended the database engine, " +
                (restarted ? "which was started again"s : "which could not be started again: " + reason);
        break;
    }
    return false;
}

bool EngineProcess::execute(const std::string& sql, Rows& rows, std::string& error, const RowRoom& room)
{
    Exchange exchange{.rows = &rows, .rowsBefore = rows.size(), .room = &room};
    auto message = request(engine::Kind::execute, exchange);
    return run(message.text(sql), exchange, error);
}

bool EngineProcess::executeAll(const std::vector<std::string>& statements, Rows& rows, std::string& error,
                               const RowRoom& room)
{
    Exchange exchange{.rows = &rows, .rowsBefore = rows.size(), .room = &room};
    auto message = request(engine::Kind::executeAll, exchange);
    return run(message.texts(statements), exchange, error);
}

bool EngineProcess::putBlob(const std::string& key, const std::string& value, std::string& error)
{
    const RowRoom none;
    Exchange exchange{.room = &none};
    auto message = request(engine::Kind::putBlob, exchange);
    return run(message.text(key).number(value.size()), exchange, error, value); // the value's length, then its bytes
}

bool EngineProcess::getBlob(const std::string& key, std::string& value, std::string& error, const RowRoom& room)
{
    Exchange exchange{.room = &room, .value = &value};
    auto message = request(engine::Kind::getBlob, exchange);
    return run(message.text(key).number(static_cast<bool>(room)), exchange, error);
}

bool EngineProcess::deleteBlob(const std::string& key, std::string& error)
{
    const RowRoom none;
    Exchange exchange{.room = &none};
    auto message = request(engine::Kind::deleteBlob, exchange);
    return run(message.text(key), exchange, error);
}
