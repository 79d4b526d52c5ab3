#pragma once

#include "Trelna/pages/common/app_state.h"

// How a page hands e-mail to the outbox. The outbox knows an e-mail by its subject.

/// The main window's timer that drives the outbox, and its status bar item that tells how far it has come.
constexpr int outboxTimerId = 1067;
constexpr int outboxItemId = 1068;

/// The outbox's e-mail with this subject, sent or not; null without one.
const CMail::emailMessage* findInOutbox(const CAppState& state, const std::wstring& subject);

inline bool isSubjectInOutbox(const CAppState& state, const std::wstring& subject)
{
    return findInOutbox(state, subject) != nullptr;
}

/// Queues the e-mail and starts the outbox. False, and nothing is queued, when its subject is taken.
bool queueEmail(wux_raw& window, CMail::emailMessage message);

/// Makes the outbox look at its e-mails again, as after a change of the e-mail settings. It stops by itself.
void startOutboxTimer(wux_raw& window);
