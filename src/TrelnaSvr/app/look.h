#pragma once

#include "platform/wux/page.h"

// What the pages of the server's window share.

inline const std::wstring serverTitle = L"Trelna Server";

constexpr int pageMargin = 24;
constexpr int lineHeight = 17;
constexpr int boxHeight = 26;
constexpr int buttonHeight = 30;

/// Sent by the back arrow of addPageHeader.
constexpr int backCommand = 1;

/// Adds the back arrow, the icon, the page's name and a description. Gives the room that is left under them.
wux::Rect addPageHeader(const wux::Page& page, int icon, const std::wstring& description);

void addHeading(const wux::Page& page, wux::Rect rect, const std::wstring& text, wux::onResize resize = {});

/// Grey text: a label or an explanation.
void addNote(const wux::Page& page, wux::Text note);

/// Adds the label above the field's rectangle, and gives that rectangle.
wux::Rect labelled(const wux::Page& page, const std::wstring& label, wux::Rect field);

void showError(wux_raw& window, const std::wstring& title, const std::wstring& text);
void showSuccess(wux_raw& window, const std::wstring& title, const std::wstring& text);
bool confirm(wux_raw& window, const std::wstring& title, const std::wstring& question);
