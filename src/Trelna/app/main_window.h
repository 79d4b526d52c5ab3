#pragma once

#include "Trelna/pages/common/app_state.h"

/// By this id a second start of the client brings the main window forward.
inline const std::wstring mainInstanceId = L"Trelna_RegIDMain\\{A47C2D90-3E15-4B8A-96D2-5F0E7B1C3A64}";

/// Runs the main window for the signed-in user, and returns true when it has closed.
bool runMainWindow(CAppState& state);
