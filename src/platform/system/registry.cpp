/*
 * Keeps registry keys and values in one hive file for each root, and parses that file afresh for
 * every read or change, so nothing is cached between calls. Reads take the key they need out of
 * the parsed copy. Writes and deletions hand a small function to changeHive, which applies it to
 * the parsed hive and writes the result back only if the function returns true. A read that finds
 * no key or value fails with the system's text for ENOENT.
 */
#include "platform/system/registry.h"

#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/hive.h"
#include "platform/system/lock_file.h"
#include "platform/system/text.h"

#include <cerrno>
#include <functional>

namespace fs = std::filesystem;

namespace {

bool failWith(int code, std::wstring& error)
{
    return fail(error, systemErrorText(code));
}

/// Not the same as unreadable: only a hive that is known not to exist counts as empty.
bool isAbsent(const fs::path& file)
{
    std::error_code ignored;
    // A status that fails for another reason, such as a folder without access, gives a different
    // type. The hive is then read and the error reported, where taking it as empty would let a
    // write replace it.
    return fs::status(file, ignored).type() == fs::file_type::not_found;
}

/// Needs no lock, because a hive is only ever replaced whole.
bool loadHive(const fs::path& file, HiveKey& hive, std::wstring& error)
{
    std::string text;
    if (!isAbsent(file) && !readFile(file, text, error))
        return false;
    return parseHive(text, hive, error) || fail(error, error + L": " + pathText(file));
}

bool loadKey(RegistryRoot root, std::wstring_view subKey, HiveKey& key, std::wstring& error)
{
    HiveKey hive;
    if (!loadHive(registryFile(root), hive, error))
        return false;
    HiveKey* found = hive.findKey(subKey);
    if (!found)
        return failWith(ENOENT, error);
    // The hive is a copy parsed for this call alone, so the key can be moved out of it.
    key = std::move(*found);
    return true;
}

using Change = std::function<bool(HiveKey& hive)>;

/// Reads, changes and replaces a hive while other writers wait. A change that fails is dropped.
bool changeHive(RegistryRoot root, const Change& change, std::wstring& error)
{
    const fs::path file = registryFile(root);
    // The lock is on a file beside the hive, user.lock for user.hive, since a lock on the hive
    // itself would stay with the old file once that is replaced.
    LockFile writers{fs::path{file}.replace_extension("lock")};
    if (!writers.lock())
        return failWith(errno, error);
    HiveKey hive;
    // Loading comes after the lock is taken: a hive read earlier could miss another writer's
    // change and then overwrite it. The lock lasts until the new file is in place.
    return loadHive(file, hive, error) && change(hive) && replacePrivateFile(file, formatHive(hive), error);
}

/// As changeHive, but deleting from a hive that does not exist does not create it.
bool deleteFromHive(RegistryRoot root, const Change& deletion, std::wstring& error)
{
    HiveKey empty;
    // Running the deletion on an empty hive gives the caller the usual answer for something
    // missing, such as ENOENT from deleteRegistryData.
    return isAbsent(registryFile(root)) ? deletion(empty) : changeHive(root, deletion, error);
}

} // namespace

fs::path registryFile(RegistryRoot root)
{
    return root == RegistryRoot::localMachine ? machineConfigFolder() / "Trelna/machine.hive"
                                              : userConfigFolder() / "Trelna/user.hive";
}

bool readRegistryData(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, RegistryData& data,
                      std::wstring& error)
{
    HiveKey key;
    if (!loadKey(root, subKey, key, error))
        return false;
    const RegistryData* found = key.findValue(name);
    if (!found)
        return failWith(ENOENT, error);
    data = *found;
    return true;
}

bool writeRegistryData(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, const RegistryData& data,
                       std::wstring& error)
{
    const auto write = [&](HiveKey& hive) {
        hive.createKey(subKey).setValue(name, data);
        return true;
    };
    return changeHive(root, write, error);
}

bool deleteRegistryData(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, std::wstring& error)
{
    const auto deletion = [&](HiveKey& hive) {
        HiveKey* key = hive.findKey(subKey);
        return (key && key->eraseValue(name)) || failWith(ENOENT, error);
    };
    return deleteFromHive(root, deletion, error);
}

bool readRegistryValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, std::wstring& value,
                       std::wstring& error)
{
    RegistryData data;
    if (!readRegistryData(root, subKey, name, data, error))
        return false;
    // Text is returned as it is. Binary data is read as UTF-16 and loses its last unit, whatever
    // that is: 'A', 'B', 0 gives "AB". When there are no units, value keeps what the caller had in
    // it and the call still succeeds.
    if (const auto* text = std::get_if<std::wstring>(&data))
        value = *text;
    else if (const auto units = fromUtf16Bytes(std::get<RegistryBinary>(data).bytes); !units.empty())
        value = units.substr(0, units.size() - 1);
    return true;
}

bool writeRegistryValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, std::wstring_view value,
                        std::wstring& error)
{
    return writeRegistryData(root, subKey, name, std::wstring{value}, error);
}

bool deleteRegistryValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view name, std::wstring& error)
{
    const auto deletion = [&](HiveKey& hive) {
        HiveKey* key = hive.findKey(subKey);
        // A key that does not exist counts as deleted already, while a missing value in an
        // existing key is an error.
        if (!key)
            return true;
        if (!name.empty())
            return key->eraseValue(name) || failWith(ENOENT, error);
        // An empty name means the key itself, which goes together with its values, but only if it
        // has no subkeys. deleteRegistryTree has no such condition.
        if (!key->subKeys.empty())
            return failWith(ENOTEMPTY, error);
        return hive.eraseKey(subKey) || failWith(EPERM, error);
    };
    return deleteFromHive(root, deletion, error);
}

bool enumerateRegistryKey(RegistryRoot root, std::wstring_view subKey, std::vector<std::wstring>& subKeys,
                          std::vector<std::wstring>& valueNames, std::wstring& error)
{
    // Cleared before loading, so both lists are empty after a failure.
    subKeys.clear();
    valueNames.clear();
    HiveKey key;
    if (!loadKey(root, subKey, key, error))
        return false;
    // Only direct children are listed, by their own names and not their paths.
    for (const auto& child : key.subKeys)
        subKeys.push_back(child.name);
    for (const auto& value : key.values)
        valueNames.push_back(value.name);
    return true;
}

void deleteRegistryTree(RegistryRoot root, std::wstring_view subKey)
{
    // When eraseKey returns false, changeHive leaves the file as it was. The caller is not told of
    // this or of any other failure.
    const auto deletion = [&](HiveKey& hive) { return hive.eraseKey(subKey); };
    std::wstring ignored;
    deleteFromHive(root, deletion, ignored);
}
