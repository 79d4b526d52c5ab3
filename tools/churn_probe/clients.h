#pragma once

#include "Trelna/core/connection.h"
#include "saves.h"

#include <atomic>
#include <cstdint>

/// One client's work, on a connection of its own, until `stop`: it adds and deletes preset comments of its own, moves
/// the school's contested students, edits the field of theirs that it owns, and writes the comments and marks of theirs
/// that it owns. After a failed save it does what a user does: sends it again as it was, or moves on. Gives back every
/// save that it sent, in order.
std::vector<Attempt> runClient(int number, int clients, const School& school, const ConnectionSettings& settings,
                               std::uint32_t seed, const std::atomic<bool>& stop);
