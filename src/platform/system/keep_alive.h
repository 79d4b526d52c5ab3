#pragma once

/// Code that waits calls this so that the windows stay responsive; false means that the program is quitting.
/// Without a window layer it does nothing and gives true. Any thread may call it.
bool keepAlive();

/// The window layer installs its event pump here, which keeps the layers below it free of the toolkit.
void setKeepAlive(bool (*pump)());
