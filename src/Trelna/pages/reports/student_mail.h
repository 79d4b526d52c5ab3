#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/reports/batch_failures.h"
#include "Trelna/pages/reports/student_figures.h"
#include "Trelna/tables/students.h"

// E-mailing students' reports to their parents and guardians. Both ways end on the outbox page, unless they could not
// begin.

void emailStudentReport(const Action& action, const StudentFigures& figures);

/// A student's report together with the student's record as it is now.
struct ChosenStudent {
    StudentFigures figures;
    CStudent::student record;
};

/// A report that is in the outbox already is left out without a word. The failures are reported at the end.
void emailStudentReports(const Action& action, const std::vector<ChosenStudent>& students, BatchFailures failures);
