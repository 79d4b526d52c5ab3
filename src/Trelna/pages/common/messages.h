#pragma once

#include "platform/wux/window.h"

/// A message's title and text.
struct Message {
    std::wstring title;
    std::wstring text;
};

/// An error text as a user may read it. A store's own texts say what went wrong in the page's words; where the
/// database engine's own words come through all the same, they become the page's plain words for that kind of refusal.
std::wstring readableError(const std::wstring& text);

/// Shows the text as readableError gives it. Where a request went out and its reply never came, the title claims no
/// failure: "Saving Class Failed" becomes "Saving Class: No Reply from the Server".
void showError(wux_raw& window, const Message& message);

/// That title.
std::wstring noReplyTitle(const std::wstring& failureTitle);

/// A save that was stored, whose list or record could not be read again after it: the success, and why the page does
/// not show it yet.
void showSavedNotShown(wux_raw& window, const Message& success, const std::wstring& readError);
void showSuccess(wux_raw& window, const Message& message);

/// True for Yes.
bool confirm(wux_raw& window, const Message& question);

/// A success that needs no click: it passes by itself.
void notifySuccess(wux_raw& window, const Message& message);

/// What an entry point says when Trelna lacks its page.
void showNotAvailable(wux_raw& window, const std::wstring& pageName);

inline constexpr const wchar_t* noClearance = L"Your clearance level does not permit access to this feature";

/// "1 mark", "0 marks". Give the plural where it is not the singular and "s".
std::wstring counted(std::size_t count, const std::wstring& singular, const std::wstring& plural = {});
