#pragma once

#include "Trelna/reports/documents/worksheets.h"
#include "platform/wux/window.h"

/// Asks where to save the sheet as a workbook, saves it and offers to open it. It shows its own failure.
void exportWorkbook(wux_raw& window, CSheetor::worksheet sheet);
