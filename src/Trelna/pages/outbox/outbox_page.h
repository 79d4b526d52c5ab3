#pragma once

#include "platform/wux/window.h"

/// One tick of the outbox timer: lists what pages have queued, takes the sending a step further, and shows how it
/// stands on the "Email Outbox" page and in the status bar. It sets the timer again while there is more to do.
void driveOutbox(wux_raw& window);
