#pragma once

#include "TrelnaSvr/core/server_state.h"

/// Opens the state's database and starts a plain or a TLS server on it. A failure leaves the server stopped.
/// The identification number of the parameters is filled in here.
bool startServer(CServerState& state, bool useSsl, libtov::tovnet::tcp::server::server_params params,
                 std::string& error);

/// Lets the short requests under way finish and fails the long ones, then closes the database.
void stopServer(CServerState& state);

bool isServerRunning(const CServerState& state);

/// Sends one discovery announcement if the server runs. A lost one is not reported: the next follows soon.
void announceServer(const CServerState& state);
