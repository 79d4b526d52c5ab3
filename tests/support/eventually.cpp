/*
 * Polls the condition every 2 ms, at least once, until it holds or a check fails after two
 * minutes.
 */
#include "support/eventually.h"

#include <chrono>
#include <thread>

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes{2};
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds{2});
    }
    return true;
}
