#include "TrelnaSvr/core/statement_watch.h"

#include "Dbwire/envelope.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr auto longestWhileClosing = 1s;
constexpr std::uint32_t allocationsBetweenLooks = 64;

/// What the compiler may take beyond a few times the statement's text. Freeing what a runaway compiler has built
/// takes about as long as building it, so this also bounds the time that a stopped statement takes to end.
constexpr std::int64_t compilerMemory = 64 * 1024 * 1024;
constexpr std::int64_t compilerMemoryPerByte = 16;
/// A statement's program, cursors and pages, beside its values.
constexpr std::int64_t statementMemory = 16 * 1024 * 1024;

sqlite3_mem_methods engineAllocator{};
bool allocatorWatched = false;
std::atomic<std::int64_t> engineBytes{0}; ///< What the engine holds, when its allocations are watched
thread_local StatementWatch* armedWatch = nullptr;

std::int64_t engineMemory()
{
    return allocatorWatched ? engineBytes.load(std::memory_order_relaxed) : sqlite3_memory_used();
}

void* watchedMalloc(int bytes)
{
    if (armedWatch && armedWatch->mustStopAllocating())
        return nullptr;
    void* block = engineAllocator.xMalloc(bytes);
    if (block)
        engineBytes.fetch_add(engineAllocator.xSize(block), std::memory_order_relaxed);
    return block;
}

void watchedFree(void* block)
{
    if (block)
        engineBytes.fetch_sub(engineAllocator.xSize(block), std::memory_order_relaxed);
    engineAllocator.xFree(block);
}

void* watchedRealloc(void* block, int bytes)
{
    if (armedWatch && armedWatch->mustStopAllocating())
        return nullptr; // the block stays as it was
    const int before = block ? engineAllocator.xSize(block) : 0;
    void* moved = engineAllocator.xRealloc(block, bytes);
    if (moved)
        engineBytes.fetch_add(engineAllocator.xSize(moved) - before, std::memory_order_relaxed);
    return moved;
}

int watchedSize(void* block)
{
    return engineAllocator.xSize(block);
}

int watchedRoundup(int bytes)
{
    return engineAllocator.xRoundup(bytes);
}

int watchedInit(void* data)
{
    return engineAllocator.xInit(data);
}

void watchedShutdown(void* data)
{
    engineAllocator.xShutdown(data);
}

} // namespace

bool StatementWatch::watchEngineAllocations()
{
    static const bool installed = [] {
        static const sqlite3_mem_methods watched{watchedMalloc,  watchedFree, watchedRealloc,  watchedSize,
                                                 watchedRoundup, watchedInit, watchedShutdown, nullptr};
        allocatorWatched = sqlite3_config(SQLITE_CONFIG_GETMALLOC, &engineAllocator) == SQLITE_OK &&
                           sqlite3_config(SQLITE_CONFIG_MALLOC, &watched) == SQLITE_OK;
        return allocatorWatched;
    }();
    return installed;
}

void StatementWatch::arm(std::chrono::milliseconds limit, std::chrono::steady_clock::time_point latest)
{
    timeLimit = limit;
    start = std::chrono::steady_clock::now();
    deadline = std::min(start + limit, latest);
    // The engine sorts in memory, so a result can grow there before its first row comes out. A value of the longest
    // text that a function of the server's has from the engine's own is there twice for a moment, beside what the
    // statement itself holds.
    mostMemory = engineMemory() + 2 * static_cast<std::int64_t>(messageLimit) + statementMemory;
    mostWhileCompiling = 0;
    pendingWork = 0;
    allocations = 0;
    verdict = 0;
    armed = true;
    armedWatch = this;
}

void StatementWatch::compiling(std::size_t bytes)
{
    mostWhileCompiling = engineMemory() + compilerMemory + compilerMemoryPerByte * static_cast<std::int64_t>(bytes);
}

void StatementWatch::disarm()
{
    armed = false;
    armedWatch = nullptr;
}

bool StatementWatch::mustStop()
{
    if (!armed)
        return false;
    if (verdict != 0)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (const int code = interruptionCode(); code != 0)
        verdict = code;
    else if (closing && now > start + longestWhileClosing)
        verdict = aborted;
    else if (now > deadline)
        verdict = timedOut;
    else
        checkMemory(engineMemory());
    return verdict != 0;
}

bool StatementWatch::mustStopAllocating()
{
    if (!armed)
        return false;
    if (verdict != 0)
        return true;
    checkMemory(engineBytes.load(std::memory_order_relaxed));
    if (verdict == 0 && ++allocations % allocationsBetweenLooks == 0)
        return mustStop();
    return verdict != 0;
}

void StatementWatch::checkMemory(std::int64_t used)
{
    if (mostWhileCompiling > 0 && used > mostWhileCompiling)
        verdict = tooComplex;
    else if (used > mostMemory)
        verdict = tooLarge;
}
