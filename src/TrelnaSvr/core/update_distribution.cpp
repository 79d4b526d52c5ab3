/*
 * Keeps one update package in a folder and offers it to clients whose version differs from it.
 * Distribution stores the file there and its SHA-1 digest and version in encrypted settings of the
 * current user. An offer is built from all three, so both functions must be given the same folder
 * and run under the same account.
 */
#include "TrelnaSvr/core/update_distribution.h"

#include "Confix/settings.h"
#include "platform/system/digests.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "platform/system/version.h"

namespace {

constexpr const char* packageName = "updPckg.tnup";
constexpr const wchar_t* digestSetting = L"UpdateDistributionPackage";
constexpr const wchar_t* versionSetting = L"UpdateDistributionPackageVersion";

CSettings encryptedSettings()
{
    return {CSettings::enScope::currentUser, CSettings::enEncryptionSetting::encrypted, serverModule};
}

std::wstring readSetting(const std::wstring& name)
{
    std::wstring value;
    encryptedSettings().ReadConfigValue(L"", name, value);
    return value;
}

} // namespace

bool distributeUpdatePackage(const std::filesystem::path& package, const std::wstring& version,
                             const std::filesystem::path& folder, std::wstring& error)
{
    // The digest is later taken from these same bytes, not from a second read of the source.
    std::string bytes;
    if (!readFile(package, bytes, error) || !createPrivateFolder(folder, error))
        return false;

    // The file takes its place last. Until then it fails the new digest, so none is offered under the wrong version.
    DraftFile draft{folder / packageName};
    if (!draft.write(bytes, error) ||
        !encryptedSettings().WriteConfigValue(L"", digestSetting, sha1Hex(bytes), error) ||
        !encryptedSettings().WriteConfigValue(L"", versionSetting, version, error) || !draft.commit(error))
        return false;

    // The new package is already in place, so a file that stays behind does not change the result.
    // A folder that cannot be opened yields an end iterator and skips the loop.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator{folder, ignored})
        if (entry.path().filename() != packageName && !entry.is_directory(ignored))
            removeQuietly(entry.path());
    return true;
}

std::wstring distributedPackageVersion()
{
    return readSetting(versionSetting);
}

CUpdate updateOfferFor(const std::string& clientVersion, const std::filesystem::path& folder,
                       const std::function<bool(std::size_t bytes)>& room)
{
    CUpdate offer{toNarrow(distributedPackageVersion()), packageName};
    const auto file = folder / packageName;
    std::wstring error;
    std::error_code unknown;
    // Any difference in the version text counts, not only a newer one: a client at "2.1" is
    // offered "2.0". The order matters: `room` must agree before the whole file is loaded. If the
    // size cannot be read, `unknown` is set during that call, so it is tested after it.
    const bool isOffered = offer.version != clientVersion && isRegularFile(file) &&
                           (!room || room(std::filesystem::file_size(file, unknown))) && !unknown &&
                           readFile(file, offer.fileData, error) &&
                           sha1Hex(offer.fileData) == readSetting(digestSetting);
    return isOffered ? offer : CUpdate{};
}
