#pragma once

#include <memory>
#include <string>
#include <vector>

/// The e-mail engine: a queue of e-mails that leave over SMTP on a thread of its own. One thread calls it, like this:
///
/// 1. postEmail, at any time.
/// 2. connectToSMTPServer, again and again, until it no longer answers `connecting`.
/// 3. sendMail, once connected. The run closes the connection when it ends, so each run needs its own.
/// 4. status, while sendingMail is true.
/// 5. To finish: stop, *then* status, and saveEmails for what is not sent. An e-mail may still leave during stop.
class CMail {
public:
    struct recipient {
        std::wstring address;
        std::wstring name; ///< May be empty.

        bool operator==(const recipient&) const = default;
    };

    struct attachment {
        std::wstring name; ///< Without a folder.
        std::vector<char> data;

        bool operator==(const attachment&) const = default;
    };

    struct emailSignature {
        std::wstring text;
        attachment image; ///< There is none when its name is empty.

        bool operator==(const emailSignature&) const = default;
    };

    struct emailMessage {
        recipient from;
        std::vector<recipient> to;
        std::vector<recipient> cc;
        std::vector<recipient> bcc;
        std::wstring subject; ///< Also the key for deleteMail.
        std::wstring body;
        emailSignature signature;
        int useHtml = 0; ///< Exactly 1: body and signature are HTML, and the signature's image shows inline.
        std::vector<attachment> attachments;

        bool operator==(const emailMessage&) const = default;
    };

    enum emailState { pending, sending, sent, failed, terminated };

    struct email {
        emailMessage message;
        emailState state = pending;
        std::wstring error; ///< Why the last attempt failed.
        int spare = 30;     ///< The caller's; the engine only copies it.
    };

    enum connectResults { connected, connecting, connectFailed };
    enum TLS_PREFERRED { tlsAuto };

    static constexpr int iDefaultTimeOut = 30; ///< Seconds.

    CMail();
    CMail(const CMail&) = delete;
    CMail& operator=(const CMail&) = delete;

    /// Stops the run and waits for the engine's threads.
    ~CMail();

    /// Starts a connection attempt, or reports on the one under way; it never blocks. Without `ssl` any port will do,
    /// and there is no log-in. With it, ports 25 and 587 use STARTTLS, and 465 is TLS from the start.
    /// After a run that gave up, the first call fails with "Mail could not be sent" and the next one connects.
    connectResults connectToSMTPServer(bool ssl, const std::wstring& server, int port, const std::wstring& user,
                                       const std::wstring& password, std::wstring& error, int timeOutSeconds,
                                       TLS_PREFERRED tlsPreferred);

    void postEmail(const std::vector<email>& emails);

    /// Starts a run unless one is going. It passes over the unsent e-mails until none is left or a pass sends none.
    void sendMail();
    bool sendingMail();

    /// Copies of all e-mails, sent ones included, in the order in which they were posted.
    std::vector<email> status();

    /// Removes every e-mail of exactly this subject.
    void deleteMail(const std::wstring& subject);

    /// Asks the run to end before its next e-mail, and waits for that as long as `keepWaiting` returns true.
    void stop(bool (*keepWaiting)());

    /// Writes the encrypted outbox file. After a failure an existing file is unchanged.
    bool saveEmails(const std::vector<emailMessage>& emails, const std::wstring& file, const std::wstring& password,
                    std::wstring& error);

    /// Reads an outbox file on another thread, and calls `keepWaiting` meanwhile. When that returns false, the result
    /// is true, and `emails` and `error` are unchanged.
    bool restoreEmails(const std::wstring& file, const std::wstring& password, std::vector<emailMessage>& emails,
                       bool (*keepWaiting)(), std::wstring& error);

    /// After a failure `out` is unchanged.
    static bool makeAttachment(const std::wstring& path, attachment& out, std::wstring& error);

    /// Writes the attachment into the folder, as the file `safeLastComponent(attachment.name)`.
    static bool extractAttachment(const attachment& attachment, const std::wstring& folder, std::wstring& error);

    /// Reads "address" or "name <address>".
    static bool extractRecepient(const std::wstring& text, recipient& out, std::wstring& error);

    /// Reads items separated by ";", and drops those without a usable address.
    static void extractRecipients(const std::wstring& text, std::vector<recipient>& out);

    /// "name <address>; address;", with each address once.
    static std::wstring formatFromRecipients(const std::vector<recipient>& list);

    static std::wstring GetVersion();
    static std::wstring GetVersion_cryptopp();

private:
    struct impl;
    std::unique_ptr<impl> self;
};
