#include "platform/tovnet/internal/handler_gate.h"

namespace libtov::tovnet {

void HandlerGate::submit(Turns::Claim& claim, Job job)
{
    const auto later = [this, &claim, job](bool held) {
        if (held)
            loop.post([this, party = claim.party, job] { run(party, job); });
        else if (claim.withdrawn()) {
            loop.post(job);
            if (withdrawnJobPosted)
                withdrawnJobPosted();
        }
    };
    if (turns.ask(claim, later))
        run(claim.party, job);
    else if (jobWaits)
        jobWaits();
}

void HandlerGate::run(const std::string& party, const Job& job)
{
    // One that throws all the same, for want of memory, still gives its place back.
    struct GiveBack {
        Turns& turns;
        const std::string& party;
        ~GiveBack() { turns.giveBack(party); }
    } const giveBack{turns, party};
    job();
}

} // namespace libtov::tovnet
