#pragma once

#include "Trelna/pages/common/app_state.h"

// The page that gives the students selected in a form's absent list one reason for their absence, typed or picked from
// the school's preset reasons. It writes only into that list; the form stores the reasons when it is saved. Each form
// of the class registers and the teaching logs has a page of its own, made here from the form's names and ids.

struct AbsenceReasonForm {
    std::wstring pageName;     ///< "Edit Absence Reason", "Add Log - Absence Reason"
    std::wstring formPageName; ///< "Edit Class Register", "Add Log"
    int absentListId = 0;      ///< The form's, with the columns "Student ID", "Name", "Surname" and "Reason".
    // The form's texts that the page shows.
    int termId = 0;
    int classId = 0;
    int dateId = 0;
    int icon = icon::none;
    Tint tint = Tint::theme;
};

/// Opens the page for the students selected in the form's absent list. With none, the user hears so and stays.
void openAbsenceReasons(wux_raw& window, const AbsenceReasonForm& form);
