#pragma once

#include <cstddef>
#include <mutex>

namespace libtov::tovnet {

/// The bytes that a server's connections hold together of one kind of message: those that they are receiving, or
/// their replies. Any thread may take and give back.
///
/// The first bytes of each message are not counted, so that short messages go on whatever the long ones hold. And
/// messages beyond an ordinary size may fill only three quarters of the budget, so that a few large ones that stall
/// leave room for the messages of everyday work.
class MessageBudget {
public:
    static constexpr std::size_t uncountedBytes = 64 * 1024;
    static constexpr std::size_t ordinaryBytes = 16 * 1024 * 1024;

    explicit MessageBudget(std::size_t limit) : limit{limit}, largeLimit{limit - limit / 4} {}

    /// What one message holds of a budget. Given back when it goes.
    class Share {
    public:
        explicit Share(MessageBudget* budget = nullptr) : budget{budget} {}
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share() { resize(0); }

        /// Holds room for a message of so many bytes in all. False, holding what it did, when there is none.
        bool resize(std::size_t bytes)
        {
            if (budget && !budget->change(size, bytes, false))
                return false;
            size = bytes;
            return true;
        }

        /// For a message that exists already and must go out: it may take the budget beyond its limit.
        void force(std::size_t bytes)
        {
            if (budget)
                budget->change(size, bytes, true);
            size = bytes;
        }

        std::size_t bytes() const { return size; }

    private:
        MessageBudget* budget;
        std::size_t size = 0;
    };

private:
    static std::size_t counted(std::size_t size) { return size > uncountedBytes ? size - uncountedBytes : 0; }
    static std::size_t large(std::size_t size) { return size > ordinaryBytes ? counted(size) : 0; }

    bool change(std::size_t from, std::size_t to, bool forced)
    {
        const std::lock_guard lock{mutex};
        const std::size_t used = inUse - counted(from) + counted(to);
        const std::size_t usedByLarge = largeInUse - large(from) + large(to);
        if (!forced && to > from && (used > limit || usedByLarge > largeLimit))
            return false;
        inUse = used;
        largeInUse = usedByLarge;
        return true;
    }

    const std::size_t limit;
    const std::size_t largeLimit;
    std::mutex mutex;
    std::size_t inUse = 0;
    std::size_t largeInUse = 0;
};

} // namespace libtov::tovnet
