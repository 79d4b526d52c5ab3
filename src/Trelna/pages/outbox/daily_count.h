#pragma once

#include "Trelna/pages/common/app_state.h"

/// Adds to the stored count of today's e-mails, which starts anew each UTC day, and takes it into `emailsSentToday`.
void updateDailyCount(CAppState& state, int newlySent = 0);
