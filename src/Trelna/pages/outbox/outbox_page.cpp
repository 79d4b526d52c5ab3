#include "Trelna/pages/outbox/outbox_page.h"

#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/mail_handover.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/outbox/daily_count.h"
#include "Trelna/pages/outbox/outbox_mail.h"

#include <algorithm>

namespace {

namespace id {
enum : int { open = entry::outbox.command, message, send, remove, list };
} // namespace id

const std::wstring subjectColumn = L"Subject";
const std::wstring statusColumn = L"Status";

constexpr int retryInterval = 5000;

/// With auto-sync off, the outbox sends only from a click on Send until that has succeeded or failed.
struct SendRequest {
    bool standing = false;
};

std::wstring statusText(const CMail::email& email)
{
    switch (email.state) {
    case CMail::pending: return L"Pending";
    case CMail::sending: return L"Sending";
    case CMail::sent: return L"Sent";
    case CMail::terminated: return L"Terminated";
    case CMail::failed: break;
    }
    return email.error;
}

std::wstring limitText(int sent, int limit)
{
    return L"A total of " + counted(sent, L"email") +
           L" have been sent today. The current limit in email settings is " + counted(limit, L"email") + L" per day.";
}

class OutboxPage {
public:
    explicit OutboxPage(wux_raw& window);

    void open() const;
    void tick() const;
    void sendNow() const;
    void deleteEmails() const;

private:
    void addControls() const;
    void refreshOutboxList() const;
    std::optional<int> advance() const;
    std::optional<int> connectAndSend() const;
    void report(const std::wstring& message, const std::wstring& itemText, std::optional<Colour> colour = {}) const;
    void reportProgress() const;
    void reportFailure(const std::wstring& error) const;

