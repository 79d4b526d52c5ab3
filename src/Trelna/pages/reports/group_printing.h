#pragma once

#include "Trelna/reports/documents/report_table.h"
#include "platform/wux/window.h"

// Each of these shows its own failure.

/// Asks for the printer and the copies, and stops at the first copy that fails.
void printReport(wux_raw& window, const ReportTable& table);

/// Asks once for all, and goes on after a failure.
void printReports(wux_raw& window, const std::vector<ReportTable>& tables);

/// Opens the preview of the report's first page. Its "Print" button comes back and calls `print`.
void previewReport(wux_raw& window, const ReportTable& table, std::function<void()> print);
