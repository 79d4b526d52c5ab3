#pragma once

#include "platform/tovnet/traffic.h"

#include <atomic>

namespace libtov::tovnet {

/// Any thread may count and read. What is counted here also counts towards `total`, if there is one.
class TrafficCounter {
public:
    explicit TrafficCounter(TrafficCounter* total = nullptr) : total{total} {}

    void add(network_traffic bytes)
    {
        in += bytes.in;
        out += bytes.out;
        if (total)
            total->add(bytes);
    }

    network_traffic read() const { return {in, out}; }

private:
    TrafficCounter* total;
    std::atomic<std::uint64_t> in = 0;
    std::atomic<std::uint64_t> out = 0;
};

} // namespace libtov::tovnet
