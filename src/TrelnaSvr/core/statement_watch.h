#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

/// Whether the statement under way may go on. The database object arms it before a statement is compiled and disarms
/// it when the outcome is known, under its statement lock; the engine's progress handler, the authorizer while the
/// statement compiles and the server's own functions while it runs all look at it, on the thread that runs it.
///
/// The engine looks in only between the steps of a loop, and a statement can spend as long as it likes between two of
/// them: in the compiler, or in one call of a function. So every part of the server that the engine calls into asks.
class StatementWatch {
public:
    /// Beside the engine's own result codes; the database object has -4 for a reply that finds no room.
    static constexpr int aborted = -1;
    static constexpr int tooLarge = -2;
    static constexpr int timedOut = -3;
    static constexpr int tooComplex = -5; ///< Its compiler took more memory than any statement of the client's does

    /// `closing`: from when it is set, a statement that has run for a second is stopped.
    explicit StatementWatch(const std::atomic<bool>& closing) : closing{closing} {}
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    /// Has the engine ask the armed watch of its thread before each allocation, and fail it once the statement
    /// must stop: the compiler can copy a query's parts without end, and without asking anyone. Only before the
    /// engine has started in this process; true when it took.
    static bool watchEngineAllocations();

    /// The statement stops once it has run for the limit, or at `latest` if that comes first.
    void arm(std::chrono::milliseconds limit,
             std::chrono::steady_clock::time_point latest = std::chrono::steady_clock::time_point::max());
    void disarm();

    /// While a statement of so many bytes compiles, it has less memory than it may have to run.
    void compiling(std::size_t bytes);
    void compiled() { mostWhileCompiling = 0; }

    /// True once the statement must stop; the verdict says why. Never while disarmed: what the server runs of its own
    /// after a statement, such as the rollback of a transaction, must go through. Cheap enough to ask often.
    bool mustStop();

    /// Like mustStop, but looks at the clock only every so many calls, for the inner loops of a function.
    bool mustStopAfter(std::uint64_t work)
    {
        pendingWork += work;
        if (pendingWork < workBetweenLooks)
            return armed && (verdict != 0 || interrupted());
        pendingWork = 0;
        return mustStop();
    }

    /// 0 while the statement may go on, else one of the codes above or an interruption's.
    int verdictCode() const { return verdict != 0 ? verdict : interruptionCode(); }

    /// From any thread: while the request of this number is under way, its statements stop with the code. An
    /// interruption that comes late for its request does not touch the next one.
    void interrupt(std::uint64_t request, int code)
    {
        interruption.store(request << 8 | static_cast<std::uint8_t>(code), std::memory_order_relaxed);
    }
    /// On the thread that runs the statements, as a request begins. Numbers start at 1.
    void beginRequest(std::uint64_t request) { currentRequest = request; }
    bool interrupted() const { return interruptionCode() != 0; }

    /// As it was last armed.
    std::chrono::milliseconds limit() const { return timeLimit; }

    /// From the engine's allocator, which holds the lock that the engine's own count of its memory takes.
    bool mustStopAllocating();

private:
    static constexpr std::uint64_t workBetweenLooks = 1 << 16;

    void checkMemory(std::int64_t used);
    int interruptionCode() const
    {
        const std::uint64_t packed = interruption.load(std::memory_order_relaxed);
        return packed != 0 && packed >> 8 == currentRequest ? static_cast<std::int8_t>(packed & 0xff) : 0;
    }

    const std::atomic<bool>& closing;
    bool armed = false;
    std::chrono::milliseconds timeLimit{0};
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point deadline;
    std::int64_t mostMemory = 0;
    std::int64_t mostWhileCompiling = 0; ///< 0 once it runs
    std::uint64_t pendingWork = 0;
    std::uint32_t allocations = 0;
    int verdict = 0;
    std::atomic<std::uint64_t> interruption = 0; ///< The request's number and the code
    std::uint64_t currentRequest = 0;
};
