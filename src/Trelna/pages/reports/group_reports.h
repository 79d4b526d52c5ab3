#pragma once

#include "platform/wux/window.h"

// The ways into the reports on whole classes and streams. Their pages have procedures of their own.

void openClassTermReports(wux_raw& window);
void openStreamTermReports(wux_raw& window);
void openStreaming(wux_raw& window);
void openClassSchedule(wux_raw& window);
