#pragma once

#include "platform/wux/window.h"

// Capturing marks offline, for the class and course of the Instructor tab.

void exportMarkTemplate(wux_raw& window);
void importMarks(wux_raw& window);
