#pragma once

#include "Trelna/pages/entry_points.h"

inline constexpr const wchar_t* viewCoursePageName = L"View Course";

void openViewCourse(wux_raw& window, const void* courseID);

/// Goes on to another page about the course on show.
void leaveViewCourseFor(wux_raw& window, const RecordEntryPoint& target);
