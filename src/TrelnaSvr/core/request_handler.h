#pragma once

#include "TrelnaSvr/core/server_state.h"

/// The whole road of one request: its text in, the reply's text out. Every failure becomes a reply. The room is
/// asked before the reply's rows and texts are made.
std::string handleRequest(std::string message, const std::string& address, CServerState& state,
                          const libtov::tovnet::tcp::server::reply_room& room = {});
