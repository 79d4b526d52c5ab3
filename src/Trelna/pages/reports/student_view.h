#pragma once

#include "Trelna/pages/reports/student_figures.h"
#include "platform/wux/window.h"

/// Opens "Student Term Report", "Student Class Term Report" or "Student Stream Term Report", by the figures' scope.
void showStudentReport(wux_raw& window, StudentFigures figures);
