/*
 * Holds the keys as an optional list. Unset means that they could not be read, and then `add` does
 * nothing and `storedMeanwhile` says no; an empty list means that none were stored, so a taken key
 * counts as another user's.
 */
#include "Trelna/pages/common/known_keys.h"

#include <algorithm>

void KnownKeys::read(const Read& readKeys)
{
    std::vector<std::wstring> stored;
    if (std::wstring error; readKeys(stored, error))
        keys = std::move(stored);
    else
        keys.reset();
}

void KnownKeys::add(const std::wstring& key)
{
    if (keys)
        keys->push_back(key);
}

bool KnownKeys::storedMeanwhile(const std::wstring& key) const
{
    return keys && std::ranges::find(*keys, key) == keys->end();
}
