#pragma once

#include "platform/wux/window.h"

// The selected students' progress through the chosen interval, as a line chart.

void showProgress(wux_raw& window);
void exportProgressChart(wux_raw& window);
void switchProgressScale(wux_raw& window);
