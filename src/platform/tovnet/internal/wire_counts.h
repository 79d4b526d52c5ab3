#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace libtov::tovnet {

/// What the system has counted on a TCP connection: what crossed the network, whatever the secure layer and the
/// buffers on either side hold.
struct WireCounts {
    std::uint64_t received = 0; ///< Bytes that have come from the other side, in all
    std::uint64_t acked = 0;    ///< Bytes of ours that the other side has acknowledged, in all
    /// Since the last bytes came, and since the last acknowledgement came; the system stamps them to a few
    /// milliseconds. An acknowledgement may also have come later than the last bytes that it acknowledged.
    std::chrono::milliseconds sinceReceived{};
    std::chrono::milliseconds sinceAcked{};
    std::uint64_t unsent = 0; ///< Of what has been written to the connection, what has not yet been sent
    std::chrono::milliseconds sinceSent{};
};

/// Nothing once the connection has gone.
std::optional<WireCounts> wireCounts(int socket);

/// Of what the connection has received, what the program has read: where the next message begins, though the other
/// side may have sent some of it already.
std::optional<std::uint64_t> readSoFar(int socket);

/// What `acked` will have reached once all that has been written to the connection so far has been acknowledged.
std::optional<std::uint64_t> ackedOnceAllHasGone(int socket);

/// Whether the other side has yet to take some of what has been written to the connection: bytes that the system has
/// not sent, which a window that the other side keeps closed holds back, or bytes sent longer ago than `delay` that it
/// has not acknowledged. Ask before the connection is shut down, whose end the system counts as one more byte to go.
bool holdsUntaken(int socket, std::chrono::milliseconds delay);

} // namespace libtov::tovnet
