/*
 * Caps the memory that SQLite holds by wrapping its own allocator. boundEngineMemory saves the
 * original methods before it installs the wrappers, which call them. The wrappers share one
 * running total of block sizes across threads.
 */
#include "TrelnaSvr/core/engine_memory.h"

#include <sqlcipher/sqlite3.h>

#include <atomic>

namespace {

sqlite3_mem_methods own{};
std::atomic<std::size_t> held = 0;
std::size_t most = 0;

/// Two threads may both pass before either counts, which overshoots the bound by one allocation at most each.
bool fits(std::size_t more)
{
    return held + more <= most;
}

void* allocate(int size)
{
    if (!fits(own.xRoundup(size)))
        return nullptr;
    void* block = own.xMalloc(size);
    if (block)
        held += own.xSize(block);
    return block;
}

void release(void* block)
{
    held -= own.xSize(block);
    own.xFree(block);
}

void* reallocate(void* block, int size)
{
    const auto before = static_cast<std::size_t>(own.xSize(block));
    const auto after = static_cast<std::size_t>(own.xRoundup(size));
    // Only growth needs room: going from 64 to 96 bytes asks for 32, while shrinking passes even
    // at the bound.
    if (after > before && !fits(after - before))
        return nullptr;
    void* moved = own.xRealloc(block, size);
    // A failed xRealloc leaves the old block alive, so its count stands.
    if (moved) {
        held -= before;
        held += own.xSize(moved);
    }
    return moved;
}

} // namespace

bool boundEngineMemory(std::size_t bound)
{
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &own) != SQLITE_OK)
        return false;
    most = bound;
    // The copy keeps the engine's other methods, such as xSize, unwrapped.
    sqlite3_mem_methods bounded = own;
    bounded.xMalloc = allocate;
    bounded.xFree = release;
    bounded.xRealloc = reallocate;
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &bounded) == SQLITE_OK;
}
