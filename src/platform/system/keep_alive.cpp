#include "platform/system/keep_alive.h"

#include <atomic>

namespace {

std::atomic<bool (*)()> installedPump{nullptr};

} // namespace

bool keepAlive()
{
    const auto pump = installedPump.load();
    return !pump || pump();
}

void setKeepAlive(bool (*pump)())
{
    installedPump = pump;
}
