#include "Trelna/pages/common/mail_handover.h"

#include <algorithm>

bool isSubjectInOutbox(const CAppState& state, const std::wstring& subject)
{
    const auto hasSubject = [&](const CMail::email& email) { return email.message.subject == subject; };
    return std::ranges::any_of(state.outbox, hasSubject) || std::ranges::any_of(state.outboxStatus, hasSubject);
}

bool queueEmail(wux_raw& window, CMail::emailMessage message)
{
    CAppState& state = stateOf(window);
    if (isSubjectInOutbox(state, message.subject))
        return false;
    state.outbox.push_back({std::move(message)});
    startOutboxTimer(window);
    return true;
}

void startOutboxTimer(wux_raw& window)
{
    if (!window.timerRunning(outboxTimerId))
        window.setTimer(outboxTimerId, CAppState::emailInterval);
}
