/*
 * Reads, writes and deletes a program's registry values, plain or encrypted. keyOf turns a section
 * into a subkey; reads go through find, which may fall back to the machine's hive, while writes
 * and deletions touch the object's own hive alone. All objects share one lock, held for a single
 * read or write but not across a write and its check, which storeEncrypted therefore repeats. Key
 * and IV are borrowed pointers, null in a plain object until SetKeyAndIV is called.
 */
#include "Confix/settings.h"

#include "Confix/encrypted_value.h"
#include "Confix/machine_key.h"
#include "platform/system/failure.h"

#include <mutex>
#include <thread>

namespace {

constexpr unsigned char builtInIv[] = {0x5b, 0xe2, 0x17, 0x8c, 0x40, 0xd9, 0x73, 0xa6,
                                       0x2e, 0x91, 0xfc, 0x08, 0xb4, 0x6d, 0x35, 0xca};

constexpr int mostWrites = 6;
constexpr std::chrono::milliseconds pauseBetweenWrites{100};

/// Makes a read of both hives one step for this process's writers.
std::mutex registryLock;

} // namespace

CSettings::CSettings(enScope scope, enEncryptionSetting encryption, const VersionInfo& module)
    : isEncrypted{encryption == enEncryptionSetting::encrypted},
      root{scope == enScope::localMachine ? RegistryRoot::localMachine : RegistryRoot::currentUser}, module{module}
{
    if (isEncrypted)
        SetKeyAndIV(reinterpret_cast<const unsigned char*>(machineKeyText(module).data()), builtInIv);
}

bool CSettings::ReadConfigValue(const std::wstring& section, const std::wstring& name, std::wstring& value) const
{
    // A value that is missing, of the wrong kind, undecipherable or empty looks the same to the
    // caller: an empty text and false.
    value = find(keyOf(section), name).value_or(L"");
    return !value.empty();
}

bool CSettings::WriteConfigValue(const std::wstring& section, const std::wstring& name, const std::wstring& value,
                                 std::wstring& error) const
{
    // Decryption stops at the first zero character, so without this cut storeEncrypted would never
    // read back a value that holds one.
    const std::wstring text = value.substr(0, value.find(L'\0'));
    return isEncrypted ? storeEncrypted(keyOf(section), name, text, error) : store(keyOf(section), name, text, error);
}

bool CSettings::DeleteConfigValue(const std::wstring& section, const std::wstring& name, std::wstring& error) const
{
    // Worked out first, so that the lock inside GetRegistryPath is not taken while this one is
    // held.
    const std::wstring subKey = keyOf(section);
    const std::scoped_lock lock{registryLock};
    return deleteRegistryData(root, subKey, name, error);
}

void CSettings::SetKeyAndIV(const unsigned char* newKey, const unsigned char* newIv)
{
    key = newKey;
    iv = newIv;
}

std::wstring CSettings::GetVersion()
{
    return L"Tarnwick Settings Engine " + std::wstring{libraryVersion};
}

std::wstring CSettings::GetVersion_cryptopp()
{
    return cryptoLibraryVersionText();
}

std::wstring CSettings::keyOf(const std::wstring& section) const
{
    // With the path "Software\A\B\1.2", the section "Print" gives "Software\A\B\1.2\Print".
    std::wstring path, ignored;
    GetRegistryPath(module, path, ignored);
    return section.empty() ? path : path + L'\\' + section;
}

std::optional<std::wstring> CSettings::find(const std::wstring& subKey, const std::wstring& name) const
{
    const std::scoped_lock lock{registryLock};
    // Data of the wrong kind, or that does not decrypt, counts as missing here, so the machine's
    // value takes its place.
    const auto value = findUnder(root, subKey, name);
    return value ? value : findUnder(RegistryRoot::localMachine, subKey, name);
}

std::optional<std::wstring> CSettings::findUnder(RegistryRoot hive, const std::wstring& subKey,
                                                 const std::wstring& name) const
{
    RegistryData data;
    if (std::wstring ignored; !readRegistryData(hive, subKey, name, data, ignored))
        return std::nullopt;
    if (const auto* text = std::get_if<std::wstring>(&data); text && !isEncrypted)
        return *text;
    if (const auto* binary = std::get_if<RegistryBinary>(&data); binary && isEncrypted && key && iv)
        return CAESEncRegKey{key, iv}.decrypt(binary->bytes);
    return std::nullopt;
}

bool CSettings::store(const std::wstring& subKey, const std::wstring& name, const RegistryData& data,
                      std::wstring& error) const
{
    const std::scoped_lock lock{registryLock};
    return writeRegistryData(root, subKey, name, data, error);
}

bool CSettings::storeEncrypted(const std::wstring& subKey, const std::wstring& name, const std::wstring& value,
                               std::wstring& error) const
{
    if (!iv)
        return fail(error, L"Invalid encryption iv.");
    if (!key)
        return fail(error, L"Invalid encryption key.");

    // At most six writes with five pauses of 100 ms between them, so half a second of waiting. The
    // lock must not be held around this loop: store and find each take it, and it is not
    // recursive.
    for (int writes = 1;; ++writes) {
        const auto bytes = CAESEncRegKey{key, iv}.encrypt(value);
        const bool stored =
            bytes ? store(subKey, name, RegistryBinary{*bytes}, error) : fail(error, L"The data is invalid.");
        // A match does not prove that the write worked, since the same value may have been there
        // before or come from the machine's hive. So the write's own result is returned.
        if (find(subKey, name) == value)
            return stored;
        // After a failed write the error already says why, and && keeps that message.
        if (writes == mostWrites)
            return stored && fail(error, L"The setting does not read back as it was written.");
        std::this_thread::sleep_for(pauseBetweenWrites);
    }
}
