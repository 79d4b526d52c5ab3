#include "TrelnaSvr/core/engine_service.h"

#include "Dbwire/envelope.h"
#include "TrelnaSvr/core/engine_connection.h"
#include "TrelnaSvr/core/engine_protocol.h"
#include "platform/system/file_descriptor.h"
#include "platform/system/message_socket.h"
#include "platform/system/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

namespace {

/// Rows are sent in messages of about this size, so that the server sees them as they are read.
constexpr std::size_t rowsPerMessage = 256 * 1024;

/// A longer row is sent only once the server has room for it, and alone, so that the server never holds what it has
/// not been charged for: a value may be as long as a message.
constexpr std::size_t longestUnaskedRow = 1024 * 1024;

/// A statement, a list or a value may be as long as a message; a row a little longer.
constexpr std::size_t longestMessage = 2 * messageLimit + 1024 * 1024;

/// How often the server hears that the file's open is still under way; it takes silence for a stuck engine.
constexpr auto beatInterval = std::chrono::milliseconds{200};

/// Where the environment names a folder, the engine adds a byte to a file there, named by its process id, as it begins
/// each request. Nothing else shows from outside that the engine has taken a request rather than, say, still opening
/// the file; the tests that do something to an engine at work need to know.
class RequestTally {
public:
    RequestTally()
    {
        if (const char* folder = std::getenv("TRELNA_REQUEST_TALLY"))
            file = FileDescriptor{::open((std::filesystem::path{folder} / std::to_string(::getpid())).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600)};
    }

    void begin() const
    {
        if (file)
            std::ignore = ::write(file.get(), "r", 1);
    }

private:
    FileDescriptor file;
};

class Service {
public:
    Service(int requests, int steering) : channel{requests, longestMessage}, control{steering, longestMessage} {}

    [[noreturn]] void run()
    {
        std::thread{[this] { listen(); }}.detach();
        while (true)
            serve(receive());
    }

    /// What the server has not yet been sent of a result: it goes with the answer unless it grows large first.
    class StreamedRows final : public RowSink {
    public:
        explicit StreamedRows(Service& service) : service{service} {}

        bool room(std::size_t bytes) override
        {
            measure = bytes;
            charged = false;
            if (service.connection.interrupted())
                return false;
            if (bytes <= longestUnaskedRow)
                return true;
            // The rows before it go first, so that it comes alone and in its place.
            flush();
            service.send(engine::Writer{engine::Kind::rowSize}.number(bytes));
            return charged = service.awaitAnswer();
        }

        void take(Row row) override
        {
            if (charged)
                return sendAlone(row);
            batch.row(row, measure);
            if (batch.message().size() > rowsPerMessage)
                flush();
        }

        void restart() override
        {
            batch = engine::Writer{engine::Kind::rows};
            charged = false;
            service.send(engine::Writer{engine::Kind::restart});
        }

        bool confirm() override
        {
            flush();
            service.send(engine::Writer{engine::Kind::confirm});
            return service.awaitAnswer();
        }

        /// The rows that are left, as the fields that follow in a message.
        std::string_view rest() const { return std::string_view{batch.message()}.substr(1); }

    private:
        void flush()
        {
            if (batch.message().size() > 1)
                service.send(std::exchange(batch, engine::Writer{engine::Kind::rows}));
        }

        /// A row whose room the server has given, alone: its head, and then each name and value in a message of its
        /// own, sent from where it lies. The server takes each out as it comes, so that it holds the row once, and
        /// never a message beside what it has taken.
        void sendAlone(const Row& row)
        {
            charged = false;
            service.send(engine::Writer{engine::Kind::rows}.number(measure).number(row.size()));
            for (const auto& [column, value] : row) {
                sendText(column);
                sendText(value);
            }
        }

        void sendText(std::string_view text)
        {
            service.send({engine::Writer{engine::Kind::rowText}.number(text.size()).message(), text});
        }

        Service& service;
        engine::Writer batch{engine::Kind::rows};
        std::size_t measure = 0;
        bool charged = false; ///< The server has room for the row that comes next
    };

private:
    /// While it lives, the server hears that this is at work, from another thread: an open can take long (undoing a
    /// killed engine's work, bringing tables back to the client's form, a slow disk) and runs on in the engine's own
    /// code, where nothing could be said. It is the only one that sends meanwhile.
    class StillOpening {
    public:
        explicit StillOpening(Service& service)
            : beats{[this, &service](std::stop_token done) {
                  std::unique_lock lock{mutex};
                  do
                      service.send(engine::Writer{engine::Kind::opening});
                  while (!woken.wait_for(lock, done, beatInterval, [&] { return done.stop_requested(); }));
              }}
        {
        }

    private:
        std::mutex mutex;
        std::condition_variable_any woken;
        std::jthread beats; ///< Last: it has stopped before what it uses goes
    };

