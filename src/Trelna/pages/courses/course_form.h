#pragma once

#include "platform/wux/window.h"

// The pages "New Course" and "Edit Course".

void openNewCourse(wux_raw& window);
void saveNewCourse(wux_raw& window);

void openEditCourse(wux_raw& window, const void* courseID);
void saveEditedCourse(wux_raw& window);

/// Lets the scheme box of the form on show follow its toggle, and clears its choice.
void switchCourseScheme(wux_raw& window);
