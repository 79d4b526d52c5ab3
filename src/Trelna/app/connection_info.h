#pragma once

#include "Trelna/pages/common/app_state.h"

/// Shows a notification that describes the connection to the server and its traffic.
void connectionInfoText(const CAppState& state, wux_raw& window);

/// Adds the item at the right of the status bar that says "Connected" or "Not connected".
void addConnectionStatus(wux_raw& window, int id);
void showConnectionStatus(wux_raw& window, int id, bool connected);
