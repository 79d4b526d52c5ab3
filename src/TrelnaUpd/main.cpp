/*
 * Runs the updater's three jobs: registering file types, making a package and installing one.
 * CTrelnaUpd::main chooses the job from the switches and takes the path from the one argument left
 * over. Installing goes through applyAlone, which does the work under the updater's mutex and
 * records the outcome, while installUpdate reports to the user and starts the client after the
 * mutex object is gone. Failures are printed to the error stream, and those of an installation are
 * also shown in a message box where that is possible.
 */
#include "TrelnaUpd/main.h"

#include "TrelnaUpd/apply.h"
#include "TrelnaUpd/file_types.h"
#include "TrelnaUpd/package/package.h"
#include "platform/system/digests.h"
#include "platform/system/display.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/named_mutex.h"
#include "platform/system/process.h"
#include "platform/system/text.h"
#include "platform/wux/window.h"

#include <iostream>

namespace fs = std::filesystem;

namespace {

constexpr std::wstring_view makeUpdateSwitch = L"/makeupdate";
constexpr std::wstring_view quietSwitch = L"/quiet";

constexpr wchar_t notInstalledText[] = L"Tarnwick Trelna is not installed properly.";
constexpr wchar_t usageText[] =
    L"Usage: TrelnaUpdLauncher32 [/quiet] [/waitfortrelna] PACKAGE.tnup | /makeupdate FOLDER | /fileassoc";

bool printFailure(const std::wstring& text)
{
    std::cerr << toNarrow(text) << '\n';
    return false;
}

// Does nothing under the quiet switch or without a display, so whatever must not be lost has to be
// printed as well.
void showMessage(const std::wstring& title, const std::wstring& text, int icon)
{
    if (!hasSwitch(quietSwitch) && hasDisplay())
        libtov::wux::wux_raw{{.title = title}}.msgBox({.title = title, .text = text, .icon = icon});
}

/// Started by the client or the desktop, the updater has no terminal.
bool showFailure(const std::wstring& title, const std::wstring& text)
{
    printFailure(text);
    showMessage(title, text, icon::error);
    return false;
}

/// The one argument that is not a switch; empty unless there is exactly one.
fs::path pathArgument()
{
    // A switch that is not in the list below stays among the arguments and counts as one: with a
    // path beside it there are two, the result is empty, and main prints the usage.
    auto arguments = commandLineArguments();
    for (const auto name : {makeUpdateSwitch, quietSwitch, waitForClientSwitch})
        std::erase(arguments, name);
    return arguments.size() == 1 ? toPath(arguments.front()) : fs::path{};
}

bool makeUpdate(const fs::path& folder)
{
    fs::path package;
    if (std::wstring error; !makePackage(folder, package, error))
        return printFailure(error);
    // The path is the sole output here, and failures go to the error stream, so a script can take
    // the output as the package's path.
    std::cout << package.native() << '\n';
    return true;
}

bool associateFiles()
{
    const fs::path folder = installationFolder();
    if (folder.empty())
        return printFailure(notInstalledText);
    std::wstring error;
    return registerFileTypes(folder, error) || printFailure(error);
}

/// Holds the updater's mutex for no longer than the work takes: a message box must not keep the programs waiting.
bool applyAlone(const fs::path& package, const fs::path& folder, std::wstring& version, std::wstring& error)
{
    NamedMutex updating{updaterMutexName};
    // Another process may take the mutex between the end of the wait and the next try, so one wait
    // is not enough.
    while (updating.tryTake() == NamedMutex::Outcome::heldElsewhere)
        updating.waitUntilFree();
    // The wait comes after the updater's mutex is taken and before any file is replaced.
    if (hasSwitch(waitForClientSwitch))
        NamedMutex{clientMutexName}.waitUntilFree();

    // A missing installation is handled like a failed package, so it is noted below too. The note
    // carries the digest of the package's contents, which stays the same if the file is renamed.
    const bool applied = folder.empty() ? fail(error, notInstalledText) : applyPackage(package, folder, version, error);
    if (applied)
        forgetFailedUpdate();
    else
        noteFailedUpdate(sha1FileHex(package), error);
    return applied;
}

bool installUpdate(const fs::path& package)
{
    const fs::path folder = installationFolder();
    std::wstring version, error;
    // After a failure it is the user who starts the client, so that nothing can go round in circles.
    if (!applyAlone(package, folder, version, error))
        return showFailure(L"Install Update Failed", L"The update was not installed.\n\n" + error);

    const std::wstring updated = L"Trelna has been updated to version " + version + L".";
    std::cout << toNarrow(updated) << std::endl;
    // In this mode the client's start takes the place of the success message. If the start fails,
    // the result is false although the update itself is in place.
    if (hasSwitch(waitForClientSwitch))
        return startDetached(folder / clientLauncherName, {}, error) ||
               showFailure(L"Update Installed", updated + L" It could not be started: " + error);
    showMessage(L"Update Installed", updated + L" Restart it if it is running.", icon::success);
    return true;
}

} // namespace

bool CTrelnaUpd::main(bool&)
{
    // Must be tested before pathArgument, which does not remove this switch and would return it as
    // the path of a package.
    if (hasSwitch(fileAssociationSwitch))
        return associateFiles();
    const fs::path path = pathArgument();
    if (path.empty())
        return printFailure(usageText);
    return hasSwitch(makeUpdateSwitch) ? makeUpdate(path) : installUpdate(path);
}
