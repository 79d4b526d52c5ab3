#pragma once

#include "platform/wux/window.h"

// The Add, View and Edit Test pages, for the interval, class and course chosen on the Mark Journal page.

void openAddTest(wux_raw& window);
void saveNewTest(wux_raw& window);
void openViewTest(wux_raw& window);
void openEditTest(wux_raw& window);
void saveEditedTest(wux_raw& window);

/// Shows whether the date lies outside the test's interval.
void updateTestIntervalWarning(wux_raw& window, bool editing);
