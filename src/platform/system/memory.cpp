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
    // The allocator readies itself on its first call, which is not safe beside another thread's first call, and takes
    // that thread for the one that its first heap belongs to. A program that allocates before it starts its threads
    // has it long ready; where another allocator stands in for it, as under a sanitizer, this may be the first call.
    static std::once_flag first;
    bool trimmed = false;
    std::call_once(first, [&trimmed] {
        malloc_trim(0);
        trimmed = true;
    });
    if (!trimmed)
        malloc_trim(0);
}

bool limitAddressSpace(std::size_t bytes)
{
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}
