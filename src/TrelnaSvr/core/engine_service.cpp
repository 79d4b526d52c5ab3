#include "TrelnaSvr/core/engine_service.h"

#include "Dbwire/envelope.h"
#include "TrelnaSvr/core/engine_connection.h"
#include "TrelnaSvr/core/engine_protocol.h"
#include "platform/system/message_socket.h"
#include "platform/system/text.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

/// Rows are sent in messages of about this size, so that the server sees them as they are read.
constexpr std::size_t rowsPerMessage = 256 * 1024;

/// A statement, a list or a value may be as long as a message; a row a little longer.
constexpr std::size_t longestMessage = 2 * messageLimit + 1024 * 1024;

class Service {
public:
    explicit Service(int socket) : channel{socket, longestMessage} {}

    [[noreturn]] void run()
    {
        std::thread{[this] { listen(); }}.detach();
        while (true)
            serve(nextRequest());
    }

    /// What the server has not yet been sent of a result.
    class StreamedRows final : public RowSink {
    public:
        explicit StreamedRows(Service& service) : service{service} {}

        bool room(std::size_t bytes) override
        {
            measure = bytes;
            return !service.connection.interrupted();
        }

        void take(Row row) override
        {
            batch.row(row, measure);
            if (batch.message().size() > rowsPerMessage)
                flush();
        }

        void restart() override
        {
            batch = engine::Writer{engine::Kind::rows};
            service.send(engine::Writer{engine::Kind::restart});
        }

        bool confirm() override
        {
            flush();
            service.send(engine::Writer{engine::Kind::confirm});
            return service.awaitAnswer();
        }

        void flush()
        {
            if (batch.message().size() > 1)
                service.send(batch);
            batch = engine::Writer{engine::Kind::rows};
        }

    private:
        Service& service;
        engine::Writer batch{engine::Kind::rows};
        std::size_t measure = 0;
    };

private:
    /// The server's messages, as they come: those that steer the request under way take effect at once.
    void listen()
    {
        while (true) {
            std::string message;
            if (channel.receive(message) != MessageSocket::Outcome::received)
                ::_exit(0); // the server has gone
            engine::Reader reader{message};
            switch (reader.kind()) {
            case engine::Kind::closing: connection.abortLongStatements(); break;
            case engine::Kind::interrupt: connection.interrupt(static_cast<int>(reader.number())); break;
            case engine::Kind::answer: deliver(reader.number() != 0); break;
            default: queue(std::move(message));
            }
        }
    }

    void queue(std::string message)
    {
        const std::lock_guard lock{mutex};
        requests.push_back(std::move(message));
        arrived.notify_all();
    }

    void deliver(bool yes)
    {
        const std::lock_guard lock{mutex};
        answer = yes;
        arrived.notify_all();
    }

    std::string nextRequest()
    {
        std::unique_lock lock{mutex};
        arrived.wait(lock, [this] { return !requests.empty(); });
        std::string message = std::move(requests.front());
        requests.pop_front();
        return message;
    }

    bool awaitAnswer()
    {
        std::unique_lock lock{mutex};
        arrived.wait(lock, [this] { return answer.has_value(); });
        return *std::exchange(answer, std::nullopt);
    }

    void send(const engine::Writer& message)
    {
        if (!channel.send(message.message()))
            ::_exit(0);
    }

    void serve(const std::string& message)
    {
        engine::Reader request{message};
        const engine::Kind kind = request.kind();
        if (kind == engine::Kind::open)
            return open(request);

        connection.clearInterruption();
        connection.limitStatementTime(std::chrono::milliseconds{request.number()});
        if (request.number() != 0)
            connection.abortLongStatements();
        StreamedRows rows{*this};
        std::string error, value;
        bool succeeded = false;
        switch (kind) {
        case engine::Kind::execute: succeeded = connection.execute(request.text(), rows, error); break;
        case engine::Kind::executeAll: succeeded = connection.executeAll(request.texts(), rows, error); break;
        case engine::Kind::putBlob: {
            const std::string key = request.text();
            succeeded = connection.putBlob(key, request.text(), error);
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
        rows.flush();
        send(engine::Writer{engine::Kind::done}.number(succeeded).text(error).text(value));
    }

    void open(engine::Reader& request)
    {
        const std::string file = request.text();
        const std::wstring password = toWide(request.text());
        std::string error;
        const bool opened = connection.open(file, password, false, EngineConnection::Statements::clients, error);
        send(engine::Writer{engine::Kind::opened}.number(opened).text(error).texts({}));
    }

    MessageSocket channel;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::string> requests;
    std::optional<bool> answer;
    EngineConnection connection{[this] { return !connection.interrupted(); },
                                [this] { send(engine::Writer{engine::Kind::retrying}); }};
};

} // namespace

void serveEngineRequests(int socket)
{
    static Service service{socket};
    service.run();
}
