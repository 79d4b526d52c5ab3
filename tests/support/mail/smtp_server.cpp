/*
 * Runs an SMTP server script as a child process and controls it over a socket pair that serves as
 * the child's standard input and output. The constructor chooses the port, makes a certificate if
 * the mode needs one, starts the child and waits until it listens, so a test can connect at once.
 * Later commands go out as single lines, and each answer is read whole before the next command, as
 * nothing in an answer tells which command it belongs to.
 */
#include "support/mail/smtp_server.h"

#include "platform/system/text.h"
#include "support/scratch.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr std::wstring_view certificateFile = L"server.crt";
constexpr std::wstring_view keyFile = L"server.key";

struct ModeFacts {
    const char* name;
    int usualPort;
};

ModeFacts factsOf(SmtpMode mode)
{
    constexpr ModeFacts facts[] = {{"plain", 25}, {"starttls", 587}, {"tls", 465}};
    // The mode is the index, so the rows must keep the order of SmtpMode's enumerators.
    return facts[static_cast<int>(mode)];
}

/// Reads the answers of smtp_server.py, which describes their form.
class Answer {
public:
    explicit Answer(const FileDescriptor& channel) : channel{channel} {}

    // The type asked for selects the overload of read(); all of them come down to the one for
    // strings.
    template <class Value = std::string>
    Value take()
    {
        Value value;
        read(value);
        return value;
    }

private:
    std::string receive(std::size_t count)
    {
        std::string bytes(count, '\0');
        for (std::size_t done = 0; done < count;) {
            // A stream may deliver fewer bytes than asked for, hence the loop. Zero means that the
            // child has closed its end.
            const auto got = ::read(channel.get(), bytes.data() + done, count - done);
            if (got <= 0)
                throw std::runtime_error{"the SMTP server has ended"};
            done += got;
        }
        return bytes;
    }

    // A string is its length in digits, a newline and then that many bytes, as in "5\nhello", so
    // the bytes may hold newlines themselves. The length is read byte by byte to take nothing of
    // what follows.
    void read(std::string& bytes)
    {
        std::string length;
        while (!length.ends_with('\n'))
            length += receive(1);
        bytes = receive(std::stoul(length));
    }

    void read(std::wstring& text) { text = toWide(take()); }
    void read(ReceivedFile& file) { readAll(file.name, file.mediaType, file.contentId, file.bytes); }

    // The fields carry no names, so their order here must be the one in which the script writes
    // them.
    void read(ReceivedMail& mail)
    {
        readAll(mail.sender, mail.recipients, mail.from, mail.to, mail.cc, mail.subject, mail.html, mail.plainText,
                mail.inlineImages, mail.attachments, mail.raw);
    }

    // The count comes first, itself as a string: a list of "ab" and "" arrives as "1\n2", "2\nab"
    // and "0\n".
    template <class Item>
    void read(std::vector<Item>& list)
    {
        list.resize(std::stoul(take()));
        for (Item& item : list)
            read(item);
    }

    // A fold over the comma operator reads the fields strictly from left to right.
    void readAll(auto&... fields) { (read(fields), ...); }

    // No bytes are buffered here, so a new Answer can be made for every reply without losing any.
    const FileDescriptor& channel;
};

} // namespace

SmtpServer::SmtpServer(SmtpServerOptions options) : settings{std::move(options)}
{
    if (settings.port == 0)
        settings.port = factsOf(settings.mode).usualPort;
    // Precedes start(), which hands the paths of these files to the script.
    if (settings.mode != SmtpMode::plain)
        makeCertificate();
    start();
    EXPECT_EQ(Answer{channel}.take(), "listening");
}

SmtpServer::~SmtpServer()
{
    // Closing comes before the wait, because the end of its input is what tells the child to
    // finish.
    channel.close();
    waitpid(process, nullptr, 0);
}

void SmtpServer::makeCertificate()
{
    const std::string certificate = folder.file(certificateFile);
    outputOf("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=mail" +
             (" -addext subjectAltName=DNS:" + settings.certificateName) + " -out '" + certificate + "' -keyout '" +
             folder.file(keyFile).native() + "' 2>&1");
    if (settings.trusted)
        setenv("SSL_CERT_FILE", certificate.c_str(), 1);
}

void SmtpServer::start()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error{"no channel to the SMTP server"};
    channel = FileDescriptor{ends[0]};
    // Closed when this function returns. If this process kept the child's end open, reading would
    // block after the child's death instead of reporting the end.
    const FileDescriptor farEnd{ends[1]};

    std::vector<std::string> words{"/usr/bin/python3",
                                   "-Wignore",
                                   SMTP_SERVER_SCRIPT,
                                   factsOf(settings.mode).name,
                                   std::to_string(settings.port),
                                   toNarrow(settings.user),
                                   toNarrow(settings.password),
                                   folder.file(certificateFile),
                                   folder.file(keyFile)};
    std::vector<char*> arguments;
    // The pointers lead into `words`, which must stay unchanged until the child is started.
    for (auto& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lack the close-on-exec flag of the originals, so the child keeps the
    // channel only as its standard input and output.
    posix_spawn_file_actions_adddup2(&actions, farEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, farEnd.get(), STDOUT_FILENO);
    const int failure = posix_spawn(&process, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure)
        throw std::runtime_error{"cannot start the SMTP server"};
}

void SmtpServer::tell(const std::string& command)
{
    const std::string line = command + "\n";
    send(channel.get(), line.data(), line.size(), MSG_NOSIGNAL); // a failure shows when the answer is read
}

// Waits for the confirmation, so the server has already changed its behaviour when holdAnswers(),
// dropMidMessage() or resume() returns.
void SmtpServer::command(const std::string& command)
{
    tell(command);
    EXPECT_EQ(Answer{channel}.take(), "done");
}

std::vector<ReceivedMail> SmtpServer::received()
{
    tell("received");
    return Answer{channel}.take<std::vector<ReceivedMail>>();
}

std::vector<ReceivedMail> SmtpServer::waitForMails(std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + 2min;
    while (std::chrono::steady_clock::now() < deadline) {
        // Returns all mails so far, which may be more than `count`.
        if (auto mails = received(); mails.size() >= count)
            return mails;
        std::this_thread::sleep_for(5ms);
    }
    throw std::runtime_error{"the e-mails did not arrive"};
}

void SmtpServer::holdAnswers()
{
    command("hold");
}

void SmtpServer::dropMidMessage()
{
    command("drop");
}

void SmtpServer::resume()
{
    command("resume");
}
