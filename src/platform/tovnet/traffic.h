#pragma once

#include <cstdint>
#include <string>

namespace libtov::tovnet {

/// Bytes of messages with their headers. What TCP and TLS add is not counted.
struct network_traffic {
    std::uint64_t in = 0;
    std::uint64_t out = 0;
};

/// The library's description and version.
std::wstring version();

} // namespace libtov::tovnet
