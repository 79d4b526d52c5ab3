#pragma once

#include "Trelna/pages/common/app_state.h"

/// A thin progress bar with a text beneath it, which tell how a task stands. A page has at most one.
class StatusLine {
public:
    // Clear of any page's ids.
    enum : int { barId = 900'011, textId };

    explicit StatusLine(wux::Page page) : page{std::move(page)} {}

    void add(wux::Rect bar, wux::Rect text, wux::textAlignment alignment) const
    {
        page.addProgressBar({.id = barId, .rect = bar});
        page.addText({.id = textId, .rect = text, .alignment = alignment});
    }

    void showWork(const std::wstring& text, double percent = wux::busyProgress) const
    {
        show(text, percent, CAppState::clrGreen);
    }
    void showSuccess(const std::wstring& text) const { show(text, 100, CAppState::clrGreen); }
    void showFailure(const std::wstring& text) const { show(text, 100, CAppState::clrRed); }
    void clear() const { show({}, 0, CAppState::clrText); }

private:
    void show(const std::wstring& text, double percent, Colour colour) const
    {
        page.setProgress(barId, percent, colour);
        page.setText(textId, text);
        page.setTextColour(textId, colour);
    }

    wux::Page page;
};
