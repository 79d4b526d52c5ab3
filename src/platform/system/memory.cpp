#include "platform/system/memory.h"

#include <malloc.h>

#include <mutex>

void returnLargeBlocksWhenFreed()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, static_cast<int>(largeBlock)); });
}

void giveBackFreeMemory()
{
    malloc_trim(0);
}
