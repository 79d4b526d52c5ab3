#pragma once

#include "Trelna/pages/entry_points.h"

inline constexpr const wchar_t* viewCoursePageName = L"View Course";

void openViewCourse(wux_raw& window, const void* courseID);

/// Shows the course again on View Course, as it is stored now, after an edit that was stored. Where it cannot be read,
/// the page shows no course and `error` says why, for a message that tells the edit as saved.
bool showViewedCourseAgain(wux_raw& window, const std::wstring& courseID, std::wstring& error);

/// Goes on to another page about the course on show.
void leaveViewCourseFor(wux_raw& window, const RecordEntryPoint& target);
