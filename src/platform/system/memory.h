#pragma once

#include <cstddef>

/// A block at least this large comes from the system of its own, and goes back to it when freed.
constexpr std::size_t largeBlock = 1024 * 1024;

/// Left to itself, the allocator raises that threshold to the size of each large block freed, up to 32 MiB, and then
/// keeps such blocks in its heaps, where they stay after a reply has gone. Harmless to repeat.
void returnLargeBlocksWhenFreed();

/// After an exchange of this many bytes, a request and its reply, the server gives back the memory that it has freed.
/// A reply is compressed, and its rows took many times its size.
constexpr std::size_t largeExchange = 64 * 1024;

/// Hands the free pages that the allocator keeps, in a heap for each thread, back to the system. It takes a while on a
/// large heap, so call it after work that needed much memory.
void giveBackFreeMemory();

/// From now on this process may map no more than so many bytes: beyond them an allocation fails, and may end it.
bool limitAddressSpace(std::size_t bytes);
