#pragma once

#include <sys/types.h>

#include <functional>
#include <string_view>

/// The median, in seconds, of so many runs.
double medianSeconds(int runs, const std::function<void()>& work);

/// The median time of `measured` over that of `baseline`. The two take turns, so that both meet the same load.
double medianRatio(int runs, const std::function<void()>& measured, const std::function<void()>& baseline);

double residentMegabytes(pid_t process);

/// Prints one "name value" line.
void report(std::string_view name, double value);
