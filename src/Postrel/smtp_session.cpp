#include "Postrel/smtp_session.h"

#include "Postrel/work.h"
#include "platform/system/text.h"

#include <Poco/Base64Encoder.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SMTPClientSession.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SecureStreamSocket.h>

#include <mutex>
#include <sstream>

namespace net = Poco::Net;

namespace {

constexpr int relayPort = 25;
constexpr int submissionPort = 587;
constexpr int implicitTlsPort = 465;

net::StreamSocket connectSocket(const SmtpSettings& settings)
{
    const net::SocketAddress address{toNarrow(settings.server), static_cast<Poco::UInt16>(settings.port)};
    if (settings.timeOutSeconds <= 0)
        return net::StreamSocket{address};

    const Poco::Timespan timeOut{settings.timeOutSeconds, 0};
    net::StreamSocket socket;
    socket.connect(address, timeOut);
    socket.setReceiveTimeout(timeOut);
    socket.setSendTimeout(timeOut);
    return socket;
}

net::Context::Ptr makeTlsContext()
{
    // Never released: the rest of the program uses the same OpenSSL.
    static std::once_flag initialised;
    std::call_once(initialised, net::initializeSSL);

    net::Context::Params params;
    params.verificationMode = net::Context::VERIFY_RELAXED;
    params.verificationDepth = 9;
    params.loadDefaultCAs = true;
    params.cipherList = "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH";
    net::Context::Ptr context = new net::Context{net::Context::TLS_CLIENT_USE, params};
    context->setInvalidCertificateHandler(new net::RejectCertificateHandler{false});
    return context;
}

std::string base64(const std::wstring& text)
{
    std::ostringstream encoded;
    Poco::Base64Encoder encoder{encoded};
    encoder.rdbuf()->setLineLength(0);
    encoder << toNarrow(text);
    encoder.close();
    return encoded.str();
}

} // namespace

/// POCO's session, with the steps that need its socket. They throw POCO's exceptions, also on a write to a closed
/// connection: POCO blocks SIGPIPE when it is loaded.
class SmtpSession::Client : public net::SMTPClientSession {
public:
    explicit Client(const SmtpSettings& settings) : SMTPClientSession{connectSocket(settings)} {}

    bool begin(const SmtpSettings& settings, std::wstring& error)
    {
        if (!settings.ssl) {
            login();
            return true;
        }
        if (settings.port != implicitTlsPort) {
            login();
            if (!isAccepted("STARTTLS"))
                return fail(error, L"Could not establish a secure SSL/TLS connection.");
        }
        switchToTls(toNarrow(settings.server));
        authenticate(settings);
        return true;
    }

    void send(const ComposedMessage& message)
    {
        sendAddresses(message.sender, message.recipients);
        sendData();
        std::istringstream text{message.text};
        sendMessage(text);
    }

    bool isAccepted(const std::string& command)
    {
        std::string response;
        return isPositiveCompletion(sendCommand(command, response));
    }

    /// Closes the socket, so that the destructor does not wait for the answer to a goodbye.
    void hangUp()
    {
        try {
            socket().close();
        } catch (const Poco::Exception&) {
            // The connection has failed already, and that is what gets reported.
        }
    }

private:
    void switchToTls(const std::string& host)
    {
        auto secure = net::SecureStreamSocket::attach(socket(), host, makeTlsContext());
        // POCO returns quietly from a handshake that timed out, and checks no name for a server on this machine.
        if (!secure.havePeerCertificate())
            throw Poco::TimeoutException{};
        if (!secure.peerCertificate().verify(host))
            throw net::CertificateValidationException{"Unacceptable certificate from " + host};
        socket() = secure;
    }

    /// AUTH LOGIN. POCO's own knows one wording of the prompts, and reports success unanswered on any other.
    void authenticate(const SmtpSettings& settings)
    {
        login();
        std::string response;
        int status = sendCommand("AUTH LOGIN", response);
        if (!isPositiveIntermediate(status))
            throw net::SMTPException{"Cannot authenticate using LOGIN", response, status};
        status = sendCommand(base64(settings.user), response);
        if (!isPositiveIntermediate(status))
            throw net::SMTPException{"Login using LOGIN username failed", response, status};
        status = sendCommand(base64(settings.password), response);
        if (!isPositiveCompletion(status))
            throw net::SMTPException{"Login using LOGIN password failed", response, status};
    }
};

SmtpSession::SmtpSession(std::unique_ptr<Client> client) : client{std::move(client)} {}

SmtpSession::~SmtpSession() = default;

std::unique_ptr<SmtpSession> SmtpSession::open(const SmtpSettings& settings, std::wstring& error)
{
    if (settings.ssl && settings.port != relayPort && settings.port != submissionPort &&
        settings.port != implicitTlsPort) {
        error = L"Non-standard port specified in settings";
        return nullptr;
    }

    std::unique_ptr<Client> client;
    try {
        client = std::make_unique<Client>(settings);
        if (client->begin(settings, error))
            return std::unique_ptr<SmtpSession>{new SmtpSession{std::move(client)}};
    } catch (const net::SMTPException& refusal) {
        error = exceptionText(refusal);
    } catch (const std::exception& exception) {
        error = exceptionText(exception);
        if (client)
            client->hangUp();
    }
    return nullptr;
}

bool SmtpSession::send(const ComposedMessage& message, std::wstring& error)
{
    if (message.recipients.empty())
        return fail(error, L"No mail recipients");
    if (!client)
        return fail(error, lossError);

    try {
        client->send(message);
        return true;
    } catch (const net::SMTPException& refusal) {
        error = exceptionText(refusal);
        // The server still holds the refused transaction, and would refuse every later e-mail for that.
        if (std::wstring ignored; attempt(ignored, [this] { return client->isAccepted("RSET"); }))
            return false;
    } catch (const std::exception& exception) {
        error = exceptionText(exception);
    }

    // After a time-out a late answer would be taken for that of the next e-mail.
    lossError = error;
    client->hangUp();
    client.reset();
    return false;
}
