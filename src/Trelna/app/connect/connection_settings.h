#pragma once

#include "Trelna/core/connection.h"
#include "Trelna/pages/common/app_state.h"

/// A stored CA certificate counts while its file is there; otherwise it is "ca.crt" in the client's own folder.
void readConnectionSettings(CAppState& state);
void saveConnectionSettings(const CAppState& state);
void saveAutoConnect(const CAppState& state);

ConnectionSettings connectionSettingsOf(const CAppState& state);
