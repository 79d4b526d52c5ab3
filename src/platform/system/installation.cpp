/*
 * Finds the folder that updates go into and the running release, and keeps the record of the last
 * failed update in the current user's registry. That record is one value, named by the package's
 * digest, with the reason as its text.
 */
#include "platform/system/installation.h"

#include "platform/system/files.h"
#include "platform/system/registry.h"
#include "platform/system/text.h"
#include "platform/system/version.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view installedMarkerName = ".installed";
constexpr std::wstring_view failedUpdateKey = L"Software\\Tarnwick PL\\Trelna Updater\\FailedUpdate";

} // namespace

fs::path installationFolder()
{
    std::wstring location, ignored;
    readRegistryValue(RegistryRoot::currentUser, uninstallKey, installLocationValue, location, ignored);
    if (!location.empty())
        return toPath(location);
    return isRegularFile(programFolder() / installedMarkerName) ? programFolder() : fs::path{};
}

std::wstring runningVersion()
{
    // Read once, so a version file that is replaced during the run does not change the answer.
    static const std::wstring version = [] {
        std::string line;
        std::wstring ignored;
        readFile(programFolder() / versionFileName, line, ignored);
        const std::wstring text = trim(toWide(line));
        // A missing or blank file falls back on the release built into the program.
        return text.empty() ? std::wstring{trelnaVersion} : text;
    }();
    return version;
}

void noteFailedUpdate(const std::wstring& digest, const std::wstring& reason)
{
    // The whole key goes first, so that the record of an earlier package does not stay beside the
    // new one.
    forgetFailedUpdate();
    std::wstring ignored;
    writeRegistryValue(RegistryRoot::currentUser, failedUpdateKey, digest, reason, ignored);
}

void forgetFailedUpdate()
{
    deleteRegistryTree(RegistryRoot::currentUser, failedUpdateKey);
}

std::optional<std::wstring> failedUpdateReason(const std::wstring& digest)
{
    std::wstring reason, ignored;
    if (digest.empty() || !readRegistryValue(RegistryRoot::currentUser, failedUpdateKey, digest, reason, ignored))
        return std::nullopt;
    return reason;
}
