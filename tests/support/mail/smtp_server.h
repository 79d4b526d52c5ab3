#pragma once

#include "platform/system/file_descriptor.h"
#include "platform/system/files.h"

#include <string>
#include <vector>

struct ReceivedFile {
    std::wstring name;
    std::wstring mediaType;
    std::wstring contentId;
    std::string bytes;
};

/// An e-mail as Python's email package reads it. People are "Name <address>", or "<address>" without a name.
struct ReceivedMail {
    std::wstring sender;                  ///< The address given to the server.
    std::vector<std::wstring> recipients; ///< The addresses given to the server, blind copies included.
    std::vector<std::wstring> from;
    std::vector<std::wstring> to;
    std::vector<std::wstring> cc;
    std::wstring subject;
    std::wstring html;
    std::wstring plainText;
    std::vector<ReceivedFile> inlineImages;
    std::vector<ReceivedFile> attachments;
    std::string raw;
};

enum class SmtpMode { plain, startTls, tls };

struct SmtpServerOptions {
    SmtpMode mode = SmtpMode::plain;
    int port = 0; ///< 0 is the mode's usual one: 25, 587 or 465.

    // The two TLS modes demand this log-in.
    std::wstring user = L"bursar";
    std::wstring password = L"mail password";

    std::string certificateName = "localhost";
    bool trusted = true; ///< Whether this process trusts the certificate, through SSL_CERT_FILE.
};

/// A real SMTP server (aiosmtpd) on "localhost". It listens once it is constructed, and ends with this object.
/// It refuses every recipient whose address starts with "refused@".
class SmtpServer {
public:
    explicit SmtpServer(SmtpServerOptions options = {});
    ~SmtpServer();

    /// As given, with the port filled in.
    const SmtpServerOptions& options() const { return settings; }

    std::vector<ReceivedMail> received();

    /// Waits for at least so many e-mails; the test fails when they do not come. The sender needs a thread of its own.
    std::vector<ReceivedMail> waitForMails(std::size_t count);

    void holdAnswers();    ///< E-mails are received, but their sender is kept waiting.
    void dropMidMessage(); ///< Each connection is cut after the first line of a message.
    void resume();         ///< Ends both.

private:
    void makeCertificate();
    void start();
    void tell(const std::string& command);
    void command(const std::string& command);

    SmtpServerOptions settings;
    TempFolder folder{L"smtp"};
    FileDescriptor channel;
    int process = 0;
};
