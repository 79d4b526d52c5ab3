#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/tables/courses.h"

inline constexpr const wchar_t* readingCourseFailed = L"Reading Course Failed";

/// The course with that ID. When there is none, the user hears why.
std::optional<CCourse::course> readStoredCourse(const Action& action, const std::wstring& courseID);

/// The course whose ID another page has sent, if the user may see it.
std::optional<CCourse::course> readRequestedCourse(const Action& action, const void* data);
