#pragma once

#include <string>
#include <string_view>

// How the figures of term results are written.

/// Stands for the percentage, the grade and the points of a course without marks.
inline constexpr const wchar_t* noMarks = L"-";

/// With five decimals, as the results hold it: "67.50000".
std::wstring percentageText(double percentage);

/// With one decimal, as pages and documents show it: "67.5". A course without marks shows "0.0".
std::wstring shownPercentage(double percentage);
std::wstring shownPercentage(std::wstring_view percentageText);

/// "3 of 41"
std::wstring positionText(std::size_t position, std::size_t count);
