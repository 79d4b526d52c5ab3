#pragma once

#include "TrelnaSvr/core/server_state.h"

/// The whole road of one request: its text in, the reply's text out. Every failure becomes a reply.
std::string handleRequest(std::string message, const std::string& address, CServerState& state);
