#pragma once

#include "platform/wux/page.h"

// An edit with a limit, and beside it the number of characters that still fit: "42 left".

/// The edit and its counter share the record's rectangle. On a form, that is `form.row(label, id)`.
void addCountedEdit(const wux::Page& page, wux::Edit edit);

/// Call it on the edit's command.
void showCharsLeft(const wux::Page& page, int editId);

/// Sets the text, and the counter with it.
void setCountedText(const wux::Page& page, int editId, const std::wstring& text);

/// The id of the edit's counter, to show or hide it with the edit.
constexpr int counterOf(int editId)
{
    return 2'000'000 + editId;
}
