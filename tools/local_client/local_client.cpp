/*
 * Runs the real main window against a LocalServer, signed in without the connect window. `signIn`
 * does that window's work itself: it builds a new state, connects, checks the password and reads
 * the user's position and the school, then gives the window to the driver. The state must outlive
 * the window that uses it.
 */
#include "local_client/local_client.h"

#include "Trelna/app/connect/connection_settings.h"
#include "Trelna/app/connect_window.h"
#include "Trelna/app/main_window.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/users.h"
#include "platform/system/text.h"

LocalClient::~LocalClient()
{
    // Stopped first, because the window uses `appState`, which as the last member is destroyed
    // before `user`.
    user.stop();
    disconnectFromServer();
}

void LocalClient::describeConnection()
{
    const ConnectionSettings settings = server.clientSettings();
    appState->useSsl = settings.useSsl;
    appState->caCertPath = toWide(settings.caCertFile);
    appState->connectTimeOut = std::to_wstring(settings.connectTimeOut);
    appState->sendReceiveTimeOut = std::to_wstring(settings.sendReceiveTimeOut);
    appState->serverAddress = settings.serverAddress;
    appState->serverPort = std::to_wstring(settings.port);
    appState->machineId = toWide(settings.machineId);
    saveConnectionSettings(*appState); // The lock screen reads them again.
}

WindowDriver& LocalClient::signIn(const std::wstring& userName, const std::wstring& password)
{
    // The earlier window holds a reference to the state that the next line destroys.
    user.stop();
    appState = std::make_unique<CAppState>();
    CAppState& state = *appState;

    std::wstring error;
    state.installFolder = PROGRAM_FOLDER;
    state.appDataFolder = folder.file(L"data");
    state.tempFolder = folder.file(L"temp");
    // Temporary files go at each sign-in, while the data folder keeps what the earlier run saved.
    removeQuietly(state.tempFolder);
    require(createPrivateFolder(state.appDataFolder, error) && createPrivateFolder(state.tempFolder, error), error);

    server.connectClient();
    describeConnection();
    require(CUser::checkCredentials(userName, password, error), error);
    setConnectionUser(toNarrow(userName));
    require(CUser::readUserPosition(userName, state.userPositionName, error), error);
    state.userPassword = password;
    CSchool::school school;
    require(CSchool::readSchoolInformation(school, error), error);
    state.schoolId = school.schoolID;

    // The name is copied, since the caller's string may be gone while the window still runs.
    return user.start([&state, userName] {
        adoptUser(state, userName);
        runMainWindow(state);
    });
}
