// What the client costs while it sits on its home page.

#include "Trelna/app/connect_window.h"
#include "Trelna/app/main_window.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/tables/users.h"
#include "local_server/server_process.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "platform/wux/desktop.h"
#include "support/windows/window_driver.h"

#include <unistd.h>

#include <ctime>

namespace {

constexpr int settlingSeconds = 2;
constexpr int idleSeconds = 20; ///< Long enough for every timer to tick.

void prepare(const ConnectionSettings& server)
{
    std::string reason;
    require(connectToServer(server, reason), reason);
    std::wstring error;
    require(CUser::insertUser(L"admin", L"password", positionName(userPosition::administrator), {}, error), error);
    disconnectFromServer();
    ClientSettings::plain().write(L"ServerPort", std::to_wstring(server.port));
    ClientSettings::plain().write(L"CACert", toWide(server.caCertFile));
}

void signIn(CAppState& state)
{
    WindowDriver user;
    user.start([&] {
        showSplashScreen(state);
        runConnectWindow(state);
    });
    user.waitFor("Connect").click("Connect");
    user.type("Username:", "admin").type("Password:", "password").press("Enter");
    require(!user.running(), L"Signing in failed");
}

} // namespace

int main()
{
    const ServerProcess server{{}};
    prepare(server.clientSettings());
    CAppState state;
    signIn(state);

    // The driver would wake the program every millisecond, so the main window runs by itself, beside two timers.
    enum : int { settled = 1, finished };
    std::clock_t usedBefore = 0;
    wux_raw stopwatch{{.procedure = [&](wux_raw& self, int timer, void*) {
        self.stopTimer(timer);
        if (timer == settled) {
            usedBefore = std::clock();
            return self.setTimer(finished, idleSeconds * 1000);
        }
        report("client_rss_mb", residentMegabytes(getpid()));
        report("client_idle_cpu_percent", 100.0 * (std::clock() - usedBefore) / CLOCKS_PER_SEC / idleSeconds);
        wux::quit();
    }}};
    stopwatch.setTimer(settled, settlingSeconds * 1000);
    runMainWindow(state);
    disconnectFromServer();
}
