#include "platform/tovnet/internal/handler_gate.h"

namespace libtov::tovnet {

void HandlerGate::submit(const std::string& party, Job job)
{
    const auto later = [this, party, job](bool held) {
        if (held)
            loop.post([this, party, job] { run(party, job); });
    };
    if (turns.ask(party, later))
        run(party, job);
}

void HandlerGate::run(const std::string& party, const Job& job)
{
    job();
    turns.giveBack(party);
}

} // namespace libtov::tovnet
