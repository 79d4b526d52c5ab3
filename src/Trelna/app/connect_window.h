#pragma once

#include "Trelna/pages/common/app_state.h"

/// Lets a second start of the client bring this window forward.
inline const std::wstring connectInstanceId = L"Trelna_RegIDCon\\{C8E35F17-62A9-4D03-B71E-A4D9026F5B38}";

/// Runs the "Connect to Server" window until it closes; true when a user has signed in. Once the state has a user, it
/// is the lock screen, and asks for that user's password. After false the connection is closed.
bool runConnectWindow(CAppState& state);

/// Makes the user this run's, with the settings and the outbox that are theirs on this machine.
void adoptUser(CAppState& state, const std::wstring& userName);

/// Closes the window, and has the launcher start the client again.
void restartClient(wux_raw& window);

/// For a timer of each window. After SIGTERM or SIGINT every window closes as usual, so that unsent mail is kept.
void quitWhenSignalled();
constexpr int signalInterval = 1000;

/// Shows the splash screen, until the connect window has started.
void showSplashScreen(CAppState& state);
