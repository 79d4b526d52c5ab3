#pragma once

#include "TrelnaSvr/app/activity_panel.h"
#include "TrelnaSvr/app/database_pages.h"
#include "TrelnaSvr/app/look.h"
#include "platform/system/stop_signals.h"

/// What the command line asks for; see entry/main.h.
struct StartOptions {
    std::filesystem::path database;
    bool autoStart = false;
    bool quiet = false;
};

/// The operator's window, and the timers that keep its lists fresh and the server announced.
class ServerWindow {
public:
    ServerWindow(CServerState& state, StartOptions options);

    /// Returns when the window has closed, with the server stopped. False when a quiet start failed.
    bool run();

private:
    void handle(int command);
    void followCommandLine();
    void tick();
    void refresh();

    void useDatabase(const DatabaseSettings& database);
    void createCertificates();
    void showCertificates();
    void start();
    bool tryToStart(std::wstring& error);
    void askToStop(); ///< With clients connected, asks first.
    void stop();
    void distributeUpdate();
    void close();

    CServerState& state;
    const StartOptions options;
    const StopSignals stopSignals;
    bool succeeded = true;

    wux_raw window;
    const wux::Page page{window, serverTitle};
    ActivityPanel activity{page, state, options.quiet};
    DatabasePages databasePages{window, [this](const DatabaseSettings& database) { useDatabase(database); }};
};
