#pragma once

/// Code that waits calls this so that the windows stay responsive; false means that the program is quitting.
/// Without a window layer it does nothing and gives true. Any thread may call it.
bool keepAlive();

/// Code that has just asked another program for something calls this, so that the windows draw what they have pending
/// while the answer comes. Nothing but drawing runs in it. Without a window layer, or on another thread, it does
/// nothing.
void drawPending();

/// The window layer installs its event pump and its drawing here, which keeps the layers below it free of the toolkit.
void setKeepAlive(bool (*pump)());
void setDrawPending(void (*draw)());
