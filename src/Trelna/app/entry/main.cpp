#include "Trelna/app/entry/main.h"

#include "Trelna/app/connect_window.h"
#include "Trelna/app/main_window.h"
#include "Trelna/app/required_fonts.h"
#include "Trelna/app/run_folder.h"
#include "Trelna/core/connection.h"
#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "platform/system/installation.h"
#include "platform/system/named_mutex.h"
#include "platform/system/process.h"
#include "platform/system/stop_signals.h"
#include "platform/system/text.h"

namespace fs = std::filesystem;

namespace {

constexpr std::wstring_view appPathKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Trelna.exe";

void showMessage(const std::wstring& title, const std::wstring& text, int icon)
{
    wux_raw{{.title = title}}.msgBox({.title = title, .text = text, .icon = icon});
}

bool checkFonts()
{
    const auto warnings = fontWarnings(isRegularFile);
    for (const auto& warning : warnings)
        showMessage(L"Message", warning, icon::attention);
    return warnings.empty();
}

/// A database file is for the server to open. Of several, the last counts.
bool handOverDatabaseFile()
{
    std::wstring file, ignored;
    for (const auto& argument : commandLineArguments())
        if (contains(argument, databaseExtension))
            file = argument;
    if (!file.empty())
        startDetached(programFolder() / serverLauncherName, {file}, ignored);
    return !file.empty();
}

void bringRunningClientForward()
{
    if (!wux_raw::openExistingInstance(connectInstanceId))
        wux_raw::openExistingInstance(mainInstanceId);
}

void removeSettings()
{
    std::wstring key, ignored;
    if (CSettings::GetRegistryPath(clientModule, key, ignored))
        deleteRegistryTree(RegistryRoot::currentUser, key);
    deleteRegistryValue(RegistryRoot::currentUser, appPathKey, {}, ignored);
}

void refreshFileTypes(const fs::path& installLocation)
{
    if (hasSwitch(L"/ignorepath") || hasSwitch(L"/ignoreinstall"))
        return;
    if (std::wstring error;
        !startDetached(installLocation / updaterLauncherName, {std::wstring{fileAssociationSwitch}}, error))
        showMessage(CAppState::appName, L"Initialization Error.\n\nDetails: " + error, icon::error);
}

void registerAppPath(const fs::path& installLocation)
{
    std::wstring ignored;
    writeRegistryValue(RegistryRoot::currentUser, appPathKey, {}, pathText(installLocation / clientLauncherName),
                       ignored);
    writeRegistryValue(RegistryRoot::currentUser, appPathKey, L"Path", pathText(installLocation), ignored);
}

bool runWindows(bool& restart)
{
    const StopSignals stopSignals;
    const RunFolder runFolder; // Outlives the state, whose documents and e-mails may have files in it.
    CAppState state;
    state.tempFolder = runFolder.path();
    state.installFolder = programFolder();
    state.installLocation = installationFolder();
    state.colorTheme = ClientSettings::plain().textOrStore(setting::colorTheme, L"true") != L"false";
    if (!state.installLocation.empty()) {
        refreshFileTypes(state.installLocation); // Before the splash screen, which would cover its message.
        registerAppPath(state.installLocation);
    }
    showSplashScreen(state);

    const bool succeeded = runConnectWindow(state) && runMainWindow(state);
    restart = state.restart && !StopSignals::received();
    disconnectFromServer();
    setConnectionUser({});
    return succeeded;
}

} // namespace

bool CTrelna::main(bool& restart)
{
    if (!checkFonts())
        return false;
    if (handOverDatabaseFile())
        return true;

    NamedMutex instance{clientMutexName};
    if (instance.tryTake() == NamedMutex::Outcome::heldElsewhere && !hasSwitch(L"/forceinstance")) {
        bringRunningClientForward();
        return false;
    }
    if (hasSwitch(L"/cleanup")) {
        removeSettings();
        return true;
    }
    return runWindows(restart);
}
