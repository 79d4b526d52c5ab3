#pragma once

#include "Trelna/reports/documents/page_frame.h"
#include "Trelna/reports/documents/student_report/content.h"

/// The averages, points, effort and positions, and beside them the term comments. Draws nothing, and returns false,
/// unless the body has room for all of it.
bool WriteSummary(const PageFrame& frame, const StudentReportContent& content, const XRECT& body);
