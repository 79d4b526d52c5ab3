#pragma once

#include "platform/wux/window.h"

// The pages on which a term comment is written, for the student selected on the comments tab.

void openClassInstructorComment(wux_raw& window);
void openSchoolHeadComment(wux_raw& window);
