#pragma once

#include "platform/wux/window.h"

// The New Marks and Edit Marks pages, for the student and the test selected on the Mark Journal page.

void openNewJournalMarks(wux_raw& window);
void openEditJournalMarks(wux_raw& window);
