#pragma once

#include "Trelna/pages/entry_points.h"

// The pages about one student: "New Student", "Edit Student" and "View Student".

void openNewStudent(wux_raw& window);
void saveNewStudent(wux_raw& window);
void leaveNewStudent(wux_raw& window);

void openEditStudent(wux_raw& window, const void* studentID);
void saveEditedStudent(wux_raw& window);

/// Passes a command on to the New or the Edit form, whichever is on show.
void handleStudentForm(wux_raw& window, int command, const void* data);

void openViewStudent(wux_raw& window, const void* studentID);

/// Goes on to another page about the student on show.
void leaveViewStudentFor(wux_raw& window, RecordEntryPoint target);
