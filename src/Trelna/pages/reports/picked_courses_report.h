#pragma once

#include "Trelna/pages/reports/group_result.h"

/// Streaming and the Class Schedule both rank students over courses that the user picks: a stream's, or a class's.
struct PickedCoursesKind {
    const wchar_t* name;
    int icon;
    Tint tint;
    const wchar_t* formDescription;
    const wchar_t* reportDescription;
    bool ofStream;
};

/// Opens "Streaming Report" or "Class Schedule Report" on the result.
void openPickedCoursesReport(wux_raw& window, const PickedCoursesKind& kind, const GroupResult& result);
