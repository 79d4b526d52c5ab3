#pragma once

#include "Trelna/pages/common/app_state.h"

// An e-mail's way: pages put it into `outbox`, from there it moves to `outboxStatus`, and it stays there while the
// engine sends a copy of it.

/// Brings `outboxStatus` up to date with the engine, the queue and the deletions, and counts what has been sent since.
void updateOutboxStatus(CAppState& state);

/// Hands the engine every e-mail of `outboxStatus` that it does not have.
void postPendingEmails(CAppState& state);

std::size_t countSent(const std::vector<CMail::email>& emails);

inline bool allSent(const std::vector<CMail::email>& emails)
{
    return countSent(emails) == emails.size();
}

/// Stops the engine, and keeps every unsent e-mail in the user's outbox file. Without any, the file goes.
bool closeOutbox(CAppState& state, std::wstring& error);
