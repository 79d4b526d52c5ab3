#pragma once

#include "Trelna/pages/common/app_state.h"

// What the main window takes from the settings when it starts, and leaves there when it closes.

/// The options, the e-mail and receipt settings, and the version whose news the signed-in user has seen.
void loadUserSettings(CAppState& state);

/// From the next start on, the home page no longer offers this user the running version's news.
void noteNewsSeen(const CAppState& state);

void restoreWindowPosition(wux_raw& window);
void saveWindowPosition(const wux_raw& window);

/// Reads "left, top, width, height". The last part stands for any that are missing.
wux::Rect parseWindowPosition(std::wstring_view text);
