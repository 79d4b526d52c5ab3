#pragma once

#include "Trelna/pages/common/action.h"

/// The key that a RecordEntryPoint has sent. When it is missing or empty, the user hears so.
inline std::optional<std::wstring> requestedKey(const Action& action, const void* data, const std::wstring& noun)
{
    if (!data)
        return action.refuse(L"No parameter specified in request");
    const auto& key = *static_cast<const std::wstring*>(data);
    if (key.empty())
        return action.refuse(L"Check to make sure a single " + noun + L" is selected in the list");
    return key;
}
