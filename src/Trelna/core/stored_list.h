#pragma once

#include "Dbwire/envelope.h"
#include "platform/system/failure.h"
#include "platform/system/text.h"

// A list of records is kept in one text column as its archive, compressed and in base64.

template <class List>
bool saveStoredList(const List& list, std::wstring& columnText, std::wstring& error)
{
    std::string text, reason;
    if (!pack(list, text, reason))
        return fail(error, toWide(reason));
    columnText = toWide(text);
    return true;
}

/// The list changes only on success. An empty text is no stored list, and fails like a damaged one.
template <class List>
bool loadStoredList(List& list, const std::wstring& columnText, std::wstring& error)
{
    List loaded{};
    if (std::string reason; !unpack(loaded, toNarrow(columnText), reason))
        return fail(error, toWide(reason));
    list = std::move(loaded);
    return true;
}
