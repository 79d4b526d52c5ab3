#pragma once

#include "Postrel/composition.h"

#include <memory>
#include <string>

struct SmtpSettings {
    bool ssl = false;
    std::wstring server;
    int port = 0;
    std::wstring user;
    std::wstring password;
    int timeOutSeconds = 0; ///< For each wait on the server; no limit when 0 or less.
};

/// A connection to an SMTP server that is ready for mail. Every operation blocks, the destructor's goodbye included.
class SmtpSession {
public:
    /// Null after a failure.
    static std::unique_ptr<SmtpSession> open(const SmtpSettings& settings, std::wstring& error);
    ~SmtpSession();

    bool send(const ComposedMessage& message, std::wstring& error);

private:
    class Client;
    explicit SmtpSession(std::unique_ptr<Client> client);

    std::unique_ptr<Client> client; ///< Null once the connection is lost.
    std::wstring lossError;
};
