#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/mail_handover.h"
#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/pages/options/options_page.h"
#include "platform/system/numbers.h"

namespace options {
namespace {

namespace id {
enum : int {
    encryption = emailIds,
    server,
    port,
    timeOut,
    address,
    displayName,
    userName,
    password,
    signature,
    autoSync,
    dailyLimit,
    recipientsLimit,
    save,
};
} // namespace id

using EmailSettings = CAppState::EmailSettings;

wux::Edit numberEdit(int id, const wchar_t* cue)
{
    return {.id = id, .cue = cue, .allowed = CAppState::digitChars};
}

std::optional<EmailSettings> readForm(const Action& action)
{
    const wux::Page& page = action.page;
    const auto number = [&](int editId) { return toInt(page.editText(editId)); };
    const auto isFilled = [&](int editId, const wchar_t* request) {
        return action.check(!page.editText(editId).empty(), request);
    };
    if (!isFilled(id::server, L"Please enter the SMTP server") ||
        !isFilled(id::port, L"Please enter the SMTP port number") ||
        !isFilled(id::timeOut, L"Please enter the timeout for sending mail") ||
        !action.check(number(id::timeOut) > 0 && number(id::timeOut) < 300,
                      L"The timeout needs to be greater than 0 seconds and less than 300 seconds (5 minutes)") ||
        !isFilled(id::address, L"Please enter the email address to use for sending mail") ||
        !isFilled(id::userName, L"Please enter the username of the email account") ||
        !isFilled(id::dailyLimit, L"Please specify the daily limit") ||
        !isFilled(id::recipientsLimit, L"Please specify the recipients limit"))
        return std::nullopt;

    return EmailSettings{.emailAddress = page.editText(id::address),
                         .emailDisplayName = page.editText(id::displayName),
                         .emailServer = page.editText(id::server),
                         .emailPort = number(id::port),
                         .emailTimeOut = number(id::timeOut),
                         .emailUsername = page.editText(id::userName),
                         .emailPassword = page.editText(id::password),
                         .emailDailyLimit = number(id::dailyLimit),
                         .emailRecipientsLimit = number(id::recipientsLimit),
                         .emailEncryption = page.toggle(id::encryption),
                         .emailAutoSync = page.toggle(id::autoSync),
                         .emailSignature = page.toggle(id::signature)};
}

bool store(const EmailSettings& email, std::wstring& error)
{
    const std::pair<const wchar_t*, std::wstring> values[]{
        {setting::emailEncryption, ClientSettings::flagText(email.emailEncryption)},
        {setting::emailServer, email.emailServer},
        {setting::emailPort, std::to_wstring(email.emailPort)},
        {setting::emailTimeOut, std::to_wstring(email.emailTimeOut)},
        {setting::emailAddress, email.emailAddress},
        {setting::emailDisplayName, email.emailDisplayName},
        {setting::emailUsername, email.emailUsername},
        {setting::emailPassword, email.emailPassword},
        {setting::emailSignature, ClientSettings::flagText(email.emailSignature)},
        {setting::emailAutoSync, ClientSettings::flagText(email.emailAutoSync)},
        {setting::emailDailyLimit, std::to_wstring(email.emailDailyLimit)},
        {setting::emailRecipientsLimit, std::to_wstring(email.emailRecipientsLimit)}};
    const auto settings = ClientSettings::encrypted();
    for (const auto& [name, value] : values)
        if (!settings.write(name, value, error))
            return false;
    return true;
}

void save(const wux::Page& page)
{
    const Action action{page, L"Saving Email Settings Failed", {id::save, backId}};
    const auto email = readForm(action);
    if (!email)
        return;
    if (std::wstring error; !store(*email, error))
        return action.fail(error);

    stateOf(page.window()).emailSettings = *email;
    if (email->emailAutoSync)
        startOutboxTimer(page.window());
    showSuccess(page.window(), {L"Settings Saved", L"The email settings have been saved successfully!"});
}

} // namespace

void addEmailTab(const wux::Page& page, wux::Rect area)
{
    page.addTab(L"Email", L"Email connection settings");
    Form top{page, area.withWidth(620)};
    top.addToggle(L"Use SSL/TLS encryption", {.id = id::encryption, .tooltip = L"Select whether to use encryption"});

    auto columns = Form::columns(page, top.remainder(), 2);
    Form& left = columns[0];
    left.addEdit(L"SMTP Server:", {.id = id::server});
    auto beside = Form::columns(page, columns[1].remainder(), 2);
    beside[0].addEdit(L"Port:", numberEdit(id::port, L"e.g. 587"));
    beside[1].addEdit(L"Timeout (in seconds):", numberEdit(id::timeOut, L"e.g. 30"));

    wux::Rect rest = columns[1].remainder();
    rest.top = left.remainder().top;
    Form right{page, rest};
    left.addEdit(L"Email Address:", {.id = id::address});
    right.addEdit(L"Display Name:", {.id = id::displayName});
    left.addEdit(L"Username:", {.id = id::userName});
    right.addEdit(L"Password:", {.id = id::password, .password = true});
    left.addToggle(
        L"Include app version signature",
        {.id = id::signature, .tooltip = L"Whether to include the \"Sent from Tarnwick Trelna\" signature in emails"});
    right.addToggle(L"Send Outbox mail automatically",
                    {.id = id::autoSync, .tooltip = L"Whether to automatically send emails in the outbox"});
    left.addEdit(L"Daily Email Limit:", numberEdit(id::dailyLimit, L"e.g. 500"));
    right.addEdit(L"Recipients Limit:", numberEdit(id::recipientsLimit, L"e.g. 100"));
    left.addSubmit({.id = id::save, .caption = L"Save", .tooltip = L"Save settings"});
}

void fillEmailTab(const wux::Page& page)
{
    const EmailSettings& email = stateOf(page.window()).emailSettings;
    page.setToggle(id::encryption, email.emailEncryption);
    page.setEditText(id::server, email.emailServer);
    page.setEditText(id::port, std::to_wstring(email.emailPort));
    page.setEditText(id::timeOut, std::to_wstring(email.emailTimeOut));
    page.setEditText(id::address, email.emailAddress);
    page.setEditText(id::displayName, email.emailDisplayName);
    page.setEditText(id::userName, email.emailUsername);
    page.setEditText(id::password, email.emailPassword);
    page.setToggle(id::signature, email.emailSignature);
    page.setToggle(id::autoSync, email.emailAutoSync);
    page.setEditText(id::dailyLimit, std::to_wstring(email.emailDailyLimit));
    page.setEditText(id::recipientsLimit, std::to_wstring(email.emailRecipientsLimit));
}

void handleEmailCommand(const wux::Page& page, int command)
{
    switch (command) {
    case id::encryption: return page.setEditText(id::port, page.toggle(id::encryption) ? L"587" : L"25");
    case id::save: return save(page);
    }
}

} // namespace options
