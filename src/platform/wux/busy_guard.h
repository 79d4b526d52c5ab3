#pragma once

#include "platform/wux/page.h"

/// Disables those of the controls that are enabled, and can keep the window from closing, until it is destroyed.
class CBusyGuard {
public:
    CBusyGuard(wux::Page page, std::vector<int> ids, bool preventQuit = true);
    CBusyGuard(wux_raw* window, const std::wstring& page, std::vector<int> ids, bool preventQuit)
        : CBusyGuard{{*window, page}, std::move(ids), preventQuit}
    {
    }
    CBusyGuard(const CBusyGuard&) = delete;
    CBusyGuard& operator=(const CBusyGuard&) = delete;
    ~CBusyGuard();

private:
    wux::Page page;
    std::vector<int> disabled;
    bool preventQuit;
};
