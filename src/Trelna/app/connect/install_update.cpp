#include "Trelna/app/connect/commands.h"
#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/updates/update_package.h"
#include "platform/system/digests.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/process.h"

namespace fs = std::filesystem;

namespace connecting {

namespace {

void discard(const StoredUpdate& update)
{
    removeQuietly(update.file);
    forgetStoredUpdate();
}

bool startInstaller(const fs::path& package, const fs::path& installLocation, std::wstring& error)
{
    if (package.extension() == ".exe") { // A package that installs itself.
        std::error_code ignored;
        permissions(package, fs::perms::owner_exec, fs::perm_options::add, ignored);
        return startDetached(package, {}, error);
    }
    if (installLocation.empty())
        return fail(error, notInstalledProperly);
    return startDetached(installLocation / updaterLauncherName, {std::wstring{waitForClientSwitch}, pathText(package)},
                         error);
}

/// True when the installer has taken over, and waits for the client to end.
bool handOver(wux_raw& window, const StoredUpdate& update)
{
    window.msgBox({.title = L"Update Available",
                   .text = L"The app will be updated to version " + update.version,
                   .icon = icon::updates,
                   .colour = CAppState::clrGreen});
    if (sha1FileHex(update.file) != update.digest) {
        discard(update);
        return false;
    }
    if (std::wstring error; !startInstaller(update.file, stateOf(window).installLocation, error)) {
        noteFailedUpdate(update.digest, error); // The next start tries again, but Connect does not fetch it again.
        showError(window, {L"Install Update Failed", error});
        return false;
    }
    forgetStoredUpdate();
    return true;
}

} // namespace

void checkForStoredUpdate(wux_raw& window)
{
    const auto update = storedUpdate();
    if (!update)
        return;
    if (update->version == runningVersion())
        return discard(*update);
    window.disableControl(firstPageName, id::connect);
    window.setTimer(id::installTimer, 1000);
}

void installStoredUpdate(wux_raw& window)
{
    window.stopTimer(id::installTimer);
    if (const auto update = storedUpdate(); update && handOver(window, *update))
        window.closeHard();
    else
        window.enableControl(firstPageName, id::connect);
}

} // namespace connecting
