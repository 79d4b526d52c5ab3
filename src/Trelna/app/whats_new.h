#pragma once

#include "Trelna/pages/common/app_state.h"

/// The notes of WhatsNew.txt from the running version back to `seenVersion`, which is left out. An empty one gives all.
std::wstring buildHistory(const CAppState& state, const std::wstring& seenVersion = {});

/// The version line, and beneath it the notes in a box that fills the area.
void addBuildNotes(const wux::Page& page, wux::Rect area, const std::wstring& notes);

/// Shows the news that the signed-in user has not seen, and notes that they now have.
void showWhatsNewPage(wux_raw& window);
