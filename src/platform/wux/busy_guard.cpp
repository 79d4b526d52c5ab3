#include "platform/wux/busy_guard.h"

CBusyGuard::CBusyGuard(wux::Page guarded, std::vector<int> ids, bool preventQuit)
    : page{std::move(guarded)}, disabled{std::move(ids)}, preventQuit{preventQuit}
{
    if (preventQuit)
        page.window().preventQuit();
    std::erase_if(disabled, [this](int id) { return !page.enabled(id); });
    page.enable(disabled, false);
}

CBusyGuard::~CBusyGuard()
{
    page.enable(disabled, true);
    if (preventQuit)
        page.window().allowQuit();
}
