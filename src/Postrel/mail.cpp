#include "Postrel/mail.h"

#include "Confix/settings.h"
#include "Postrel/composition.h"
#include "Postrel/send_queue.h"
#include "Postrel/smtp_session.h"
#include "Postrel/work.h"
#include "platform/system/files.h"
#include "platform/system/version.h"

#include <utility>

namespace {

struct Connection {
    std::unique_ptr<SmtpSession> session;
    std::wstring error; ///< Why there is no session.
};

Connection connectTo(const SmtpSettings& settings)
{
    Connection connection;
    connection.session = SmtpSession::open(settings, connection.error);
    return connection;
}

} // namespace

/// The session has one owner at a time: the connect thread, then this record, then the send thread.
struct CMail::impl {
    bool run(std::unique_ptr<SmtpSession> runSession)
    {
        return queue.run([&](const emailMessage& message, std::wstring& error) {
            ComposedMessage composed;
            if (!composeMessage(message, composed, workFolder.path(), error))
                return failed;
            if (!runSession)
                return sending;
            return runSession->send(composed, error) ? sent : failed;
        });
    }

    TempFolder workFolder{workFolderPrefix};
    SendQueue queue;
    std::unique_ptr<SmtpSession> session;
    bool lastRunGaveUp = false; ///< The send thread writes it; the caller looks only while none runs.

    // These wait for their threads when they are destroyed, so they come after everything that the threads use.
    std::future<Connection> connectThread;
    std::future<void> sendThread;
};

CMail::CMail() : self{std::make_unique<impl>()} {}

CMail::~CMail()
{
    self->queue.setStopRequested(true);
}

CMail::connectResults CMail::connectToSMTPServer(bool ssl, const std::wstring& server, int port,
                                                 const std::wstring& user, const std::wstring& password,
                                                 std::wstring& error, int timeOutSeconds, TLS_PREFERRED)
{
    if (self->session || sendingMail())
        return connected;
    if (std::exchange(self->lastRunGaveUp, false)) {
        error = L"Mail could not be sent";
        return connectFailed;
    }

    const auto start = [&] {
        const SmtpSettings settings{ssl, server, port, user, password, timeOutSeconds};
        self->connectThread = std::async(std::launch::async, connectTo, settings);
        return true;
    };
    if (!self->connectThread.valid() && !attempt(error, start))
        return connectFailed;
    if (isRunning(self->connectThread))
        return connecting;

    Connection connection = self->connectThread.get();
    self->session = std::move(connection.session);
    if (self->session)
        return connected;
    error = connection.error;
    return connectFailed;
}

void CMail::postEmail(const std::vector<email>& emails)
{
    self->queue.post(emails);
}

void CMail::sendMail()
{
    if (sendingMail())
        return;
    self->queue.setStopRequested(false);
    try {
        self->sendThread =
            std::async(std::launch::async, [&engine = *self, session = std::move(self->session)]() mutable {
                engine.lastRunGaveUp = !engine.run(std::move(session));
            });
    } catch (const std::system_error&) {
        self->lastRunGaveUp = true;
    }
}

bool CMail::sendingMail()
{
    return isRunning(self->sendThread);
}

std::vector<CMail::email> CMail::status()
{
    return self->queue.status();
}

void CMail::deleteMail(const std::wstring& subject)
{
    self->queue.remove(subject);
}

void CMail::stop(bool (*keepWaiting)())
{
    self->queue.setStopRequested(true);
    waitFor(self->sendThread, keepWaiting);
}

std::wstring CMail::GetVersion()
{
    return L"Tarnwick Email Engine " + std::wstring{libraryVersion};
}

std::wstring CMail::GetVersion_cryptopp()
{
    return CSettings::GetVersion_cryptopp();
}
