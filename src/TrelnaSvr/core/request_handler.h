#pragma once

#include "TrelnaSvr/core/server_state.h"

/// The whole road of one request: its text in, the reply's text out. Every failure becomes a reply. The room is
/// asked before the reply's rows and texts are made.
std::string handleRequest(std::string message, const std::string& address, CServerState& state,
                          const libtov::tovnet::tcp::server::reply_room& room = {});

constexpr const char* serverBusyText = "The server is busy. Try again in a moment.";

/// The reply to a request that is not run, having given way to another address's connection: that the server is
/// busy, or no offer for an update exchange, which has no error to tell.
std::string busyReply(const std::string& message);
