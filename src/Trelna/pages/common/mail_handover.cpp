/*
 * Puts e-mails into the outbox of the window's state and keeps the timer that drives it running.
 */
#include "Trelna/pages/common/mail_handover.h"

const CMail::emailMessage* findInOutbox(const CAppState& state, const std::wstring& subject)
{
    for (const auto* emails : {&state.outbox, &state.outboxStatus})
        for (const auto& email : *emails)
            if (email.message.subject == subject)
                return &email.message;
    return nullptr;
}

bool queueEmail(wux_raw& window, CMail::emailMessage message)
{
    CAppState& state = stateOf(window);
    // Must come before the push: findInOutbox returns the first match, so a second e-mail with
    // this subject would never be found.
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
