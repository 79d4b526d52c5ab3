#pragma once

#include "platform/wux/page.h"

// The Help and About pages, whole: they handle their own commands and their back arrow, and fit any window whose state
// is a CAppState. The main window and the connect window both show them.

/// The connect window's About page has no "Version History" tab.
enum class VersionHistory { shown, hidden };

/// The tiles "View Help", "Online Help" and "About".
void showHelpPage(wux_raw& window, VersionHistory history);

/// The version line, the rights notice, the warning, the modules and the credits.
void showAboutPage(wux_raw& window, VersionHistory history);

/// Writes "Tarnwick Trelna 1.2.2.1 (64-bit)" at the top of the area, and gives the room that it took.
wux::Rect addVersionLine(const wux::Page& page, wux::Rect area);
