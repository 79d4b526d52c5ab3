#pragma once

#include "Trelna/pages/common/app_state.h"
#include "local_server/local_server.h"
#include "support/windows/window_driver.h"

/// The real main window inside this process, connected to a LocalServer, with a person in front of it: for tests,
/// the tour and benchmarks. Whatever fails here throws std::runtime_error.
class LocalClient {
public:
    explicit LocalClient(const LocalServer& server) : server{server} {}
    ~LocalClient();

    /// Closes the client if it runs, and starts it on its home page, past the connect window. Only what lies on the
    /// disk and on the server remains of the earlier run.
    WindowDriver& signIn(const std::wstring& userName, const std::wstring& password);

    /// Of the latest run.
    CAppState& state() { return *appState; }

    WindowDriver user;

private:
    void describeConnection();

    const LocalServer& server;
    TempFolder folder{L"LocalClient_"};
    std::unique_ptr<CAppState> appState;
};
