#pragma once

#include "platform/system/registry.h"

// One root of the registry in memory, and its UTF-8 text:
//
//     [Software\Tarnwick PL\Trelna\1.2]
//     "ServerPort"="50145"
//     "Password"=hex:9f04c2
//
// "%", quotes and control characters in names and texts are written as "%" and two hexadecimal digits.

struct HiveValue {
    std::wstring name;
    RegistryData data;
};

struct HiveKey {
    std::wstring name;
    std::vector<HiveValue> values;
    std::vector<HiveKey> subKeys;

    /// Null when there is none. The empty path is this key.
    HiveKey* findKey(std::wstring_view path);
    HiveKey& createKey(std::wstring_view path);
    /// False when the path names no key below this one.
    bool eraseKey(std::wstring_view path);

    const RegistryData* findValue(std::wstring_view valueName) const;
    void setValue(std::wstring_view valueName, const RegistryData& data);
    bool eraseValue(std::wstring_view valueName);
};

std::string formatHive(const HiveKey& root);

/// The error names the first line that makes no sense.
bool parseHive(std::string_view text, HiveKey& root, std::wstring& error);
