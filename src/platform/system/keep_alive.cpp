/*
 * Calls the window layer through two atomic function pointers, which are null until it installs
 * them.
 */
#include "platform/system/keep_alive.h"

#include <atomic>

namespace {

std::atomic<bool (*)()> installedPump{nullptr};
std::atomic<void (*)()> installedDrawing{nullptr};

} // namespace

bool keepAlive()
{
    // One load serves both the test and the call, so a concurrent change cannot slip between them.
    const auto pump = installedPump.load();
    return !pump || pump();
}

void setKeepAlive(bool (*pump)())
{
    installedPump = pump;
}

void drawPending()
{
    if (const auto draw = installedDrawing.load())
        draw();
}

void setDrawPending(void (*draw)())
{
    installedDrawing = draw;
}
