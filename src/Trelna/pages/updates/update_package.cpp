#include "Trelna/pages/updates/update_package.h"

#include "Trelna/core/connection.h"
#include "Trelna/core/executor.h"
#include "Trelna/pages/common/settings.h"
#include "platform/system/digests.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"

namespace {

constexpr const wchar_t* digestSetting = L"UpdateDistributionPackage";
constexpr const wchar_t* pathSetting = L"UpdateDistributionPackageFullPath";
constexpr const wchar_t* versionSetting = L"UpdateDistributionPackageVersion";

bool note(const StoredUpdate& update, std::wstring& error)
{
    return ClientSettings::encrypted().write(digestSetting, update.digest, error) &&
           ClientSettings::plain().write(pathSetting, pathText(update.file), error) &&
           ClientSettings::encrypted().write(versionSetting, update.version, error);
}

bool writePackage(const std::filesystem::path& file, std::string_view bytes, std::wstring& error)
{
    DraftFile draft{file};
    if (draft.path().empty())
        return fail(error, L"Error opening destination file");
    return writeFile(draft.path(), bytes, error) && draft.commit(error);
}

/// Why the package must not be taken; empty when it may.
std::wstring objectionTo(const updatePackageInfo& package, const CAppState& state)
{
    if (!isConnectionVerified())
        return L"Version " + package.version +
               L" is available, but updates are only taken over an encrypted connection. Choose SSL in the options "
               L"of the Connect to Server window.";
    if (state.installLocation.empty())
        return L"Version " + package.version + L" is available, but " + notInstalledProperly;
    if (safeLastComponent(package.fileName).empty())
        return L"The update from the server has no usable file name";
    return {};
}

} // namespace

FetchResult fetchUpdate(const CAppState& state, KnownFailure knownFailure)
{
    updatePackageInfo package;
    std::wstring error;
    if (!requestUpdatePackage(runningVersion(), package, error))
        return {Fetched::failed, error};
    if (package.version.empty())
        return {Fetched::nothingOffered};
    if (const std::wstring objection = objectionTo(package, state); !objection.empty())
        return {Fetched::failed, objection};

    const StoredUpdate update{state.appDataFolder / safeLastComponent(package.fileName), package.version,
                              sha1Hex(package.fileData)};
    const auto earlierFailure = failedUpdateReason(update.digest);
    if (earlierFailure && knownFailure == KnownFailure::passOver)
        return {Fetched::failed, *earlierFailure};
    if (!writePackage(update.file, package.fileData, error) || !note(update, error))
        return {Fetched::failed, error};
    return {Fetched::stored, earlierFailure.value_or(L"")};
}

std::optional<StoredUpdate> storedUpdate()
{
    const StoredUpdate update{toPath(ClientSettings::plain().text(pathSetting)),
                              ClientSettings::encrypted().text(versionSetting),
                              ClientSettings::encrypted().text(digestSetting)};
    if (update.version.empty() || !isRegularFile(update.file))
        return std::nullopt;
    return update;
}

void forgetStoredUpdate()
{
    std::wstring ignored;
    note({}, ignored);
}

void setAutoUpdates(bool on)
{
    ClientSettings::plain().write(L"AutoUpdates", ClientSettings::flagText(on));
}
