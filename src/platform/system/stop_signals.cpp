#include "platform/system/stop_signals.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> signalled;

void note(int)
{
    signalled = true;
}

} // namespace

StopSignals::StopSignals() : earlierTerminate{std::signal(SIGTERM, note)}, earlierInterrupt{std::signal(SIGINT, note)}
{
}

StopSignals::~StopSignals()
{
    std::signal(SIGTERM, earlierTerminate);
    std::signal(SIGINT, earlierInterrupt);
    signalled = false;
}

bool StopSignals::received()
{
    return signalled;
}
