#pragma once

#include <cstddef>

/// Makes the engine fail an allocation, and with it the statement, once all that it holds would pass the bound. Its
/// progress handler looks in only between the steps of a loop, while the values of one row, each as long as a message
/// may be, are made in one go. Must come before the engine's first use; false if it came too late.
bool boundEngineMemory(std::size_t bound);

/// Statements run one at a time: room for one that sorts or builds a result of the longest message, and the cache.
constexpr std::size_t engineMemoryBound = 2 * 256 * 1024 * 1024 + 64 * 1024 * 1024;
