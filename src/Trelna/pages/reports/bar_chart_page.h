#pragma once

#include "Trelna/reports/documents/report_table.h"
#include "platform/wux/window.h"

/// Opens the "Bar Chart" page on the table's averages.
void showBarChart(wux_raw& window, const ReportTable& table);

/// The same for one student's courses.
void showBarChart(wux_raw& window, const CTermReportEngine::student& student);
