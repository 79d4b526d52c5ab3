#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace libtov::tovnet {

/// The bytes that a server's connections hold together of one kind of message: those that they are receiving, or
/// their replies. Any thread may take and give back.
///
/// The first bytes of each message are not counted, so that short messages go on whatever the long ones hold. One
/// party (a client's address) may hold only its share, whatever the size of its messages, so that one client cannot
/// fill the budget with many messages. And the last quarter is kept for the messages of everyday work: only a
/// party's one message of an ordinary size, while it holds no other, may grow into it. That quarter is one pool for
/// all parties' ordinary messages: however many large messages stall, and however many messages a party holds beyond
/// its one, a further party finds room for an ordinary one unless others' ordinary ones fill the quarter.
class MessageBudget {
public:
    static constexpr std::size_t uncountedBytes = 64 * 1024;
    /// The ordinary size of a message received.
    static constexpr std::size_t ordinaryMessageBytes = 16 * 1024 * 1024;

    /// Whether a party that holds no other message may hold one beyond its share, as far as large messages may go:
    /// one client's one large file, which it waits for, while its share still bounds what many messages hold.
    enum class Alone { withinShare, beyondShare };

    /// Without a share, a party's is a quarter of the limit. Beyond `ordinary` bytes a message is large.
    explicit MessageBudget(std::size_t limit, std::size_t share = 0, Alone alone = Alone::withinShare,
                           std::size_t ordinary = ordinaryMessageBytes)
        : limit{limit}, sharedLimit{limit - limit / 4}, partyLimit{share > 0 ? share : limit / 4},
          aloneLimit{alone == Alone::beyondShare ? std::max(partyLimit, sharedLimit) : partyLimit}, ordinaryBytes{
                                                                                                        ordinary}
    {
    }

    /// What one message holds of a budget. Given back when it goes.
    class Share {
    public:
        explicit Share(MessageBudget* budget = nullptr, std::string party = {})
            : budget{budget}, party{std::move(party)}
        {
        }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share() { resize(0); }

        /// Holds room for a message of so many bytes in all, or gives back what it holds beyond them. False, holding
        /// what it did, when there is no room.
        bool resize(std::size_t bytes)
        {
            if (budget && !budget->change(party, size, bytes, false))
                return false;
            size = bytes;
            return true;
        }

        /// For a message that exists already and must go out: it may take the budget beyond its limit.
        void force(std::size_t bytes)
        {
            if (budget)
                budget->change(party, size, bytes, true);
            size = bytes;
        }

        /// Any thread may ask.
        std::size_t bytes() const { return size; }

        /// Whether a message of so many bytes could have room at all, were it alone in the budget.
        bool couldHold(std::size_t bytes) const { return !budget || budget->couldHold(bytes); }

    private:
        MessageBudget* budget;
        const std::string party;
        std::atomic<std::size_t> size = 0;
    };

private:
    static std::size_t counted(std::size_t size) { return size > uncountedBytes ? size - uncountedBytes : 0; }

    bool couldHold(std::size_t size) const
    {
        return counted(size) <= std::min(size > ordinaryBytes ? sharedLimit : limit, aloneLimit);
    }

    bool change(const std::string& party, std::size_t from, std::size_t to, bool forced)
    {
        if (counted(from) == counted(to))
            return true;
        const std::lock_guard lock{mutex};
        const std::size_t used = inUse - counted(from) + counted(to);
        const auto found = byParty.find(party);
        const Held held = found == byParty.end() ? Held{} : found->second;
        const std::size_t usedByParty = held.bytes - counted(from) + counted(to);
        const std::size_t others = held.messages - (counted(from) > 0 ? 1 : 0);
        const std::size_t mostForParty = others == 0 ? aloneLimit : partyLimit;
        const std::size_t mostInAll = others == 0 && to <= ordinaryBytes ? limit : sharedLimit;
        if (!forced && to > from && (used > mostInAll || usedByParty > mostForParty))
            return false;
        inUse = used;
        if (usedByParty == 0)
            byParty.erase(party);
        else
            byParty.insert_or_assign(party, Held{usedByParty, others + (counted(to) > 0 ? 1 : 0)});
        return true;
    }

    /// What a party's messages hold, and how many of them hold any.
    struct Held {
        std::size_t bytes = 0;
        std::size_t messages = 0;
    };

    const std::size_t limit;
    const std::size_t sharedLimit; ///< Of all but a party's one ordinary message
    const std::size_t partyLimit;
    const std::size_t aloneLimit; ///< Of a party's one message that holds any
    const std::size_t ordinaryBytes;
    std::mutex mutex;
    std::size_t inUse = 0;
    std::map<std::string, Held> byParty; ///< Those that hold any
};

} // namespace libtov::tovnet
