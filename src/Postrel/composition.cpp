#include "Postrel/composition.h"

#include "Postrel/work.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

#include <Poco/Net/FilePartSource.h>
#include <Poco/Net/MailMessage.h>
#include <Poco/Net/MediaType.h>
#include <Poco/Net/StringPartSource.h>

#include <algorithm>
#include <sstream>

namespace net = Poco::Net;
using net::MailMessage;

namespace {

/// SMTP allows no longer line.
constexpr std::size_t longestLine = 998;

/// A line break in a header would start another header.
std::string oneLine(const std::wstring& text)
{
    return replaceAll(replaceAll(toNarrow(text), "\r", " "), "\n", " ");
}

/// A name as it may stand between quotes.
std::string escapedName(const std::wstring& name)
{
    return replaceAll(replaceAll(oneLine(name), "\\", "\\\\"), "\"", "\\\"");
}

std::string senderText(const CMail::recipient& from)
{
    if (from.name.empty() || from.address.empty())
        return oneLine(from.name + from.address);
    // Unquoted, "Hill School, Bursar" would be two senders.
    const bool needsQuotes = from.name.find_first_of(L"()<>[]:;@\\,\"") != std::wstring::npos;
    const std::string name = escapedName(from.name);
    return (needsQuotes ? '"' + name + '"' : name) + "<" + toNarrow(from.address) + ">";
}

std::string textToHtmlLines(const std::wstring& text)
{
    return replaceAll(replaceAll(toNarrow(text), "\r\n", "<br>"), "\n", "<br>");
}

/// Nothing is escaped: the client writes its signatures as HTML.
std::string htmlDocument(const CMail::emailMessage& email)
{
    const char* image = email.signature.image.name.empty() ? "" : R"(<img src="cid:image" alt="Image">)";
    return "<html><body>" + textToHtmlLines(email.body) + R"(<br><br><div class="block_1"></div><hr/>)" + image +
           "<br><br>" + textToHtmlLines(email.signature.text) + "</body></html>";
}

/// Recipients' programs open a PDF or a workbook by its type; anything else stays plain bytes.
std::string mediaTypeOf(const std::wstring& name)
{
    const std::wstring extension = toLower(fileExtension(name));
    if (extension == L"pdf")
        return "application/pdf";
    if (extension == L"xlsx")
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    return "application/octet-stream";
}

class Composer {
public:
    Composer(const CMail::emailMessage& email, const std::filesystem::path& workFolder, std::wstring& error)
        : email{email}, workFolder{workFolder}, error{error}
    {
    }

    bool compose(ComposedMessage& composed)
    {
        if (!addHeaders() || !(email.useHtml == 1 ? addHtmlContent() : addPlainContent()) ||
            !std::ranges::all_of(email.attachments, [this](const auto& file) { return attach(file); }))
            return false;

        std::ostringstream text;
        message.write(text);
        composed = {.sender = toNarrow(email.from.address), .text = std::move(text).str()};
        for (const auto& recipient : message.recipients())
            composed.recipients.push_back(recipient.getAddress());
        return true;
    }

private:
    bool addHeaders()
    {
        message.setSender(senderText(email.from));
        message.setSubject(MailMessage::encodeWord(oneLine(email.subject), "UTF-8"));
        return checkAddress(email.from.address) && addRecipients(net::MailRecipient::PRIMARY_RECIPIENT, email.to) &&
               addRecipients(net::MailRecipient::CC_RECIPIENT, email.cc) &&
               addRecipients(net::MailRecipient::BCC_RECIPIENT, email.bcc);
    }

    bool addRecipients(net::MailRecipient::RecipientType type, const std::vector<CMail::recipient>& recipients)
    {
        for (const auto& [address, name] : recipients) {
            if (!checkAddress(address))
                return false;
            message.addRecipient({type, toNarrow(address), escapedName(name)});
        }
        return true;
    }

    /// An address goes into an SMTP command, where a line break would start another command.
    bool checkAddress(const std::wstring& address)
    {
        std::wstring shown = address;
        std::ranges::replace_if(
            shown, [](wchar_t c) { return c < L' ' || (c >= 0x7F && c <= 0x9F); }, L'?');
        return shown == address || fail(error, L"Invalid email address: " + shown);
    }

    bool addHtmlContent()
    {
        net::MediaType related{"multipart", "related"};
        related.setParameter("type", "text/html");
        message.setContentType(related);
        message.addContent(new net::StringPartSource{htmlDocument(email), "text/html; charset=utf-8"},
                           MailMessage::ENCODING_QUOTED_PRINTABLE);

        const CMail::attachment& image = email.signature.image;
        if (image.name.empty())
            return true;
        auto source = filePart(image, toLower(fileExtension(image.name)) == L"png" ? "image/png" : "image/jpeg");
        if (!source)
            return false;
        source->headers().add("Content-ID", "<image>");
        message.addContent(source.release(), MailMessage::ENCODING_BASE64);
        return true;
    }

    bool addPlainContent()
    {
        // Servers refuse a bare line feed, and a paragraph that is too long for one line.
        const auto lines = split(replaceAll(toNarrow(email.body), "\r\n", "\n"), '\n');
        const bool fits = std::ranges::all_of(lines, [](const auto& line) { return line.size() < longestLine; });
        message.addContent(new net::StringPartSource{join(lines, "\r\n"), "text/plain; charset=utf-8"},
                           fits ? MailMessage::ENCODING_8BIT : MailMessage::ENCODING_QUOTED_PRINTABLE);

        if (!email.signature.image.name.empty() && !attach(email.signature.image))
            return false;
        const std::string signature = toNarrow(email.signature.text);
        return signature.empty() || attach({L"signatureText.txt", {signature.begin(), signature.end()}});
    }

    bool attach(const CMail::attachment& file)
    {
        auto source = filePart(file, mediaTypeOf(file.name));
        if (!source)
            return false;
        message.addAttachment("", source.release(), MailMessage::ENCODING_BASE64);
        return true;
    }

    /// Each part has a folder of its own, because two files may have one name. The file on the disk may have a name
    /// changed to suit the disk, but the recipient sees the attachment's own. Null after a failure.
    std::unique_ptr<net::PartSource> filePart(const CMail::attachment& file, const std::string& mediaType)
    {
        if (workFolder.empty()) {
            error = L"Could not create the email file";
            return nullptr;
        }
        const auto folder = workFolder / std::to_string(message.parts().size());
        if (!createPrivateFolder(folder, error) || !CMail::extractAttachment(file, pathText(folder), error))
            return nullptr;
        // POCO puts the name between quotes as it is.
        return std::make_unique<net::FilePartSource>(folder / safeLastComponent(file.name),
                                                     escapedName(fileNameFromPath(file.name)), mediaType);
    }

    const CMail::emailMessage& email;
    const std::filesystem::path& workFolder;
    std::wstring& error;
    MailMessage message;
};

} // namespace

bool composeMessage(const CMail::emailMessage& email, ComposedMessage& composed,
                    const std::filesystem::path& workFolder, std::wstring& error)
{
    return attempt(error, [&] { return Composer{email, workFolder, error}.compose(composed); });
}
