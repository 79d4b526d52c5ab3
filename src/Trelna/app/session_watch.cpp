/*
 * Checks the connection, the credentials and the idle time from three timers, and locks the window
 * or restarts the client on what it finds. start() must run first: it notes the school and the
 * connection's state, which the later checks compare with.
 */
#include "Trelna/app/session_watch.h"

#include "Trelna/app/connect_window.h"
#include "Trelna/app/connection_info.h"
#include "Trelna/app/main_layout.h"
#include "Trelna/core/connection.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/users.h"
#include "platform/wux/desktop.h"

namespace {

constexpr int connectionInterval = 1000;
constexpr int intervalAfterReconnect = 100;
constexpr int credentialInterval = 10'000;
constexpr int autoLockInterval = 5000;

} // namespace

void SessionWatch::start()
{
    schoolId = stateOf(window).schoolId;
    lastConnected = isConnected();
    showConnectionStatus(window, mainId::connection, lastConnected);
    window.setTimer(mainId::connectionTimer, connectionInterval);
    window.setTimer(mainId::credentialTimer, credentialInterval);
    window.setTimer(mainId::autoLockTimer, autoLockInterval);
}

// An unknown school at the start, or a failed read now, counts as no change, so neither causes a
// restart.
bool SessionWatch::schoolHasChanged() const
{
    CSchool::school school;
    std::wstring ignored;
    return !schoolId.empty() && CSchool::readSchoolInformation(school, ignored) && school.schoolID != schoolId;
}

void SessionWatch::checkConnection()
{
    const bool connected = isConnected();
    if (connected != lastConnected) {
        if (connected && schoolHasChanged())
            return restartClient(window);
        lastConnected = connected;
        showConnectionStatus(window, mainId::connection, connected);
    }
    std::string ignored;
    const bool reconnected = !connected && reconnectToServer(ignored);
    // After a reconnect the next check comes in 100 ms instead of 1000. That check sees the
    // change, compares the school and updates the display.
    window.setTimer(mainId::connectionTimer, reconnected ? intervalAfterReconnect : connectionInterval);
}

bool SessionWatch::mayLock() const
{
    return window.windowVisible() && !window.messageBoxOpen();
}

void SessionWatch::checkCredentials()
{
    if (!mayLock())
        return;
    const CAppState& state = stateOf(window);
    std::wstring ignored;
    // Other results, such as a failed check, do not lock.
    if (CUser::checkUnlockCredentials(state.userName, state.userPassword, ignored) == CUser::credentials::mismatch)
        lock();
    window.setTimer(mainId::credentialTimer, credentialInterval);
}

void SessionWatch::lockWhenIdle()
{
    if (mayLock() && wux::idleTime() >= std::chrono::minutes{stateOf(window).autoLockTimeOut})
        lock();
}

void SessionWatch::lock()
{
    // Hidden first, so that mayLock() refuses a second lock while the connect window is open.
    window.hideWindow();
    if (!runConnectWindow(stateOf(window)))
        window.closeHard();
    else if (schoolHasChanged())
        restartClient(window);
    else
        window.showWindow();
}
