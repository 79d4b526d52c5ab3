#pragma once

#include "TrelnaSvr/core/server_state.h"

/// The whole road of one request: its text in, the reply's text out. It is read here, runs in its turn on the
/// database's own thread and has its reply made on a handler again, so that no handler waits for the database; one that
/// finds the database free and nobody waiting runs and has its reply made here. Every failure becomes a reply. The
/// reply's room is asked before its rows and texts are made.
void handleRequest(std::string message, const std::string& address, CServerState& state,
                   libtov::tovnet::tcp::server::pending_reply reply);

constexpr const char* serverBusyText = "The server is busy. Try again in a moment.";

/// The reply to a request that is not run, having given way to another address's connection: that the server is
/// busy, or no offer for an update exchange, which has no error to tell.
std::string busyReply(const std::string& message);

/// The reply to a request that came as the server stops, and is not run: "Operation aborted", as for one that the stop
/// cut short, or no offer for an update exchange.
std::string stoppingReply(const std::string& message);
