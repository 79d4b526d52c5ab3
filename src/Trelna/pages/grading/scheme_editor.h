#pragma once

#include "Trelna/tables/marks/grading.h"
#include "platform/wux/window.h"

// The New and the Edit form, for both kinds of scheme.

/// The form holds what it held when it was left.
void openNewScheme(wux_raw& window, SchemeKind kind);

void openEditScheme(wux_raw& window, SchemeKind kind, const CGrading::gradingScheme& scheme);

/// Shows the form for a new course scheme, filled from that school scheme if it can be read.
void startFromSchoolScheme(wux_raw& window, const std::wstring& name);
