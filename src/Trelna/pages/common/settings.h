#pragma once

#include "Confix/settings.h"

/// The client's own settings in the current user's hive. A value that is missing or empty reads as its fallback.
class ClientSettings {
public:
    static ClientSettings plain(std::wstring section = {});
    static ClientSettings encrypted();

    std::wstring text(const std::wstring& name, const std::wstring& fallback = {}) const;
    int number(const std::wstring& name, int fallback) const;

    /// Every text but "false" is true.
    bool flag(const std::wstring& name, bool fallback) const;

    /// Like `text`, and a missing value is written back.
    std::wstring textOrStore(const std::wstring& name, const std::wstring& fallback) const;

    bool write(const std::wstring& name, const std::wstring& value, std::wstring& error) const;

    /// For a value whose loss nobody needs to hear of.
    void write(const std::wstring& name, const std::wstring& value) const;

    static std::wstring flagText(bool value) { return value ? L"true" : L"false"; }

private:
    ClientSettings(CSettings::enEncryptionSetting encryption, std::wstring section);

    CSettings settings;
    std::wstring section;
};
