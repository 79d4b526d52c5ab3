#include "Dbwire/envelope.h"
#include "Postrel/file_encryption.h"
#include "Postrel/mail.h"
#include "Postrel/work.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

#include <atomic>
#include <cstdint>

// The outbox file is an encrypted envelope of the messages. The order of the members below is its format.

template <class Archive>
void serialize(Archive& archive, CMail::recipient& recipient)
{
    archive(recipient.address, recipient.name);
}

template <class Archive>
void serialize(Archive& archive, CMail::attachment& attachment)
{
    static_assert(std::is_signed_v<char>, "the file holds each byte as a signed number");
    archive(attachment.name, attachment.data);
}

template <class Archive>
void serialize(Archive& archive, CMail::emailSignature& signature)
{
    archive(signature.image, signature.text);
}

template <class Archive>
void serialize(Archive& archive, CMail::emailMessage& message)
{
    archive(message.useHtml, message.from, message.body, message.subject, message.attachments, message.bcc, message.cc,
            message.to, message.signature);
}

namespace {

using Messages = std::vector<CMail::emailMessage>;

/// An attached byte takes up to five in the archive, so a school's term reports can outgrow a network message. The
/// limit is not needed here: only an authenticated file is expanded.
constexpr Layers outboxLayers{.limit = SIZE_MAX};

constexpr std::wstring_view plainFileName = L"temp";

bool writeOutboxFile(const Messages& emails, const std::wstring& file, const std::wstring& password,
                     std::wstring& error)
{
    std::string text;
    if (std::string reason; !pack(emails, text, reason, outboxLayers))
        return fail(error, toWide(reason));

    const TempFolder folder{workFolderPrefix};
    const auto plainFile = folder.file(plainFileName);
    if (!writeFile(plainFile, text, error))
        return fail(error, L"Could not create the email file");
    return encryptFile(plainFile, toPath(file), password, error);
}

struct RestoreJob {
    const std::wstring file;
    const std::wstring password;
    Messages emails;
    std::wstring error;
    std::atomic<bool> stopRequested = false;
};

bool readOutboxFile(RestoreJob& job)
{
    const TempFolder folder{workFolderPrefix};
    const auto plainFile = folder.file(plainFileName);
    if (plainFile.empty())
        return fail(job.error, L"Could not create the email file");
    if (job.stopRequested || !decryptFile(toPath(job.file), plainFile, job.password, job.error) || job.stopRequested)
        return false;

    std::string text;
    if (!readFile(plainFile, text, job.error))
        return fail(job.error, L"Could not open the email file");
    if (job.stopRequested)
        return false;
    std::string reason;
    return unpack(job.emails, text, reason, outboxLayers) || fail(job.error, toWide(reason));
}

} // namespace

bool CMail::saveEmails(const Messages& emails, const std::wstring& file, const std::wstring& password,
                       std::wstring& error)
{
    return attempt(error, [&] { return writeOutboxFile(emails, file, password, error); });
}

bool CMail::restoreEmails(const std::wstring& file, const std::wstring& password, Messages& emails,
                          bool (*keepWaiting)(), std::wstring& error)
{
    return attempt(error, [&] {
        RestoreJob job{file, password};
        auto worker = std::async(std::launch::async, readOutboxFile, std::ref(job));
        if (!waitFor(worker, keepWaiting)) {
            job.stopRequested = true;
            worker.wait();
            return true;
        }
        emails = std::move(job.emails);
        error = std::move(job.error);
        return worker.get();
    });
}
