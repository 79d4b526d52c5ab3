#include "Trelna/pages/outbox/outbox_mail.h"

#include "Trelna/pages/outbox/daily_count.h"
#include "platform/system/files.h"
#include "platform/wux/desktop.h"

#include <algorithm>
#include <utility>

namespace {

CMail::email* withSubject(std::vector<CMail::email>& emails, const std::wstring& subject)
{
    const auto found =
        std::ranges::find_if(emails, [&](const auto& email) { return email.message.subject == subject; });
    return found == emails.end() ? nullptr : &*found;
}

void takeEngineStatus(CAppState& state)
{
    int newlySent = 0;
    for (const auto& email : state.mail.status()) {
        if (CMail::email* listed = withSubject(state.outboxStatus, email.message.subject)) {
            newlySent += email.state == CMail::sent && listed->state != CMail::sent;
            listed->state = email.state;
            listed->error = email.error;
        }
    }
    if (newlySent > 0)
        updateDailyCount(state, newlySent);
}

/// An e-mail that is on its way must be waited for even at a quit, or it would be kept and then sent a second time.
bool keepWaiting()
{
    wux::keep_alive();
    return true;
}

} // namespace

void updateOutboxStatus(CAppState& state)
{
    takeEngineStatus(state);
    for (auto& email : std::exchange(state.outbox, {}))
        if (!withSubject(state.outboxStatus, email.message.subject))
            state.outboxStatus.push_back(std::move(email));
    for (const auto& subject : std::exchange(state.outboxDeleteSubjects, {})) {
        state.mail.deleteMail(subject);
        std::erase_if(state.outboxStatus, [&](const auto& email) { return email.message.subject == subject; });
    }
}

void postPendingEmails(CAppState& state)
{
    auto posted = state.mail.status();
    for (const auto& email : state.outboxStatus)
        if (!withSubject(posted, email.message.subject))
            state.mail.postEmail({email});
}

std::size_t countSent(const std::vector<CMail::email>& emails)
{
    return std::ranges::count(emails, CMail::sent, &CMail::email::state);
}

bool closeOutbox(CAppState& state, std::wstring& error)
{
    state.mail.stop(keepWaiting);
    updateOutboxStatus(state);

    std::vector<CMail::emailMessage> unsent;
    for (const auto& email : state.outboxStatus)
        if (email.state != CMail::sent)
            unsent.push_back(email.message);
    if (!unsent.empty())
        return state.mail.saveEmails(unsent, pathText(state.outboxFile), state.outboxPassPhrase, error);
    if (isRegularFile(state.outboxFile))
        removeQuietly(state.outboxFile);
    return true;
}
