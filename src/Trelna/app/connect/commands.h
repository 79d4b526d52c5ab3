#pragma once

#include "Trelna/app/connect_window.h"
#include "Trelna/pages/common/frame.h"
#include "platform/tovnet/multicast.h"

#include <optional>

// What the files of the connect window share.

namespace connecting {

namespace id {
enum : int {
    start = 2000,
    shutDown,

    // The caption and the status bar
    title,
    close,
    help,
    options,
    connectionStatus,

    // The first page
    address,
    connect,

    // Log In and New Admin User
    logo,
    userName,
    position,
    password,
    confirmation,
    logIn,
    attemptsLeft,
    createUser,

    // Timers
    stateTimer,
    discoveryTimer,
    installTimer,
    lockOutTimer,
    signalTimer,
};
} // namespace id

inline const std::wstring firstPageName = L"Connect to Server";
inline const std::wstring logInPageName = L"Log In";
inline const std::wstring newAdminPageName = L"New Admin User";

/// Lasts for one run of the window.
struct Work {
    bool shownConnected = false;
    std::optional<libtov::tovnet::udp::multicast::receiver> discoveryReceiver;
    int failedLogIns = 0;
    int lockOutSecondsLeft = 0;
};

inline Work& workOf(const wux_raw& window)
{
    return stateOf(window).working<Work>();
}

/// The fields of every page lie in this column.
inline wux::Rect centredColumn(const wux::Page& page)
{
    return contentArea(page).inset((contentArea(page).width() - 300) / 2, 0);
}

// connect_window.cpp

/// Brings the status item and the ways back from the sign-in pages in line with the connection.
void showConnection(wux_raw& window);

// connect_sequence.cpp

/// From the server's address to the page that signs in.
void connectAndPrepare(wux_raw& window);

// install_update.cpp

/// Holds back Connect when a fetched update waits, and starts the timer that installs it.
void checkForStoredUpdate(wux_raw& window);
void installStoredUpdate(wux_raw& window);

// sign_in.cpp

void openLogInPage(wux_raw& window);
void openNewAdminPage(wux_raw& window);
void countDownLockOut(wux_raw& window);

// options_page.cpp

void openOptionsPage(wux_raw& window);

} // namespace connecting
