#pragma once

#include "Trelna/pages/entry_points.h"

// The pages about one instructor: "New Instructor", "Edit Instructor" and "View Instructor".

void openNewInstructor(wux_raw& window);
void saveNewInstructor(wux_raw& window);

void openEditInstructor(wux_raw& window, const void* instructorID);
void saveEditedInstructor(wux_raw& window);

void openViewInstructor(wux_raw& window, const void* instructorID);

/// Goes on to another page about the instructor on show.
void leaveViewInstructorFor(wux_raw& window, RecordEntryPoint target);
