#pragma once

#include "platform/system/registry.h"
#include "platform/system/version.h"

#include <optional>
#include <string>

/// A program's configuration values, in the registry under "Software\company\product\major.minor", plain or encrypted
/// under a key bound to this machine. Objects are cheap, and any thread may use the class.
///
/// The empty section is the program's key itself.
class CSettings {
public:
    enum class enScope { currentUser, localMachine };
    enum class enEncryptionSetting { encrypted, plain };

    CSettings(enScope scope, enEncryptionSetting encryption, const VersionInfo& module);

    /// Looks in this object's scope, then in the machine's. True exactly when `value` is not empty afterwards.
    bool ReadConfigValue(const std::wstring& section, const std::wstring& name, std::wstring& value) const;

    /// The value counts up to its first zero character. An encrypted value is written only once it reads back.
    bool WriteConfigValue(const std::wstring& section, const std::wstring& name, const std::wstring& value,
                          std::wstring& error) const;

    bool DeleteConfigValue(const std::wstring& section, const std::wstring& name, std::wstring& error) const;

    bool GetEncStatus() const { return isEncrypted; }

    /// 16 bytes each, which must outlive this object.
    void SetKeyAndIV(const unsigned char* newKey, const unsigned char* newIv);

    static std::wstring GetVersion();
    static std::wstring GetVersion_cryptopp();

    // These five texts belong to the process: the first module that is asked for one gives it to all later callers.
    // A module's texts are compiled in, so the readers always succeed.
    static bool GetCompanyName(const VersionInfo& module, std::wstring& value, std::wstring& error);
    static bool GetAppName(const VersionInfo& module, std::wstring& value, std::wstring& error);
    static bool GetAppVersion(const VersionInfo& module, std::wstring& value, std::wstring& error);
    static bool GetAppBuildVersion(const VersionInfo& module, std::wstring& value, std::wstring& error);
    static bool GetRegistryPath(const VersionInfo& module, std::wstring& value, std::wstring& error);

    // An empty text is filled again by the next reader. A registry path that is already built stays as it is when
    // the texts that it was built from change.
    static void SetCompanyName(const std::wstring& text);
    static void SetAppName(const std::wstring& text);
    static void SetAppVersion(const std::wstring& text);
    static void SetAppBuildVersion(const std::wstring& text);
    static void SetRegistryPath(const std::wstring& text);

private:
    std::wstring keyOf(const std::wstring& section) const;
    std::optional<std::wstring> find(const std::wstring& subKey, const std::wstring& name) const;
    std::optional<std::wstring> findUnder(RegistryRoot hive, const std::wstring& subKey,
                                          const std::wstring& name) const;
    bool store(const std::wstring& subKey, const std::wstring& name, const RegistryData& data,
               std::wstring& error) const;
    bool storeEncrypted(const std::wstring& subKey, const std::wstring& name, const std::wstring& value,
                        std::wstring& error) const;

    bool isEncrypted;
    const unsigned char* key = nullptr;
    const unsigned char* iv = nullptr;
    RegistryRoot root;
    VersionInfo module;
};