    /// What the server says while a request is under way takes effect at once.
    void listen()
    {
        while (true) {
            std::string message;
            if (control.receive(message) != MessageSocket::Outcome::received)
                ::_exit(0); // the server has gone
            engine::Reader reader{message};
            const engine::Kind kind = reader.kind();
            if (kind == engine::Kind::closing)
                connection.abortLongStatements();
            else if (kind == engine::Kind::interrupt) {
                const std::uint64_t request = reader.number();
                connection.interrupt(request, static_cast<int>(static_cast<std::int64_t>(reader.number())));
            }
        }
    }

    std::string receive()
    {
        std::string message;
        if (channel.receive(message) != MessageSocket::Outcome::received)
            ::_exit(0);
        return message;
    }

    bool awaitAnswer()
    {
        const std::string message = receive();
        engine::Reader answer{message};
        return answer.kind() == engine::Kind::answer && answer.number() != 0 && answer.complete();
    }

    void send(const engine::Writer& message) { send({message.message()}); }

    void send(std::initializer_list<std::string_view> parts)
    {
        if (!channel.send(parts))
            ::_exit(0);
    }

    void serve(const std::string& message)
    {
        engine::Reader request{message};
        const engine::Kind kind = request.kind();
        if (kind == engine::Kind::open)
            return open(request);

        connection.beginRequest(request.number());
        tally.begin();
        const std::chrono::milliseconds limit{request.number()};
        if (request.number() != 0)
            connection.abortLongStatements();
        connection.limitStatementTime(
            limit, std::chrono::steady_clock::time_point{std::chrono::steady_clock::duration{request.number()}});
        // A request that the server would end at its slice commits only once the server has let it.
        const auto askServer = [this] {
            send(engine::Writer{engine::Kind::commit});
            return awaitAnswer();
        };
        connection.confirmCommits(request.number() != 0 ? std::function<bool()>{askServer} : nullptr);
        StreamedRows rows{*this};
        std::string error, value;
        bool succeeded = false;
        try {
            succeeded = perform(kind, request, rows, error, value);
        } catch (const std::bad_alloc&) {
            // The engine's own memory is bounded within this process's, and a request's texts and rows take some of
            // both. One that finds no room left fails as too large, without what it had gathered, and undoes its
            // transaction; the engine goes on serving.
            connection.endTransaction();
            return send(engine::Writer{engine::Kind::done}.number(false).text(EngineConnection::tooLargeText).text(""));
        }
        // The value, as long as a message, goes from where it lies: its length here, then its bytes.
        engine::Writer done{engine::Kind::done};
        const engine::Outcome outcome = succeeded                     ? engine::Outcome::succeeded
                                        : connection.stoppedAtLimit() ? engine::Outcome::stoppedAtLimit
                                                                      : engine::Outcome::failed;
        done.number(static_cast<std::uint64_t>(outcome)).text(error).number(value.size());
        if (!channel.send({done.message(), value, rows.rest()}))
            ::_exit(0);
    }

    bool perform(engine::Kind kind, engine::Reader& request, StreamedRows& rows, std::string& error, std::string& value)
    {
        bool succeeded = false;
        switch (kind) {
        case engine::Kind::execute: succeeded = connection.execute(request.text(), rows, error); break;
        case engine::Kind::executeAll: succeeded = connection.executeAll(request.texts(), rows, error); break;
        case engine::Kind::putBlob: {
            const std::string key = request.text();
            succeeded = connection.putBlob(key, request.view(), error);
            break;
        }
        case engine::Kind::getBlob: {
            const std::string key = request.text();
            const bool askRoom = request.number() != 0;
            const auto room = [this](std::size_t bytes) {
                send(engine::Writer{engine::Kind::blobSize}.number(bytes));
                return awaitAnswer();
            };
            succeeded = connection.getBlob(key, value, error, askRoom ? room : std::function<bool(std::size_t)>{});
            break;
        }
        case engine::Kind::deleteBlob: succeeded = connection.deleteBlob(request.text(), error); break;
        default: error = "Unknown request";
        }
        return succeeded;
    }

    void open(engine::Reader& request)
    {
        const std::string file = request.text();
        const std::wstring password = toWide(request.text());
        const std::vector<UnusableTable> unusableBefore = request.tables();
        std::string error;
        std::optional<StillOpening> working{std::in_place, *this};
        const bool opened =
            connection.open(file, password, false, EngineConnection::Statements::clients, error, unusableBefore);
        working.reset();
        send(engine::Writer{engine::Kind::opened}
                 .number(opened)
                 .text(error)
                 .texts(connection.restoredTables())
                 .tables(connection.unusableTables()));
    }

    MessageSocket channel; ///< The requests, and what this answers
    const RequestTally tally;
    MessageSocket control; ///< What steers the request under way
    EngineConnection connection{[this] { return !connection.interrupted(); },
                                [this] { send(engine::Writer{engine::Kind::retrying}); }};
};

} // namespace

void serveEngineRequests(int requests, int control)
{
    static Service service{requests, control};
    service.run();
}
