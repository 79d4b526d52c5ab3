#pragma once

#include "platform/system/turns.h"
#include "platform/tovnet/internal/event_loop.h"

#include <algorithm>

namespace libtov::tovnet {

/// Lets slow jobs occupy only so many threads of an event loop, so that the others are left for the network. The jobs
/// of one party (a client's address) take at most half of them, and they all take their turns by party, in the order
/// given: one that the jobs' own turns charge, or, without one, an order of its own, by the time that each party holds
/// threads.
class HandlerGate {
public:
    using Job = std::function<void()>;

    HandlerGate(EventLoop& loop, int limit, const std::shared_ptr<TurnOrder>& order)
        : loop{loop}, order{order ? order : std::make_shared<TurnOrder>()}, turns{static_cast<std::size_t>(limit),
                                                                                  halfOf(limit), this->order,
                                                                                  order ? Turns::Charge::nothing
                                                                                        : Turns::Charge::heldTime}
    {
    }

    /// The order that the jobs take their turns by, in which the parties that the gate serves are present.
    const std::shared_ptr<TurnOrder>& turnOrder() const { return order; }

    /// Runs the job here and now, which spares a switch of threads, or in its turn. Once the claim is withdrawn while
    /// it waits, the job runs all the same, holding no thread of the gate's, to answer that. It must not throw, and
    /// the claim must live until it has run.
    void submit(Turns::Claim& claim, Job job);

    /// Drops the jobs that wait and all later ones, and waits for those under way.
    void close() { turns.close(); }

    /// For tests: called on the thread that tells a job that its claim was withdrawn, once the job has gone to the
    /// loop and before that thread lets go of what told it.
    static inline std::function<void()> withdrawnJobPosted;
    /// For tests: called on the thread that submits a job that waits for its turn, once it waits.
    static inline std::function<void()> jobWaits;

private:
    static std::size_t halfOf(int limit) { return static_cast<std::size_t>(std::max(limit / 2, 1)); }

    void run(const std::string& party, const Job& job);

    EventLoop& loop;
    const std::shared_ptr<TurnOrder> order;
    Turns turns;
};

} // namespace libtov::tovnet
