#pragma once

#include "platform/wux/window.h"

// The New Marks and Edit Marks pages, for the student selected on the Instructor tab.

void openNewMarks(wux_raw& window);
void openEditMarks(wux_raw& window);
