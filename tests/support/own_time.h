#pragma once

#include <chrono>

/// The sanitizer builds take several times as long.
constexpr bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

/// What a timed bound allows beyond the worst case that the server's rules give, for the test's own part: its
/// connections and handshakes, the wake-ups of its threads and of the server's beside a busy machine's other work.
constexpr std::chrono::milliseconds ownTime = sanitized() ? std::chrono::seconds{20} : std::chrono::seconds{1};
