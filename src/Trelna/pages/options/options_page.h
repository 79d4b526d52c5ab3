#pragma once

#include "Trelna/pages/common/form.h"
#include "Trelna/pages/entry_points.h"

// What the tabs of the Options page share. Each tab adds its controls, fills them and handles its own commands.

namespace options {

/// Where the ids of each tab begin.
enum : int {
    generalIds = entry::options.command + 100,
    emailIds = generalIds + 100,
    commentIds = emailIds + 100,
    reasonIds = commentIds + 100,
    visualIds = reasonIds + 100,
    templateIds = visualIds + 100,
};

inline wux::Page pageOf(wux_raw& window)
{
    return {window, L"Options"};
}

void addGeneralTab(const wux::Page& page, wux::Rect area);
void fillGeneralTab(const wux::Page& page);
void handleGeneralCommand(const wux::Page& page, int command);

void addEmailTab(const wux::Page& page, wux::Rect area);
void fillEmailTab(const wux::Page& page);
void handleEmailCommand(const wux::Page& page, int command);

void addVisualEffectsTab(const wux::Page& page, wux::Rect area);
void fillVisualEffectsTab(const wux::Page& page);
void handleVisualEffectsCommand(const wux::Page& page, int command);

} // namespace options
