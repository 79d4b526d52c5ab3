#pragma once

#include "platform/wux/window.h"

/// The server's version, and those that the libraries in this process report.
void showServerAboutPage(wux_raw& window);
