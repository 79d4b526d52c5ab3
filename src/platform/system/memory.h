#pragma once

#include <cstddef>

/// A block at least this large comes from the system of its own, and goes back to it when freed. Harmless to repeat.
void returnLargeBlocksWhenFreed();

/// Blocks of this size and beyond are counted as large.
constexpr std::size_t largeBlock = 1024 * 1024;

/// Hands the free pages that the allocator keeps, of every thread, back to the system. It takes a while on a large
/// heap, so call it after work that needed much memory.
void giveBackFreeMemory();
