#pragma once

#include "platform/wux/window.h"

// What the captions of the connect window and the main window have in common.

/// Adds the logo and the product's name, which sends the id when clicked. Gives the name's place.
wux::Rect addProductTitle(wux_raw& window, int id);

/// The answer to the close button.
void askToClose(wux_raw& window);
