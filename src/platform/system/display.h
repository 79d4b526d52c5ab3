#pragma once

/// Ask before opening a window: the toolkit ends the process when it finds no display.
bool hasDisplay();
