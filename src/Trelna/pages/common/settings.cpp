/*
 * Keeps named values as text in one section of the current user's scope, so that a number or a
 * flag is read by putting its fallback into text and converting whatever text comes back.
 */
#include "Trelna/pages/common/settings.h"

#include "platform/system/numbers.h"

ClientSettings::ClientSettings(CSettings::enEncryptionSetting encryption, std::wstring section)
    : settings{CSettings::enScope::currentUser, encryption, clientModule}, section{std::move(section)}
{
}

ClientSettings ClientSettings::plain(std::wstring section)
{
    return {CSettings::enEncryptionSetting::plain, std::move(section)};
}

ClientSettings ClientSettings::encrypted()
{
    return {CSettings::enEncryptionSetting::encrypted, {}};
}

std::wstring ClientSettings::text(const std::wstring& name, const std::wstring& fallback) const
{
    std::wstring value;
    return settings.ReadConfigValue(section, name, value) ? value : fallback;
}

int ClientSettings::number(const std::wstring& name, int fallback) const
{
    // A fallback of 30 goes in as "30" and comes back as 30, by the same conversion as a stored
    // value.
    return toInt(text(name, std::to_wstring(fallback)));
}

bool ClientSettings::flag(const std::wstring& name, bool fallback) const
{
    return text(name, flagText(fallback)) != flagText(false);
}

std::wstring ClientSettings::textOrStore(const std::wstring& name, const std::wstring& fallback) const
{
    // With no fallback given, a missing value and a stored empty one both arrive here as empty,
    // and both are replaced.
    const std::wstring value = text(name);
    if (!value.empty())
        return value;
    // A failed write is dropped: the caller gets the fallback either way.
    write(name, fallback);
    return fallback;
}

bool ClientSettings::write(const std::wstring& name, const std::wstring& value, std::wstring& error) const
{
    return settings.WriteConfigValue(section, name, value, error);
}

void ClientSettings::write(const std::wstring& name, const std::wstring& value) const
{
    std::wstring ignored;
    write(name, value, ignored);
}
