// The texts by which CSettings knows the program that it serves.

#include "Confix/settings.h"

#include <mutex>

namespace {

// Recursive, because GetRegistryPath holds it while buildRegistryPath calls readers that lock it
// again, as does GetAppBuildVersion when it falls back to GetAppVersion.
std::recursive_mutex versionLock;
std::wstring companyName, productName, productVersion, buildVersion, registryPath;

bool readCached(std::wstring& cache, std::wstring_view fromModule, std::wstring& value)
{
    const std::scoped_lock lock{versionLock};
    if (cache.empty())
        cache = fromModule;
    // Copied out under the lock, so that a setter on another thread cannot change the text halfway
    // through.
    value = cache;
    return true;
}

void replaceCached(std::wstring& cache, const std::wstring& text)
{
    const std::scoped_lock lock{versionLock};
    cache = text;
}

/// "1.2.2.0" gives "1.2", so that settings survive a patch release.
std::wstring shortVersion(const std::wstring& version)
{
    const auto firstStop = version.find(L'.');
    return firstStop == version.npos ? version : version.substr(0, version.find(L'.', firstStop + 1));
}

std::wstring buildRegistryPath(const VersionInfo& module, std::wstring& error)
{
    std::wstring company, product, version;
    CSettings::GetCompanyName(module, company, error);
    CSettings::GetAppName(module, product, error);
    CSettings::GetAppVersion(module, version, error);
    version = shortVersion(version);
    return L"Software\\" + (company.empty() ? L"" : company + L'\\') + product +
           (version.empty() ? L"" : L'\\' + version);
}

} // namespace

bool CSettings::GetCompanyName(const VersionInfo& module, std::wstring& value, std::wstring&)
{
    return readCached(companyName, module.companyName, value);
}

bool CSettings::GetAppName(const VersionInfo& module, std::wstring& value, std::wstring&)
{
    return readCached(productName, module.productName, value);
}

bool CSettings::GetAppVersion(const VersionInfo& module, std::wstring& value, std::wstring&)
{
    return readCached(productVersion, module.productVersion, value);
}

bool CSettings::GetAppBuildVersion(const VersionInfo& module, std::wstring& value, std::wstring& error)
{
    const std::scoped_lock lock{versionLock};
    // The fallback is not stored in buildVersion, so a product version that is set later shows
    // here too.
    value = buildVersion;
    return !value.empty() || GetAppVersion(module, value, error);
}

bool CSettings::GetRegistryPath(const VersionInfo& module, std::wstring& value, std::wstring& error)
{
    // Held from the check to the end of the build, so that no setter can change one of the three
    // texts between their reads.
    const std::scoped_lock lock{versionLock};
    if (registryPath.empty())
        registryPath = buildRegistryPath(module, error);
    value = registryPath;
    return true;
}

void CSettings::SetCompanyName(const std::wstring& text)
{
    replaceCached(companyName, text);
}

void CSettings::SetAppName(const std::wstring& text)
{
    replaceCached(productName, text);
}

void CSettings::SetAppVersion(const std::wstring& text)
{
    replaceCached(productVersion, text);
}

void CSettings::SetAppBuildVersion(const std::wstring& text)
{
    replaceCached(buildVersion, text);
}

void CSettings::SetRegistryPath(const std::wstring& text)
{
    // An empty text makes the next GetRegistryPath build the path anew, which is how it takes up a
    // changed company, product or version.
    replaceCached(registryPath, text);
}
