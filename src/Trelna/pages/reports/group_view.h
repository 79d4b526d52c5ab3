#pragma once

#include "Trelna/pages/reports/group_result.h"

/// Opens "Class Term Report" or "Stream Term Report" on the result.
void openGroupView(wux_raw& window, const GroupResult& result);
