/*
 * Runs the client's main function under a window driver, with settings that lead to a real server.
 * The constructor stores those settings, and start() ends any earlier run before it begins the
 * next. The steps after that, such as logging in or announcing the server, act on the run in
 * progress.
 */
#include "support/client/starting_test.h"

#include "Trelna/app/entry/main.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/tables/users.h"
#include "TrelnaSvr/core/network_server.h"
#include "TrelnaSvr/core/update_distribution.h"
#include "platform/system/process.h"
#include "platform/system/text.h"

StartingTest::StartingTest()
{
    knowServer(server.clientSettings());
}

void StartingTest::knowServer(const ConnectionSettings& known)
{
    const auto settings = ClientSettings::plain();
    settings.write(L"ServerPort", std::to_wstring(known.port));
    settings.write(L"CACert", toWide(known.caCertFile));
    settings.write(L"ConnectTimeOut", std::to_wstring(known.connectTimeOut));
    settings.write(L"SendReceiveTimeOut", std::to_wstring(known.sendReceiveTimeOut));
}

StartingTest::~StartingTest()
{
    // The arguments outlive the fixture, so they are cleared for the next test in this process.
    setCommandLineArguments({});
}

WindowDriver& StartingTest::start(std::vector<std::wstring> arguments)
{
    // The earlier run must have ended before its arguments, `result` and `restart` are reset,
    // because main works with them.
    user.stop();
    disconnectFromServer();
    setCommandLineArguments(std::move(arguments));
    result.reset();
    restart = false;
    user.start([this] { result = CTrelna::main(restart); });
    // A run may end without showing a window, so its end also finishes the wait; `result` then
    // tells how it went.
    return user.waitUntil([this] { return !user.running() || !user.title().empty(); }, "the end of the splash screen");
}

void StartingTest::announceUntil(const std::function<bool()>& condition)
{
    user.waitUntil([&] {
        // Announced again at each check, so a client that starts to listen late still hears it.
        announceServer(server.state());
        return condition();
    });
}

void StartingTest::addAdministrator()
{
    require(CUser::insertUser(L"admin", toWide(password), positionName(userPosition::administrator), {}, error), error);
}

WindowDriver& StartingTest::logIn(const std::string& userName, const std::string& typedPassword)
{
    return user.type("Username:", userName).type("Password:", typedPassword).press("Enter");
}

void offerUpdate(LocalServer& server, const std::filesystem::path& package, const std::wstring& version)
{
    std::wstring error;
    require(distributeUpdatePackage(package, version, server.state().updateDistributionFolder, error), error);
}
