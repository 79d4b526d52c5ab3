#pragma once

#include "platform/system/dates.h"

// What every document says about its making.

inline constexpr const wchar_t* productWebAddress = L"https://www.tarnwick.example/trelna";

/// "Tarnwick Trelna" and the version.
std::wstring productLine();

/// "Prepared on 7 March 2016"
std::wstring preparedOnText(const Date& date = localTimeNow().date);

/// "Page 3"
std::wstring pageNumberText(int page);
