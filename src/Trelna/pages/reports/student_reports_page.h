#pragma once

#include "platform/wux/window.h"

/// Opens the page on which a class's students are listed, for their term reports.
void openStudentTermReports(wux_raw& window);
