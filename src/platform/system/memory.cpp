#include "platform/system/memory.h"

#include <malloc.h>
#include <sys/resource.h>

#include <mutex>

void returnLargeBlocksWhenFreed()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(largeBlock));
        // Trimming gives back the free pages within the heaps of other threads, but not those at their ends, where
        // most of what a large result took lies once it is freed. One heap for all threads is trimmed whole.
        mallopt(M_ARENA_MAX, 1);
    });
}

void giveBackFreeMemory()
{
    malloc_trim(0);
}

bool limitAddressSpace(std::size_t bytes)
{
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}
