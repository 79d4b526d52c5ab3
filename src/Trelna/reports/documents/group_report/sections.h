#pragma once

#include "Drawing/drawing.h"
#include "Trelna/reports/documents/report_table.h"

/// Draws the heading and as many rows as fit, from the one at `row` on. Moves `row` past them, and the top of the body
/// to the table's bottom.
void WriteMarksTable(Drawing& drawing, const ReportTable& table, XRECT& body, std::size_t& row);

/// The box of pass rates and averages, and beside it lines for remarks and a signature. Draws nothing, and returns
/// false, unless the body has room for all of it.
bool WriteKeyStatistics(Drawing& drawing, const ReportTable& table, const XRECT& body);
