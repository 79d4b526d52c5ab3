#pragma once

#include "platform/wux/page.h"

#include <functional>

/// Runs a modal window of one page until the user closes it, or a command calls `closeHard`.
inline void runDialog(wux_raw& owner, const std::wstring& title, wux::Size size,
                      const std::function<void(const wux::Page& page)>& build,
                      const std::function<void(const wux::Page& page, int command, void* data)>& handle)
{
    const auto procedure = [&](wux_raw& window, int command, void* data) { handle({window, title}, command, data); };
    wux_raw dialog{{title, procedure, size, owner.theme(), &owner, owner.getState()}};
    dialog.addCaption();
    build({dialog, title});
    dialog.create();
}
