#pragma once

#include "platform/wux/window.h"

/// Watches over the signed-in user's work from the main window's timers.
class SessionWatch {
public:
    explicit SessionWatch(wux_raw& window) : window{window} {}

    void start();

    /// Shows whether the server is there, and reconnects. A server with another school restarts the client.
    void checkConnection();

    /// Locks when the account has been removed, or its password changed elsewhere.
    void checkCredentials();

    void lockWhenIdle();

    /// Hides the window until the user has signed in again. Giving up closes it.
    void lock();

private:
    bool mayLock() const;
    bool schoolHasChanged() const;

    wux_raw& window;
    std::wstring schoolId; ///< The state's follows the connect window, which may find another school while locked.
    bool lastConnected = false;
};
