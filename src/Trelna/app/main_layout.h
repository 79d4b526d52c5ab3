#pragma once

#include "Trelna/pages/common/mail_handover.h"

/// The commands of the main window. A page that lacks an id finds the common area's, so pages keep out of 1000 to 1099.
namespace mainId {
enum : int {
    start = 1000,
    shutdown,

    // The caption
    title,
    school,
    signOut,
    lock,
    profile,
    searchBox,
    searchProgress,
    search,
    stopSearch,
    close,

    // The status bar
    help,
    tools,
    userName,
    connection,

    // The home page
    whatsNew,
    courses,
    students,
    instructors,
    classes,
    marks,
    reports,
    newsletters,
    admin,

    connectionTimer,
    credentialTimer,
    autoLockTimer,
    signalTimer,

    outbox = outboxItemId,
    outboxTimer = outboxTimerId,
};
} // namespace mainId

constexpr wux::Size mainWindowSize{1000, 600};

inline wux::Page commonArea(wux_raw& window)
{
    return {window, {}};
}

inline wux::Page homePage(wux_raw& window)
{
    return {window, CAppState::appName};
}

/// Adds the caption, the status bar and the home page.
void layOutMainWindow(wux_raw& window, const std::wstring& schoolName);
