#include "platform/system/memory.h"

#include <malloc.h>

#include <mutex>

void returnLargeBlocksWhenFreed()
{
    // Left to itself, the allocator raises this threshold to the size of each large block freed, up to 32 MiB, and
    // then keeps such blocks in its heaps, where they stay after a reply has gone.
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, static_cast<int>(largeBlock)); });
}

void giveBackFreeMemory()
{
    malloc_trim(0);
}
