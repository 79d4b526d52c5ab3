#pragma once

#include "Trelna/reports/documents/page_frame.h"
#include "Trelna/reports/documents/student_report/content.h"

/// Draws the heading and as many courses as fit, from the one at `row` on. Moves `row` past them, and the top of the
/// body to the table's bottom.
void WriteCourseTable(const PageFrame& frame, const StudentReportContent& content, XRECT& body, std::size_t& row);
