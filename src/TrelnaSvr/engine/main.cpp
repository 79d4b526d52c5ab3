#include "TrelnaSvr/core/engine_memory.h"
#include "TrelnaSvr/core/engine_service.h"
#include "platform/system/memory.h"
#include "platform/system/process.h"

namespace {

/// No request may take the machine. The sanitizers reserve far more address space than they use.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t addressSpace = 0;
#else
constexpr std::size_t addressSpace = std::size_t{3} * 512 * 1024 * 1024;
#endif

} // namespace

int main()
{
    // What a large value or result took goes back to the system once it is freed.
    returnLargeBlocksWhenFreed();
    boundEngineMemory(engineMemoryBound);
    if (addressSpace > 0)
        limitAddressSpace(addressSpace);
    serveEngineRequests(childSocketDescriptor, childSocketDescriptor + 1);
}
