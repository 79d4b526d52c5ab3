#include "Trelna/pages/common/school_mail.h"

#include "Trelna/core/texts.h"
#include "Trelna/pages/common/mail_handover.h"
#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/reports/documents/product_texts.h"
#include "platform/system/failure.h"
#include "platform/system/text.h"

namespace {

/// For an element's content, or an attribute between double quotes.
std::wstring escapeHtml(std::wstring_view text)
{
    std::wstring html;
    for (const wchar_t character : text) {
        switch (character) {
        case L'&': html += L"&amp;"; break;
        case L'<': html += L"&lt;"; break;
        case L'>': html += L"&gt;"; break;
        case L'"': html += L"&quot;"; break;
        default: html += character;
        }
    }
    return html;
}

std::wstring joinFilled(std::vector<std::wstring> texts, std::wstring_view separator)
{
    std::erase(texts, L"");
    return join(texts, separator);
}

} // namespace

std::optional<CMail::recipient> requireSender(wux_raw& window, const std::wstring& failureTitle)
{
    const auto settings = ClientSettings::encrypted();
    const CMail::recipient sender{settings.text(setting::emailAddress), settings.text(setting::emailDisplayName)};
    if (!sender.address.empty() && !settings.text(setting::emailSignature).empty())
        return sender;
    showError(window, {failureTitle, L"An error occured while reading the email server login settings. Go to "
                                     L"Options->Email Settings to configure email settings."});
    return std::nullopt;
}

CMail::recipient guardianOf(const CStudent::student& student)
{
    const bool named = !student.guardianName.empty() && !student.guardianSurname.empty();
    return {student.guardianEmail, named ? student.guardianName + L" " + student.guardianSurname : L""};
}

std::wstring signatureHtml(const CSchool::school& school, bool withProductLine)
{
    std::vector lines{escapeHtml(school.address), escapeHtml(school.postalAd),
                      escapeHtml(joinFilled({school.phone1, school.phone2}, L"; "))};
    if (!school.website.empty())
        lines.push_back(L"<a href = \"" + escapeHtml(withHttpPrefix(school.website)) + L"\">Visit our website</a>");

    std::wstring html = L"<p><strong>" + escapeHtml(school.schoolID) + L"</strong></p>";
    html += L"<p style=\"color:rgb(120, 120, 120)\"><small>" + joinFilled(lines, L"<br>") + L"</small></p>";
    if (withProductLine)
        html += L"<p style=\"color:rgb(139,79,139)\"><br><small><i>Sent from " + productLine() + L"</i></small></p>";
    return html;
}

SchoolMail::SchoolMail(const CAppState& state, CMail::recipient sender, const Letterhead& letterhead)
    : sender{std::move(sender)}, signature{signatureHtml(letterhead.school(), state.emailSettings.emailSignature)}
{
    const auto& logo = letterhead.logo();
    if (std::wstring ignored; logo && CMail::makeAttachment(pathText(logo->file), signature.image, ignored))
        signature.image.name = pathText(nameAsFileName(letterhead.school().schoolID + L"_EmailSignature.jpg"));
}

std::optional<SchoolMail> SchoolMail::open(wux_raw& window, const std::wstring& failureTitle, std::wstring& error)
{
    const auto sender = requireSender(window, failureTitle);
    Letterhead letterhead;
    if (!sender || !letterhead.read(error))
        return std::nullopt;
    return SchoolMail{stateOf(window), *sender, letterhead};
}

void SchoolMail::handOver(wux_raw& window, const CStudent::student& student, std::wstring subject,
                          const std::wstring& body, const std::filesystem::path& file, MailWarning& warning) const
{
    CMail::attachment document;
    if (std::wstring reason; !takeAttachment(file, document, reason))
        return warning.note(reason);
    if (!queueEmail(window, compose(guardianOf(student), std::move(subject), body, std::move(document))))
        warning.note(subjectTaken);
}

CMail::emailMessage SchoolMail::compose(CMail::recipient to, std::wstring subject, const std::wstring& body,
                                        CMail::attachment document) const
{
    return {.from = sender,
            .to = {std::move(to)},
            .subject = std::move(subject),
            .body = escapeHtml(body),
            .signature = signature,
            .useHtml = 1,
            .attachments = {std::move(document)}};
}

bool takeAttachment(const std::filesystem::path& file, CMail::attachment& document, std::wstring& error)
{
    const bool read = CMail::makeAttachment(pathText(file), document, error);
    removeQuietly(file);
    return read && (!document.data.empty() || fail(error, L"The attachment is empty: " + document.name));
}
