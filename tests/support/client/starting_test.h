#pragma once

#include "support/client/client_test.h"

/// The client from its entry on, on a machine that knows the port and the CA certificate of a new school's server.
class StartingTest : public ServerTest {
protected:
    StartingTest();
    ~StartingTest() override;

    /// Stores the settings that lead to this server instead.
    static void knowServer(const ConnectionSettings& known);

    /// Runs CTrelna::main up to its first window.
    WindowDriver& start(std::vector<std::wstring> arguments = {});

    /// Lets the server announce itself until the condition holds.
    void announceUntil(const std::function<bool()>& condition);

    /// Gives the school the Administrator "admin", with `password`.
    void addAdministrator();

    WindowDriver& logIn(const std::string& userName, const std::string& typedPassword);

    const std::string password = "marble-otter-lantern";
    std::optional<bool> result; ///< Of the latest run, once it has ended.
    bool restart = false;
    WindowDriver user;
};

/// Takes a file into the server's distribution.
void offerUpdate(LocalServer& server, const std::filesystem::path& package, const std::wstring& version);