    wux_raw& window;
    CAppState& state = stateOf(window);
    SendRequest& request = state.working<SendRequest>();
    const wux::Page page{window, L"Email Outbox"};
};

OutboxPage::OutboxPage(wux_raw& window) : window{window}
{
    buildOnce(page, emailPage, {icon::outbox, Tint::theme, L"The status of outgoing mail"}, [this] { addControls(); });
}

void OutboxPage::addControls() const
{
    const wux::Rect area = contentArea(page);
    const wux::Rect bar = area.withHeight(36);
    const wux::Rect send = bar.place({110, 30}, 100, 50);
    const wux::Rect tools = send.leftOf(toolHeight, margin / 2).inset(0, 2);

    page.addText({.id = id::message,
                  .rect = {bar.left, bar.top, tools.left - margin, bar.bottom},
                  .resize = wux::resize::wider,
                  .alignment = wux::textAlignment::middleLeft});
    addTools(page, tools, {{id::remove, icon::remove, L"Click to delete the selected email(s)"}}, wux::resize::right);
    page.addButton({.id = id::send,
                    .rect = send,
                    .resize = wux::resize::right,
                    .caption = L"Send Now",
                    .tooltip = L"Send the waiting emails, even while automatic sending is off"});
    page.addListview({.id = id::list,
                      .rect = {area.left, bar.bottom + 6, area.right, area.bottom},
                      .resize = wux::resize::fill,
                      .columns = {numberColumn,
                                  {subjectColumn, 490},
                                  {.caption = statusColumn, .width = 400, .colour = CAppState::clrTextGrey}},
                      .keyColumn = subjectColumn,
                      .menu = {{id::remove, L"Delete Email", icon::menuDelete}}});
}

/// Changes the rows in place, so that the user's selection outlasts the ticks.
void OutboxPage::refreshOutboxList() const
{
    updateOutboxStatus(state);
    const auto& emails = state.outboxStatus;
    auto rows = page.rows(id::list);
    const auto sameEmail = [](const auto& row, const auto& email) {
        return row.text(subjectColumn) == email.message.subject;
    };
    if (std::ranges::mismatch(rows, emails, sameEmail).in1 != rows.end()) {
        rows.clear();
        page.setRows(id::list, rows);
    }
    for (std::size_t index = 0; index < emails.size(); ++index) {
        const wux::listviewItem status{statusColumn, statusText(emails[index])};
        if (index >= rows.size())
            page.addRow(id::list, {{numberColumn.caption, std::to_wstring(index + 1)},
                                   {subjectColumn, emails[index].message.subject},
                                   status});
        else if (rows[index].text(statusColumn) != status.text)
            page.setCell(id::list, rows[index].index(), status);
    }
    page.enable(id::send, !allSent(emails));
}

void OutboxPage::report(const std::wstring& message, const std::wstring& itemText, std::optional<Colour> colour) const
{
    page.setText(id::message, message);
    page.setTextColour(id::message, colour.value_or(CAppState::clrTextGrey));
    page.setImageText(outboxItemId, itemText);
    page.setImageColours(outboxItemId, colour.value_or(CAppState::clrTheme), colour);
}

void OutboxPage::reportProgress() const
{
    const auto& emails = state.outboxStatus;
    if (emails.empty())
        return report({}, L"Outbox");
    const std::wstring text = std::to_wstring(countSent(emails)) + L" of " + std::to_wstring(emails.size()) + L" sent";
    report(text, text);
}

void OutboxPage::reportFailure(const std::wstring& error) const
{
    report(L"Error: " + error, L"Email Error", CAppState::clrRed);
    request.standing = false;
}

void OutboxPage::open() const
{
    refreshOutboxList();
    page.show();
}

void OutboxPage::tick() const
{
    window.stopTimer(outboxTimerId);
    if (const auto interval = advance())
        window.setTimer(outboxTimerId, *interval);
}

/// Gives the time until the next tick, if one is needed.
std::optional<int> OutboxPage::advance() const
{
    // Asked before the list is refreshed: a run that ends in between must not look like one that left mail unsent.
    const bool sending = state.mail.sendingMail();
    refreshOutboxList();

    if (state.emailSettings.emailAutoSync)
        postPendingEmails(state);
    else if (request.standing && !sending && allSent(state.mail.status())) {
        request.standing = false;
        reportProgress();
        return CAppState::emailInterval;
    }

    if (allSent(state.outboxStatus)) {
        request.standing = false;
        reportProgress();
        return std::nullopt;
    }
    if (sending)
        reportProgress();
    else if (state.emailSettings.emailAutoSync || request.standing)
        return connectAndSend();
    return CAppState::emailInterval;
}

std::optional<int> OutboxPage::connectAndSend() const
{
    const CAppState::EmailSettings& settings = state.emailSettings;
    updateDailyCount(state); // The day may have changed.
    if (state.emailsSentToday >= settings.emailDailyLimit) {
        reportFailure(limitText(state.emailsSentToday, settings.emailDailyLimit));
        return std::nullopt;
    }

    std::wstring error;
    switch (state.mail.connectToSMTPServer(settings.emailEncryption, settings.emailServer, settings.emailPort,
                                           settings.emailUsername, settings.emailPassword, error, settings.emailTimeOut,
                                           CMail::tlsAuto)) {
    case CMail::connected:
        state.mail.sendMail();
        reportProgress();
        break;
    case CMail::connecting: {
        const std::wstring text = L"Connecting to SMTP Server ...";
        report(text, text, CAppState::clrTheme);
        break;
    }
    case CMail::connectFailed: reportFailure(error); return retryInterval;
    }
    return CAppState::emailInterval;
}

void OutboxPage::sendNow() const
{
    refreshOutboxList();
    postPendingEmails(state);
    request.standing = true;
    tick();
}

void OutboxPage::deleteEmails() const
{
    const Action action{page, L"Deleting Email Failed", {id::remove}};
    const auto subjects = someKeys(action, id::list, L"Email");
    const BatchTexts texts = deletionTexts(L"Email", L"Emails");
    if (subjects.empty() || !confirm(window, subjects.size() == 1 ? texts.askOne : texts.askSeveral))
        return;
    state.outboxDeleteSubjects = subjects;
    refreshOutboxList();
    reportProgress();
    startOutboxTimer(window);
}

} // namespace

void driveOutbox(wux_raw& window)
{
    OutboxPage{window}.tick();
}

void emailPage(wux_raw& window, int command, void*)
{
    const OutboxPage page{window};
    switch (command) {
    case id::open: return page.open();
    case id::send: return page.sendNow();
    case id::remove: return page.deleteEmails();
    }
}
