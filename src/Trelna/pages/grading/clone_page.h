#pragma once

#include "platform/wux/window.h"

/// Lets the user pick a school scheme as the start of a new course scheme. Only that scheme's form opens it.
void openClonePage(wux_raw& window);
